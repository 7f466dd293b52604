// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's longest unresponsive stretch while it counts a long verse and
// while it scrolls for the first time after that count: a timer on the window's
// thread ticks every 10 ms, and the longest gap between its ticks is the
// longest time the window could neither paint nor take a click.
#include "BenchSupport.h"

#include "pane/Pane.h"
#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

struct Stretch
{
    double total = 0;   // seconds the operation took
    double longest = 0; // milliseconds of the longest gap between ticks
};

Stretch watch(const std::function<void()> &operation)
{
    QElapsedTimer clock;
    clock.start();
    Bench::StallWatch stalls(10, Qt::PreciseTimer);
    operation();
    const double longest = stalls.longestSeconds();
    return {double(clock.nsecsElapsed()) / 1e9, longest * 1e3};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // No speech and no boxes: only the window's own work is measured.
    Bench::silenceSpeechAndBoxes();

    std::printf("%-10s %-14s %10s %16s\n", "lines", "operation", "total s", "longest gap ms");
    for (const int lines : {100000, 1000000}) {
        TForm1 form;
        form.show();
        QApplication::processEvents();
        form.RichEdit1->setPlainText(Bench::verse(lines));
        QApplication::processEvents();

        const Stretch count = watch([&] { form.N5->trigger(); });
        const Stretch scroll = watch([&] {
            form.ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        });
        std::printf("%-10d %-14s %10.3f %16.1f\n", lines, "count pass", count.total, count.longest);
        std::printf("%-10d %-14s %10.3f %16.1f\n", lines, "first scroll", scroll.total, scroll.longest);
        const QString what = QStringLiteral("longest unresponsive stretch, ms, %1 lines, ").arg(lines);
        Bench::printGoal(qPrintable(what + QStringLiteral("count pass")), count.longest, 100);
        Bench::printGoal(qPrintable(what + QStringLiteral("first scroll")), scroll.longest, 100);
        std::fflush(stdout);
    }
    return 0;
}
