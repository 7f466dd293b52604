// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The count pass on long verses against the floor of loading the same text
// into a pane set up like the text pane. Each size runs in a fresh process of
// its own, so that its peak memory is that size's alone.
#include "BenchSupport.h"

#include "pane/Pane.h"
#include "app/Unit1.h"

#include <QAction>
#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

void measure(int lines)
{
    TForm1 form;
    form.show();
    QApplication::processEvents();

    const QString text = Bench::verse(lines);
    const double floor = Bench::loadFloorSeconds(form, text, 3);
    const double pass = Bench::medianSeconds(
        3, [&] { form.RichEdit1->setPlainText(text); }, [&] { form.N5->trigger(); });

    std::printf("%-8d %10.4f %10.4f %8.2f %10.1f\n", lines, floor, pass, pass / floor,
                Bench::peakMemoryMiB());
    Bench::printGoal(qPrintable(QStringLiteral("count pass of %1 lines / floor").arg(lines)),
                     pass / floor, 3.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // No speech and no boxes: only the counting is measured.
    Bench::silenceSpeechAndBoxes();

    const int lines = Bench::intArgument(QApplication::arguments(), QStringLiteral("--lines"));
    if (lines > 0) {
        measure(lines);
        return 0;
    }

    std::printf("%-8s %10s %10s %8s %10s\n", "lines", "floor s", "pass s", "ratio", "peak MiB");
    bool ran = true;
    for (const int size : {1000, 10000, 100000})
        ran = Bench::runFresh({QStringLiteral("--lines"), QString::number(size)}) && ran;
    return ran ? 0 : 1;
}
