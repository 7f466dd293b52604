// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The live scheme: one keystroke in the middle of a long verse with the scheme
// on (key event to marks, scheme line and count updated), and turning the
// scheme on for a long verse against the count pass of the same verse; a
// keystroke at the end of one very long line (prose pasted without line
// breaks); and the window's memory per character of a long verse of distinct
// lines with the scheme on, with «Очистить окно» right after its paste. Each
// long line and each memory size runs in a fresh process of its own.
//   bench_scheme [--keys N]            everything
//   bench_scheme --long-line CHARS [--scheme-off] [--whole]   one long line,
//       pasted (in lines of at most Pane::longestLine) or put in whole by code
//   bench_scheme --memory LINES [--scheme-off]      one memory size
#include "BenchSupport.h"

#include "pane/Pane.h"
#include "app/Unit1.h"
#include "scheme/SchemeController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <malloc.h>
#include <unistd.h>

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

// What the process holds now (freed memory given back first), in MiB.
double residentMiB()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

// Pastes text from this program's clipboard into the first text pane, as a
// poet would, and waits for the scheme to have read it all. The longest time
// the window did not answer meanwhile, in seconds.
double pasteAndSettle(TForm1 &form, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    Bench::StallWatch watch(5);
    form.N4->trigger();
    QGuiApplication::clipboard()->clear();
    while (form.Scheme1 && form.Scheme1->isScanning())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    return watch.longestSeconds();
}

// One line of prose: the verse's lines joined by spaces, cut to the length.
QString longLine(int characters)
{
    QString line = Bench::oneStanza(characters / 20 + 10).replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (line.size() < characters)
        line += QLatin1Char(' ') + line;
    line.truncate(characters);
    return line;
}

int longLineCase(int characters, bool schemeOn, bool whole)
{
    TForm1 form;
    form.show();
    QApplication::processEvents();
    if (schemeOn)
        form.N31->trigger();
    QElapsedTimer timer;
    timer.start();
    Pane &pane = *form.RichEdit1;
    double stall = 0;
    if (whole) {
        Bench::StallWatch watch(5);
        pane.setPlainText(longLine(characters));
        while (form.Scheme1 && form.Scheme1->isScanning())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::processEvents();
        stall = watch.longestSeconds();
    } else {
        stall = pasteAndSettle(form, longLine(characters));
    }
    const double paste = double(timer.nsecsElapsed()) / 1e9;

    pane.setFocus();
    pane.moveCursor(QTextCursor::End);
    QApplication::processEvents();
    std::vector<double> keys;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer key;
        key.start();
        if (i % 2 == 0)
            press(&pane, Qt::Key_unknown, QString(QChar(u'а' + i % 20)));
        else
            press(&pane, Qt::Key_Backspace, QString());
        QApplication::processEvents();
        keys.push_back(double(key.nsecsElapsed()) / 1e6);
    }
    const QByteArray how = whole ? "put in whole" : "pasted as " + QByteArray::number(pane.lineCount()) + " lines";
    std::printf("one line of %d characters, %s, scheme %s: %s %.2f s, longest pause %.0f ms, "
                "keystroke at its end p50 %.1f ms, slowest %.1f ms\n",
                characters, how.constData(), schemeOn ? "on" : "off", whole ? "in" : "paste", paste, stall * 1e3,
                percentile(keys, 0.5), percentile(keys, 1.0));
    // Without the scheme a line goes in whole: the figures are the text pane's own.
    if (!schemeOn)
        return 0;
    // Only code puts a line in whole (a poet's paste, typing or joining of
    // lines breaks it): its first keystroke breaks it, once, and is no goal's.
    if (whole)
        return 0;
    const QByteArray what = "slowest keystroke ms at the end of a line of " + QByteArray::number(characters)
        + " characters, scheme on";
    Bench::printGoal(what.constData(), percentile(keys, 1.0), 100.0);
    Bench::printGoal(("longest pause ms pasting a line of " + QByteArray::number(characters)
                      + " characters, scheme on").constData(),
                     stall * 1e3, 100.0);
    return 0;
}

// Lines of verse, no two alike: the first half of one line of the verse
// joined to the second half of another, each pair once, with the verse's own
// blank lines between the stanzas; the words are the verse's, so the engine
// meets them as it meets real verse.
QString distinctLines(int lines)
{
    QStringList verse = Bench::verse(5000).split(QLatin1Char('\n'));
    std::vector<QStringList> words;
    for (const QString &line : verse)
        words.push_back(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    const int n = int(verse.size());
    QString text;
    for (int i = 0; i < lines; ++i) {
        const QStringList &first = words[size_t(i % n)];
        const QStringList &second = words[size_t((i / n + i) % n)];
        if (first.isEmpty() || second.isEmpty()) {
            text += QLatin1Char('\n');
            continue;
        }
        text += QStringList(first.mid(0, (first.size() + 1) / 2) + second.mid((second.size() + 1) / 2))
                    .join(QLatin1Char(' '));
        text += QLatin1Char('\n');
    }
    return text;
}

int memoryCase(int lines, bool schemeOn)
{
    TForm1 form;
    form.show();
    QApplication::processEvents();
    if (schemeOn)
        form.N31->trigger();
    QApplication::processEvents();
    const double bare = residentMiB();
    // The scheme loads its stress and rhyme tables on the first line it reads:
    // the same for a verse of any length, so they are counted apart.
    if (schemeOn) {
        pasteAndSettle(form, Bench::oneStanza(4));
        form.RichEdit1->clear();
        QApplication::processEvents();
    }
    const double idle = residentMiB();
    double characters = 0;
    {
        const QString text = distinctLines(lines);
        characters = double(text.size());
        pasteAndSettle(form, text);
    }
    while (schemeOn && form.Scheme1->scheme().provisionalLines() > 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double held = residentMiB() - idle;
    const double perCharacter = held * (1 << 20) / characters;

    form.RichEdit1->selectAll();
    form.N3->trigger();
    QApplication::processEvents();
    const double copied = (residentMiB() - idle) * (1 << 20) / characters;
    form.RichEdit1->moveCursor(QTextCursor::Start);

    // «Очистить окно» of a verse just pasted, its scheme still being read.
    const double clearStall = [&] {
        form.RichEdit1->clear();
        QApplication::processEvents();
        const QString text = distinctLines(lines);
        QGuiApplication::clipboard()->setText(text);
        form.N4->trigger();
        QGuiApplication::clipboard()->clear();
        Bench::StallWatch watch(5);
        form.N7->trigger();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return watch.longestSeconds();
    }();
    // Ctrl+Z right after «Очистить» brings the verse back.
    QElapsedTimer restoring;
    restoring.start();
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(form.RichEdit1, &undo);
    const double restored = double(restoring.nsecsElapsed()) / 1e9;
    const bool back = form.RichEdit1->document()->blockCount() >= lines;

    if (schemeOn)
        std::printf("the scheme's tables, loaded on its first line: %.0f MiB\n", idle - bare);
    std::printf("%d distinct lines, %.0f characters, scheme %s: %.0f MiB, %.1f bytes a character; "
                "after Ctrl+A, Ctrl+C %.1f bytes a character; «Очистить окно» after the paste: longest pause %.0f ms, "
                "Ctrl+Z after it %.2f s%s\n",
                lines, characters, schemeOn ? "on" : "off", held, perCharacter, copied, clearStall * 1e3, restored,
                back ? "" : " (the verse did not come back)");
    if (!schemeOn)
        return 0;
    const QByteArray size = QByteArray::number(lines) + " lines";
    Bench::printGoal(("window memory, bytes a character, scheme on, " + size).constData(), perCharacter, 30.0);
    Bench::printGoal(("longest pause ms, «Очистить окно» after a paste of " + size).constData(), clearStall * 1e3, 500.0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Bench::silenceSpeechAndBoxes();
    if (const int characters = Bench::intArgument(application.arguments(), QStringLiteral("--long-line")))
        return longLineCase(characters, !application.arguments().contains(QStringLiteral("--scheme-off")),
                            application.arguments().contains(QStringLiteral("--whole")));
    if (const int lines = Bench::intArgument(application.arguments(), QStringLiteral("--memory")))
        return memoryCase(lines, !application.arguments().contains(QStringLiteral("--scheme-off")));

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
    bool ran = true;
    for (const int characters : {100000, 300000, 1000000})
        ran = Bench::runFresh({QStringLiteral("--long-line"), QString::number(characters)}) && ran;
    ran = Bench::runFresh({QStringLiteral("--long-line"), QStringLiteral("1000000"), QStringLiteral("--scheme-off")})
        && ran;
    ran = Bench::runFresh({QStringLiteral("--long-line"), QStringLiteral("1000000"), QStringLiteral("--whole")}) && ran;
    for (const int lines : {100000, 1000000})
        ran = Bench::runFresh({QStringLiteral("--memory"), QString::number(lines)}) && ran;
    ran = Bench::runFresh({QStringLiteral("--memory"), QStringLiteral("1000000"), QStringLiteral("--scheme-off")}) && ran;
    return ran ? 0 : 1;
}
