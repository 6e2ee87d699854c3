// Stand-in for the display lines of the report log until the log's own display report lands:
// the mode and depth lines, and the refresh rate under the software back end. The report log
// replaces this file (and display_report.cpp).
#pragma once

void WriteDisplayReport(int detail);
