// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The live scheme: one keystroke in the middle of a long verse with the scheme
// on (key event to marks, scheme line and count updated), and turning the
// scheme on for a long verse against the count pass of the same verse.
#include "BenchSupport.h"

#include "pane/Pane.h"
#include "app/Unit1.h"
#include "scheme/SchemeController.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> times, double share)
{
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, size_t(share * double(times.size())))];
}

void press(QWidget *widget, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

struct TurnOn
{
    double seconds = 0;
    double longestPauseMs = 0; // the longest the event loop waited meanwhile
};

// Until the scheme's first scan has ended (its long stanzas decided), the event loop running.
TurnOn schemeOn(TForm1 &form)
{
    TurnOn result;
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer pause;
    pause.start();
    form.N31->trigger();
    result.longestPauseMs = double(pause.nsecsElapsed()) / 1e6;
    while (form.Scheme1->isScanning()) {
        pause.restart();
        QApplication::processEvents();
        result.longestPauseMs = std::max(result.longestPauseMs, double(pause.nsecsElapsed()) / 1e6);
    }
    QApplication::processEvents();
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Bench::silenceSpeechAndBoxes();

    std::printf("%-14s %10s %10s %8s %10s %10s %10s %10s %10s\n", "lines", "pass s", "on s", "ratio", "pause ms",
                "key p50 ms", "key p99 ms", "decided s", "peak MiB");
    struct Case
    {
        int lines;
        bool stanzas; // with the verse's blank lines, or all of it one stanza
    };
    QStringList arguments = application.arguments();
    if (!arguments.contains(QStringLiteral("--keys")))
        arguments << QStringLiteral("--keys") << QStringLiteral("1000");
    const int keystrokes = Bench::intArgument(arguments, QStringLiteral("--keys"));
    for (const Case c : {Case{1000, true}, Case{100000, true}, Case{100000, false}}) {
        const int lines = c.lines;
        TForm1 form;
        form.show();
        QApplication::processEvents();
        const QString text = c.stanzas ? Bench::verse(lines) : Bench::oneStanza(lines);

        const double pass = Bench::medianSeconds(
            3, [&] { form.RichEdit1->setPlainText(text); }, [&] { form.N5->trigger(); });

        // Fresh scans each time: the engine's own cache of lines is emptied by a new window.
        std::vector<double> on;
        double pause = 0;
        for (int run = 0; run < 3; ++run) {
            TForm1 fresh;
            fresh.show();
            fresh.RichEdit1->setPlainText(text);
            QApplication::processEvents();
            const TurnOn turned = schemeOn(fresh);
            on.push_back(turned.seconds);
            pause = std::max(pause, turned.longestPauseMs);
        }
        const double turnOn = percentile(on, 0.5);

        // The window under test: counted, then the scheme on, so every keystroke recounts too.
        form.RichEdit1->setPlainText(text);
        form.N5->trigger();
        schemeOn(form);
        Pane &pane = *form.RichEdit1;
        pane.setFocus();
        QTextCursor cursor(pane.document()->findBlockByNumber(lines / 2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        pane.setTextCursor(cursor);
        QApplication::processEvents();

        std::vector<double> keys;
        for (int i = 0; i < keystrokes; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (i % 2 == 0)
                press(&pane, Qt::Key_unknown, QString(QChar(u'а' + i % 20)));
            else
                press(&pane, Qt::Key_Backspace, QString());
            // The marks and the scheme pane are painted from the event loop.
            QApplication::processEvents();
            keys.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // A long stanza's own decision, made apart from the keystrokes, arrives once they pause.
        QElapsedTimer settle;
        settle.start();
        while (form.Scheme1->scheme().provisionalLines() > 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double decided = double(settle.nsecsElapsed()) / 1e9;

        const double p50 = percentile(keys, 0.5);
        const double p99 = percentile(keys, 0.99);
        const QByteArray what = QByteArray::number(lines) + (c.stanzas ? " lines" : " lines, one stanza");
        std::printf("%-14s %10.4f %10.4f %8.2f %10.1f %10.3f %10.3f %10.3f %10.1f\n",
                    (QByteArray::number(lines) + (c.stanzas ? "" : " stanza")).constData(), pass, turnOn,
                    turnOn / pass, pause, p50, p99, decided, Bench::peakMemoryMiB());
        std::fflush(stdout);
        Bench::printGoal(("keystroke p99 ms, " + what).constData(), p99, 4.0);
        if (lines == 100000)
            Bench::printGoal(("scheme on / count pass, " + what).constData(), turnOn / pass, 1.5);
        // A window that answers within a tenth of a second is felt as answering at once.
        if (lines == 100000)
            Bench::printGoal(("longest pause ms turning the scheme on, " + what).constData(), pause, 100.0);
    }
    return 0;
}
