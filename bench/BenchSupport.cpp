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

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <vector>

namespace Bench {

void silenceSpeechAndBoxes()
{
    TAxControl::setFactory(
        [](const QUuid &, const SpeechEngine::Reports &) { return std::unique_ptr<SpeechEngine>(); });
    MessageBox::setPresenter([](const MessageBox::Request &) {});
}

QString verse(int lines)
{
    static const QStringList source = [] {
        QFile file(QStringLiteral(LADOMER_VERSE));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        return all;
    }();
    QStringList out;
    out.reserve(lines);
    while (out.size() < lines)
        out += source.mid(0, lines - out.size());
    return out.join(QLatin1Char('\n'));
}

double medianSeconds(int runs, const std::function<void()> &prepare,
                     const std::function<void()> &measured)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        measured();
        // Deferred layout and painting belong to the cost.
        QCoreApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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
    return medianSeconds(runs, [&] { floorPane.clear(); }, [&] { floorPane.setPlainText(text); });
}

double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

bool runFresh(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    std::fflush(stdout);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int intArgument(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : 0;
}

void printGoal(const char *what, double value, double goal, Better better)
{
    const bool met = better == Better::Lower ? value <= goal : value >= goal;
    std::printf("goal  %s: %.3g (%s %.3g) %s\n", what, value,
                better == Better::Lower ? "<=" : ">=", goal, met ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace Bench
