#pragma once

// Pins what a test's results must not depend on: the C locale and UTC, and
// Qt's scale factor, 1 unless the command line gives --qt-scale-factor=F
// (the argument is taken out of argv). Called first in every test main,
// before any Qt application object exists.
void PinTestEnvironment(int& argc, char** argv);
