#pragma once

// What the program's own controls tell assistive technology: the gauge is a
// progress bar with its value and range, and each row of the detail file
// list reads as it is drawn, with its size, date and time.
//
// Installs the platform's descriptions, then these, once; Qt asks the
// factory installed last first, so these come before the platform's.
void InstallControlsAccessibility();
