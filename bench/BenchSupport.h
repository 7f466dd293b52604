// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QStringList>

#include <functional>
#include <vector>

class TForm1;

// Small helpers the benchmarks share.
namespace Bench {

// No speech engine and no message boxes: a bench measures the window's own work.
void silenceSpeechAndBoxes();

// «Евгений Онегин» repeated (and cut) to the given number of lines.
QString verse(int lines);
// The same without its blank lines and lines of dots: one stanza of the given lines.
QString oneStanza(int lines);

// rifma-dev's fragments in two parts, so that no figure is measured only on
// verse that shaped the program: its even entries lent their stress marks and
// line ends to the program's data and tuned the metre's rules, its odd entries
// before 2001 lent their stress marks and tuned the rhyme's; the odd entries
// from 2001 on shaped nothing.
// Benches print both parts and hold the unseen one to the goals.
bool rifmaUnseen(int entry);
constexpr const char *rifmaShaped = "rifma-dev, entries that shaped the program";
constexpr const char *rifmaUnseenPart = "rifma-dev, unseen entries (odd, from 2001)";

// A line of rifma-dev's accentuation markup without its marks, and which of
// its characters carried the primary stress mark (U+0301).
struct MarkedLine
{
    QString text;
    std::vector<bool> stressed; // one a character of text
};
MarkedLine splitMarks(const QString &line);

// The text without the markup's stress marks (primary U+0301, secondary
// U+0300 and U+0302).
QString withoutMarks(QString text);

// The middle value (of an even number, the upper of the two middle ones).
double median(std::vector<double> values);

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

// The longest time the window's thread went without serving a timer that
// ticks every intervalMs, from its making to longestSeconds().
class StallWatch final
{
public:
    explicit StallWatch(int intervalMs, Qt::TimerType type = Qt::CoarseTimer);
    double longestSeconds();

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The private desktop's speech service (scripts/with-desktop.sh): its socket,
// whether it answers there, its process (0 for none), and stopping it as it
// stops 5 s after its last client, killing it if it hangs on SIGTERM.
QString speechSocketPath();
bool speechServiceAnswers();
int speechServicePid();
void stopSpeechService();

} // namespace Bench
