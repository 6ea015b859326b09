#pragma once

// A process that has run out of descriptors (`ulimit -n`) can neither finish
// a file's wipe nor show why in a box: the box's window, the fonts it loads
// and the memory its picture is passed in each take one for a moment. So a
// wipe begins only with room for the report of its failure, and a report
// with no room goes to standard error instead of a box that could show no
// text, or lose the connection to the display.

// What the report of a failure takes beside what the process holds already.
constexpr int kReportDescriptors = 4;

// How many more descriptors the process could open now, counted up to atMost.
int SpareDescriptors(int atMost);

// Raises the system's error for too many open files (EMFILE) when fewer than
// count more descriptors could be opened.
void RequireSpareDescriptors(int count);
