/*
 * Defines the one settings object, holding its defaults until start-up.
 */
#include "app/system_ini.h"

SystemIniSettings SystemIni;
