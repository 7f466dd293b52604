// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TForm1;

// Small helpers the benchmarks share.
namespace Bench {

// No speech engine and no message boxes: a bench measures the window's own work.
void silenceSpeechAndBoxes();

// «Евгений Онегин» repeated (and cut) to the given number of lines.
QString verse(int lines);

// The median wall time of runs, in seconds. prepare runs untimed before each.
double medianSeconds(int runs, const std::function<void()> &prepare,
                     const std::function<void()> &measured);

// The floor a pane operation is measured against: the median time of loading
// the text into a pane set up like the window's first text pane (setPlainText).
double loadFloorSeconds(TForm1 &form, const QString &text, int runs);

// The process's peak resident memory so far, in MiB. A figure for one size
// comes from a process that measured only that size (runFresh).
double peakMemoryMiB();

// Runs this benchmark again, in a fresh process, with the given arguments; its
// output goes to this one's. False if it could not run or failed.
bool runFresh(const QStringList &arguments);

// The value after "--name" among the arguments, or 0 without one.
int intArgument(const QStringList &arguments, const QString &name);

// Prints a figure beside the goal it is held to and whether it is met, as one
// line: "goal  <what>: 2.05 (<= 3.00) met" or "... MISSED". A bench is not a
// test: a missed goal is printed plainly and fails nothing.
enum class Better { Lower, Higher };
void printGoal(const char *what, double value, double goal, Better better = Better::Lower);

} // namespace Bench
