#pragma once

#include <QString>

class TBitBtn;

// What the platform's controls tell assistive technology (a screen reader
// on AT-SPI): each control's role, name, state and actions. The controls
// draw themselves, so without this Qt knows them only as unnamed widgets.
//
// Installs the factory that builds these descriptions, once. A layer above
// adds its own controls by installing its factory afterwards: Qt asks the
// factory installed last first.
void InstallAccessibility();

// The key that clicks the button ("Alt+D"): empty when it has no accelerator
// or an earlier button of its window takes the same letter.
QString ButtonShortcut(const TBitBtn& button);
