// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include "pane/Pane.h"
#include "app/Unit1.h"
#include "pane/MessageBox.h"
#include "speech/SpeechEngine.h"
#include "speech/axControl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <utility>
#include <vector>

namespace Bench {

// Gives benchmarks their input text, their timing and memory figures, and control over the speech
// service. Text comes from one verse file cut or repeated to size, and timings go through
// medianSeconds(), which drains the event loop around each run and passes its samples to median().
// StallWatch instead measures gaps between timer ticks while other work runs. The speech functions
// share one runtime directory: the pid file found there, checked against /proc, decides whether
// there is a process to stop.
void silenceSpeechAndBoxes()
{
    TAxControl::setFactory(
        [](const QUuid &, const SpeechEngine::Reports &) { return std::unique_ptr<SpeechEngine>(); });
    MessageBox::setPresenter([](const MessageBox::Request &) {});
}

QString verse(int lines)
{
    // Read once, on the first call; later calls reuse the lines. An unreadable file ends the
    // program through qFatal().
    static const QStringList source = [] {
        QFile file(QStringLiteral(LADOMER_VERSE));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // A final newline makes split() yield one empty last item, which would add a blank line at
        // every repeat.
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }();
    QStringList out;
    out.reserve(lines);
    // Each pass adds the whole source or just the remainder: with 100 source lines, 250 are built
    // as 100 + 100 + 50. The source must hold at least one line, or the loop would not end.
    while (out.size() < lines)
        out += source.mid(0, lines - out.size());
    return out.join(QLatin1Char('\n'));
}

StallWatch::StallWatch(int intervalMs, Qt::TimerType type)
{
    m_timer.setTimerType(type);
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    m_clock.start();
    m_last = m_clock.nsecsElapsed();
    m_timer.start();
}

double StallWatch::longestSeconds()
{
    // Closes the gap still open, so a stall that has lasted until this call counts even though the
    // timer had no chance to fire.
    tick();
    return double(m_longest) / 1e9;
}

void StallWatch::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
}

QString oneStanza(int lines)
{
    // Asks for a quarter more lines than needed, 125 for 100, to make up for those filtered out
    // next; the loop below repeats the text if that is still too few.
    QStringList text = verse(lines + lines / 4).split(QLatin1Char('\n'));
    // A line without a letter would end a stanza.
    text.removeIf([](const QString &line) { return std::none_of(line.begin(), line.end(), [](QChar ch) { return ch.isLetter(); }); });
    while (text.size() < lines)
        text += text.mid(0, lines - text.size());
    return text.mid(0, lines).join(QLatin1Char('\n'));
}

double medianSeconds(int runs, const std::function<void()> &prepare,
                     const std::function<void()> &measured)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        // Events left over from prepare are handled here, before the clock starts, so they are not
        // charged to the measured work.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        measured();
        // Deferred layout and painting belong to the cost.
        QCoreApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return median(std::move(times));
}

double loadFloorSeconds(TForm1 &form, const QString &text, int runs)
{
    // Set up as the window sets up its text pane: a default edit, with its own
    // scroll bars and wrapping, loads a verse slower and flatters the ratio.
    const Pane &real = *form.RichEdit1;
    Pane floorPane(real.parentWidget());
    floorPane.setFont(real.font());
    floorPane.setLineWrapMode(real.lineWrapMode());
    floorPane.setWordWrapMode(real.wordWrapMode());
    floorPane.setVerticalScrollBarPolicy(real.verticalScrollBarPolicy());
    floorPane.setHorizontalScrollBarPolicy(real.horizontalScrollBarPolicy());
    floorPane.setGeometry(real.geometry());
    floorPane.show();
    // Clearing is the untimed step, so each timed load starts from an empty pane.
    return medianSeconds(runs, [&] { floorPane.clear(); }, [&] { floorPane.setPlainText(text); });
}

double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, hence one division by 1024 for MiB.
    return double(usage.ru_maxrss) / 1024.0;
}

bool runFresh(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Output still buffered here would otherwise appear after the child's, as both write to the
    // same stream.
    std::fflush(stdout);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    // -1 waits without a time limit, since a benchmark may run long.
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int intArgument(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    // A name that comes last, with nothing after it, gives 0, as does a value that is not a
    // number.
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : 0;
}

void printGoal(const char *what, double value, double goal, Better better)
{
    // A value equal to the goal meets it in either direction.
    const bool met = better == Better::Lower ? value <= goal : value >= goal;
    std::printf("goal  %s: %.3g (%s %.3g) %s\n", what, value,
                better == Better::Lower ? "<=" : ">=", goal, met ? "met" : "MISSED");
    std::fflush(stdout);
}

namespace {

bool isStressMark(QChar c)
{
    return c == QChar(0x0301) || c == QChar(0x0300) || c == QChar(0x0302);
}

} // namespace

MarkedLine splitMarks(const QString &line)
{
    MarkedLine split;
    for (const QChar c : line) {
        // A combining mark follows its letter, so it flags the character added last. Marks are
        // never added to text, which keeps text and stressed equal in length: "за́мок" gives
        // "замок" with only index 1 set. A mark before any character is dropped.
        if (isStressMark(c)) {
            if (c == QChar(0x0301) && !split.stressed.empty())
                split.stressed.back() = true;
            continue;
        }
        split.text += c;
        split.stressed.push_back(false);
    }
    return split;
}

QString withoutMarks(QString text)
{
    text.removeIf(isStressMark);
    return text;
}

bool rifmaUnseen(int entry)
{
    // 2001 and 2003 are unseen; 1999 and 2002 are not.
    return entry % 2 == 1 && entry >= 2001;
}

double median(std::vector<double> values)
{
    // Sorts its own copy. The list must not be empty; for 4, 1, 3, 2 index 2 of the sorted values
    // gives 3.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

namespace {

QString speechServiceDir()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/speech-dispatcher");
}

bool processGone(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A zombie keeps its /proc entry until its parent reaps it, so it counts as gone too;
    // otherwise stopSpeechService() could wait on it forever.
    return !status.open(QIODevice::ReadOnly) || status.readAll().contains("State:\tZ");
}

} // namespace

QString speechSocketPath()
{
    return speechServiceDir() + QStringLiteral("/speechd.sock");
}

bool speechServiceAnswers()
{
    const QByteArray path = QFile::encodeName(speechSocketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    // Connecting shows that something is listening, which the socket file alone does not, as it
    // can outlive its process.
    const bool answered = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
}

int speechServicePid()
{
    QFile file(speechServiceDir() + QStringLiteral("/pid/speech-dispatcher.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const pid_t pid = file.readAll().trimmed().toInt();
    // A pid file can outlive its process, so the number is checked against /proc. Text that is not
    // a number reads as 0, and negative values are refused because kill() would take them for
    // process groups.
    return pid > 0 && !processGone(pid) ? pid : 0;
}

void stopSpeechService()
{
    const pid_t pid = speechServicePid();
    if (!pid)
        return;
    // The service can hang on SIGTERM while it speaks.
    ::kill(pid, SIGTERM);
    // Polls every 10 ms for up to 2 s before turning to SIGKILL. That signal cannot be caught or
    // ignored, so the last loop has no deadline, and the process is gone when the function
    // returns.
    QDeadlineTimer deadline(2000);
    while (!processGone(pid) && !deadline.hasExpired())
        QThread::msleep(10);
    ::kill(pid, SIGKILL);
    while (!processGone(pid))
        QThread::msleep(10);
}

} // namespace Bench
