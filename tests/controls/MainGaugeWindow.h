#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "controls/Progress.h"

// The main window's gauge: 169 x 22 at (16, 8), shown.
class MainGaugeWindow : public ::testing::Test {
protected:
    void SetUp() override;

    QImage Render() const { return gauge->grab().toImage(); }

    QWidget window;
    TProgress* gauge = nullptr;
};
