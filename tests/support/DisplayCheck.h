// Why a test program could not start the toolkit on its X display. The
// toolkit itself only answers that it could not (and a message it logs at
// that point is lost), so a window test that cannot start says why on
// standard error before it gives up.
#pragma once
#include <string>

// What connecting to $DISPLAY (with $XAUTHORITY) answers now, in words.
std::string DescribeDisplay();

// Writes "<program>: the toolkit could not start: <DescribeDisplay()>" to
// standard error; returns the exit status a window test gives then (2).
int ReportNoDisplay(const char* program);
