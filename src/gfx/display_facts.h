// The display report at start-up: what the running back end and the system tell of the display.
#pragma once
#include "runtime/display_report.h"

DisplayReportFacts GatherDisplayFacts();
// Writes the display lines of the report log (detail as WriteDisplayReportOf).
void WriteDisplayReport(int detail);
