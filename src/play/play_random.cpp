/*
 * Holds the single generator that PlayRand and PlaySrand work on.
 */
#include "play/play_random.h"

PlayRandom StageRandom;
