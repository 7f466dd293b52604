#include "BenchSupport.h"

#include "pane/Pane.h"
#include "app/Unit1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Bench {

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
    Pane floorPane(&form);
    floorPane.setLineWrapMode(QPlainTextEdit::NoWrap);
    floorPane.setFont(form.RichEdit1->font());
    floorPane.setGeometry(form.RichEdit1->geometry());
    floorPane.show();
    return medianSeconds(runs, [&] { floorPane.clear(); }, [&] { floorPane.setPlainText(text); });
}

double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void printGoal(const char *what, double value, double goal, Better better)
{
    const bool met = better == Better::Lower ? value <= goal : value >= goal;
    std::printf("goal  %s: %.3g (%s %.3g) %s\n", what, value,
                better == Better::Lower ? "<=" : ">=", goal, met ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace Bench
