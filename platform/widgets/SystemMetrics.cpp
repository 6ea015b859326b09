/*
 * Answers queries for measures through one replaceable function, which starts out as StyleMetrics.
 */
#include "platform/widgets/SystemMetrics.h"

#include <QApplication>
#include <QStyle>

namespace {

// Scroll-bar extent of a style that cannot be asked (no application yet).
constexpr int DefaultScrollBarHeight = 16;

int StyleMetrics(int index)
{
    if (index != SM_CYHSCROLL)
        return 0;
    // The cast also fails for a plain QCoreApplication or QGuiApplication, which has no widget
    // style.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return DefaultScrollBarHeight;
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

TSystemMetricsSource& Source()
{
    // Built at first use, so a query made during another file's static initialisation finds it
    // ready.
    static TSystemMetricsSource source = StyleMetrics;
    return source;
}

} // namespace

int GetSystemMetrics(int index)
{
    return Source()(index);
}

TSystemMetricsSource SetSystemMetricsSource(TSystemMetricsSource source)
{
    TSystemMetricsSource previous = std::move(Source());
    Source() = source ? std::move(source) : TSystemMetricsSource(StyleMetrics);
    return previous;
}
