// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The shared scroll bar: a scroll event once the panes are equally long, on
// short and on long panes, and the first scroll after counting a long verse
// (which lengthens the text pane by as many lines as it has) against the floor
// of loading that verse into a pane. Each part runs in a process of its own.
#include "BenchSupport.h"

#include "pane/Pane.h"
#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

QString counts(int lines)
{
    QString column;
    column.reserve(lines * 2);
    for (int i = 0; i < lines; ++i)
        column += i % 2 ? QStringLiteral("9\n") : QStringLiteral("8\n");
    return column;
}

// A window whose taking-part panes hold a verse and its counts, made equally
// long by one event, so that only steady-state events follow.
struct Window
{
    Window(int lines, bool twoWindows, QPoint place)
    {
        form.move(place);
        form.show();
        if (twoWindows)
            form.N12->trigger();
        const QString text = Bench::verse(lines) + QLatin1Char('\n');
        const QString column = counts(lines);
        form.RichEdit1->setPlainText(text);
        form.RichEdit2->setPlainText(column);
        if (twoWindows) {
            form.RichEdit3->setPlainText(text);
            form.RichEdit4->setPlainText(column);
        }
        panes = {form.RichEdit1, form.RichEdit2};
        if (twoWindows)
            panes.insert(panes.end(), {form.RichEdit3, form.RichEdit4});
        bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QApplication::processEvents();
    }

    QScrollBar *bar() const { return form.ScrollBar1; }

    TForm1 form;
    std::vector<Pane *> panes;
};

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Pair
{
    double small = 0;
    double large = 0;
};

// Times the same kind of event on both windows in turn, so that whatever else
// the machine does weighs on both alike. prepare runs untimed before each.
Pair alternate(int runs, Window &small, Window &large,
               const std::function<void(Window &)> &prepare,
               const std::function<void(Window &)> &event)
{
    std::vector<double> times[2];
    for (int i = 0; i < runs; ++i) {
        for (int w = 0; w < 2; ++w) {
            Window &window = w == 0 ? small : large;
            if (prepare)
                prepare(window);
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            event(window);
            // Deferred layout and painting belong to the cost.
            QApplication::processEvents();
            times[w].push_back(double(timer.nsecsElapsed()) / 1e9);
        }
    }
    return {median(times[0]), median(times[1])};
}

void steadyState(bool twoWindows)
{
    Window small(1000, twoWindows, {0, 0});
    Window large(100000, twoWindows, {640, 0});
    for (Window *w : {&small, &large})
        w->bar()->setSliderPosition(w->bar()->maximum() / 2);

    // An arrow step down from the middle of the verse.
    const Pair arrow = alternate(301, small, large, nullptr, [](Window &w) {
        w.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    });

    // A thumb drag far away, among twenty places spread over the verse and
    // visited in a scattered order: after the first round each has been shown.
    int visits[2] = {0, 0};
    const Pair jump = alternate(301, small, large, nullptr, [&](Window &w) {
        const int place = visits[&w == &large]++ * 7 % 20;
        w.bar()->setSliderPosition(w.bar()->maximum() * place / 20);
    });

    // A thumb drag anywhere, to lines shown for the first time: they are laid out
    // and shaped first, whatever the length of the text. Forgetting the layouts
    // (untimed) makes every drag such a first showing, on short panes as on long.
    std::mt19937 random(12345);
    const Pair fresh = alternate(
        101, small, large,
        [](Window &w) {
            for (Pane *pane : w.panes)
                pane->document()->markContentsDirty(0, pane->document()->characterCount());
        },
        [&](Window &w) {
            w.bar()->setSliderPosition(
                std::uniform_int_distribution<int>(0, w.bar()->maximum())(random));
        });

    const char *mode = twoWindows ? "two windows" : "normal";
    std::printf("%-12s %8d %12.1f %12.1f %12.1f\n", mode, 1000, arrow.small * 1e6,
                jump.small * 1e6, fresh.small * 1e6);
    std::printf("%-12s %8d %12.1f %12.1f %12.1f\n", mode, 100000, arrow.large * 1e6,
                jump.large * 1e6, fresh.large * 1e6);
    std::printf("%-12s %8s %12.2f %12.2f %12.2f   (100,000 / 1,000 lines)\n", mode, "ratio",
                arrow.large / arrow.small, jump.large / jump.small, fresh.large / fresh.small);
    std::printf("%-12s peak memory of both windows %.1f MiB\n", mode, Bench::peakMemoryMiB());
    const auto goal = [mode](const char *event, double ratio) {
        Bench::printGoal(qPrintable(QStringLiteral("%1: %2 event, 100,000 / 1,000 lines")
                                        .arg(QLatin1String(mode), QLatin1String(event))),
                         ratio, 2.0);
    };
    goal("arrow", arrow.large / arrow.small);
    goal("jump", jump.large / jump.small);
    goal("fresh", fresh.large / fresh.small);
}

void firstScrollAfterCounting()
{
    // The count pane holds twice as many lines as the verse, so the first scroll
    // appends 100,000 empty lines to the text pane.
    const int lines = 100000;
    const QString text = Bench::verse(lines);
    TForm1 form;
    form.show();
    QApplication::processEvents();

    const double floor = Bench::loadFloorSeconds(form, text, 5);

    int before = 0;
    const double first = Bench::medianSeconds(
        5,
        [&] {
            form.RichEdit1->setPlainText(text);
            form.N5->trigger();
            before = form.RichEdit1->lineCount();
        },
        [&] { form.ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    const int appended = form.RichEdit1->lineCount() - before;

    std::printf("\nFirst scroll after counting a %d-line verse (median of 5)\n", lines);
    std::printf("%-34s %10.4f s\n", "floor: setPlainText of the verse", floor);
    std::printf("%-34s %10.4f s  (%d lines appended to the text pane)\n", "first scroll event",
                first, appended);
    std::printf("%-34s %10.2f x\n", "ratio", first / floor);
    std::printf("%-34s %10.1f MiB\n", "peak memory", Bench::peakMemoryMiB());
    Bench::printGoal("first scroll after counting 100,000 lines / floor", first / floor, 1.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // No speech and no boxes: only the panes and the scroll bar are measured.
    Bench::silenceSpeechAndBoxes();

    // Each part runs in a fresh process, so that its peak memory is its own.
    const QStringList arguments = QApplication::arguments();
    const qsizetype part = arguments.indexOf(QStringLiteral("--part"));
    const QString name = part >= 0 && part + 1 < arguments.size() ? arguments.at(part + 1) : QString();
    if (name == QLatin1String("normal")) {
        steadyState(false);
    } else if (name == QLatin1String("two")) {
        steadyState(true);
    } else if (name == QLatin1String("first")) {
        firstScrollAfterCounting();
    } else {
        std::printf("Steady-state scroll event (median; 1,000 and 100,000 lines in turn; painting "
                    "included)\n");
        std::printf("%-12s %8s %12s %12s %12s\n", "mode", "lines", "arrow us", "jump us",
                    "fresh us");
        bool ran = true;
        for (const char *each : {"normal", "two", "first"})
            ran = Bench::runFresh({QStringLiteral("--part"), QLatin1String(each)}) && ran;
        return ran ? 0 : 1;
    }
    std::fflush(stdout);
    return 0;
}
