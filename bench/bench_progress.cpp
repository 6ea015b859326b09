// Paint cost of the progress gauge against a plain widget fill of the same
// size, measured in the same run: one full paint rendered into an image (the
// paint code alone), one full paint of the shown window (with the copy to the
// screen), and 100 position changes each followed by the immediate update.
// Prints nanoseconds per operation and the ratio to the baseline.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "controls/Progress.h"

namespace {

// The baseline: a widget that fills itself with one colour.
class PlainFill : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(clBtnFace));
    }
};

struct Timing {
    double gauge = 1e300;
    double plain = 1e300;
};

// Best time per call of each over many rounds, the two taking turns so that
// a busy moment of the machine weighs on both alike.
Timing Compare(const std::function<void()>& gauge, const std::function<void()>& plain, int callsPerRound, int rounds)
{
    using Clock = std::chrono::steady_clock;
    const auto perCall = [callsPerRound](const std::function<void()>& call) {
        const auto start = Clock::now();
        for (int i = 0; i < callsPerRound; ++i)
            call();
        const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
        return spent.count() / callsPerRound;
    };
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        best.gauge = std::min(best.gauge, perCall(gauge));
        best.plain = std::min(best.plain, perCall(plain));
    }
    return best;
}

void Report(const char* name, const Timing& timing, double target)
{
    const double ratio = timing.gauge / timing.plain;
    std::printf("%-44s gauge %10.0f ns  plain fill %10.0f ns  ratio %5.2f  (target <= %.1f: %s)\n", name, timing.gauge,
                timing.plain, ratio, target, ratio <= target ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication app(argc, argv);
    QApplication::setPalette(QApplication::style()->standardPalette());

    QWidget window;
    window.resize(201, 70);
    auto* gauge = new TProgress(&window);
    gauge->SetBounds(16, 8, 169, 22);
    gauge->SetPosition(100); // every block shown: the most work a paint does
    auto* plain = new PlainFill(&window);
    plain->setGeometry(16, 38, 169, 22);
    window.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    QImage image(169, 22, QImage::Format_RGB32);
    constexpr int Rounds = 40;
    Report("one full paint, rendered into an image",
           Compare([&] { gauge->render(&image); }, [&] { plain->render(&image); }, 1000, Rounds), 2.0);

    const auto repaintGauge = [&] {
        gauge->Invalidate();
        gauge->Update();
    };
    const auto repaintPlain = [&] {
        plain->update();
        plain->repaint();
    };
    Report("one full paint on the shown window", Compare(repaintGauge, repaintPlain, 200, Rounds), 2.0);

    const auto hundredUpdates = [&] {
        for (std::int16_t position = 1; position <= 100; ++position) {
            gauge->SetPosition(position);
            gauge->Update();
        }
    };
    const auto hundredPlainRepaints = [&] {
        for (int i = 0; i < 100; ++i)
            repaintPlain();
    };
    Report("100 positions, each updated at once", Compare(hundredUpdates, hundredPlainRepaints, 5, Rounds), 2.0);
    return 0;
}
