// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// Pasting from another program through the X11 clipboard: rich text against
// the plain text of the same verse, up to 50 MB, and the rich text that a
// clipboard manager asks for right after a count. Each case runs three times,
// each time in a fresh process of its own, so that its memory is that case's
// alone; the medians are printed. The window's longest stretch without
// serving its events is watched throughout.
#include "BenchSupport.h"

#include "pane/Pane.h"
#include "pane/PasteJob.h"
#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

struct Figures
{
    double seconds = 0;
    double memoryMiB = 0; // peak above the idle window
    double stallSeconds = 0;
    double floorSeconds = 0;
};

void printFigures(const Figures &figures)
{
    std::printf("figures %.6f %.3f %.6f %.6f\n", figures.seconds, figures.memoryMiB, figures.stallSeconds,
                figures.floorSeconds);
}

// In a fresh process: paste what the parent put on the clipboard.
int pasteCase()
{
    TForm1 form;
    form.show();
    QApplication::processEvents();
    const double idle = residentMiB();

    Figures figures;
    Bench::StallWatch watch(5);
    QElapsedTimer timer;
    timer.start();
    form.N4->trigger();
    QApplication::processEvents();
    figures.seconds = double(timer.nsecsElapsed()) / 1e9;
    figures.stallSeconds = watch.longestSeconds();
    figures.memoryMiB = Bench::peakMemoryMiB() - idle;
    if (form.RichEdit1->lineCount() == 0)
        return 1;
    printFigures(figures);
    return 0;
}

// In a fresh process: count a verse, then another program asks for its rich text.
int managerCase(int lines)
{
    TForm1 form;
    form.show();
    const QString text = Bench::verse(lines);
    form.RichEdit1->setPlainText(text);
    form.N5->trigger();
    QApplication::processEvents();
    const double idle = residentMiB();

    Figures figures;
    Bench::StallWatch watch(5);
    QElapsedTimer timer;
    timer.start();
    QProcess manager;
    manager.setStandardOutputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&manager, &QProcess::finished, &loop, &QEventLoop::quit);
    manager.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                            QStringLiteral("clipboard"), QStringLiteral("-t"),
                                            QStringLiteral("text/html")});
    loop.exec();
    figures.seconds = double(timer.nsecsElapsed()) / 1e9;
    figures.stallSeconds = watch.longestSeconds();
    figures.memoryMiB = Bench::peakMemoryMiB() - idle;
    if (manager.exitCode() != 0)
        return 1;
    figures.floorSeconds = Bench::loadFloorSeconds(form, text, 1);
    printFigures(figures);
    return 0;
}

// Another program owns the clipboard with this content, as xclip does.
bool offer(const QString &target, const QByteArray &content)
{
    QTemporaryFile file;
    if (!file.open() || file.write(content) != content.size())
        return false;
    file.close();
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target, file.fileName()});
    // xclip serves from a child of its own once it has read the file.
    return xclip.waitForFinished(60000) && xclip.exitCode() == 0;
}

bool runOnce(const QStringList &arguments, Figures &figures)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 5 && fields[0] == "figures") {
            figures = {fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble()};
            return true;
        }
    }
    return false;
}

// The median of three fresh runs, figure by figure.
bool runCase(const QStringList &arguments, Figures &figures)
{
    std::vector<Figures> runs(3);
    for (Figures &run : runs) {
        if (!runOnce(arguments, run))
            return false;
    }
    const auto median = [&](double Figures::*figure) {
        std::vector<double> values;
        for (const Figures &run : runs)
            values.push_back(run.*figure);
        return Bench::median(std::move(values));
    };
    figures = {median(&Figures::seconds), median(&Figures::memoryMiB), median(&Figures::stallSeconds),
               median(&Figures::floorSeconds)};
    return true;
}

// One paragraph per line, as a browser or an office suite writes a verse;
// bold spans give the importer formats to carry.
QByteArray paragraphs(const QString &verse, bool bold)
{
    QString html;
    for (const QStringView line : QStringView(verse).split(u'\n')) {
        if (line.isEmpty())
            html += QLatin1String("<p><br></p>\n");
        else
            html += (bold ? QLatin1String("<p><b>") : QLatin1String("<p>")) + line.toString().toHtmlEscaped()
                + (bold ? QLatin1String("</b></p>\n") : QLatin1String("</p>\n"));
    }
    return html.toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Bench::silenceSpeechAndBoxes();

    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--paste")))
        return pasteCase();
    if (const int lines = Bench::intArgument(arguments, QStringLiteral("--manager")); lines > 0)
        return managerCase(lines);

    // The verse whose rich text, one bold paragraph a line, makes 50 MB, and
    // the longest whose rich text is still imported with its formats.
    const int sample = 10000;
    const int big = int(double(sample) * 50e6 / double(paragraphs(Bench::verse(sample), true).size()));
    const int imported = int(double(sample) * 0.95 * double(PasteJob::maxImportChars)
                             / double(QString::fromUtf8(paragraphs(Bench::verse(sample), true)).size()));

    struct Case
    {
        QString target;
        QByteArray content;
    };
    const QString plain = QStringLiteral("UTF8_STRING");
    const QString html = QStringLiteral("text/html");
    const std::vector<std::pair<const char *, std::function<Case()>>> cases{
        {"plain 100k", [&] { return Case{plain, Bench::verse(100000).toUtf8()}; }},
        {"html 100k", [&] { return Case{html, paragraphs(Bench::verse(100000), false)}; }},
        {"plain, imported size", [&] { return Case{plain, Bench::verse(imported).toUtf8()}; }},
        {"html bold, imported", [&] { return Case{html, paragraphs(Bench::verse(imported), true)}; }},
        {"plain 50MB", [&] { return Case{plain, Bench::verse(big).toUtf8()}; }},
        {"html 50MB", [&] { return Case{html, paragraphs(Bench::verse(big), true)}; }},
    };

    std::printf("%-22s %10s %10s %12s %10s\n", "case", "MB", "paste s", "memory MiB", "stall s");
    std::map<std::string, Figures> results;
    bool ran = true;
    for (const auto &[name, make] : cases) {
        const Case c = make();
        Figures figures;
        if (!offer(c.target, c.content) || !runCase({QStringLiteral("--paste")}, figures)) {
            std::printf("%-22s failed to run\n", name);
            ran = false;
            continue;
        }
        results[name] = figures;
        std::printf("%-22s %10.1f %10.3f %12.1f %10.3f\n", name, double(c.content.size()) / 1e6, figures.seconds,
                    figures.memoryMiB, figures.stallSeconds);
        std::fflush(stdout);
    }
    if (results.count("plain 100k") && results.count("html 100k"))
        Bench::printGoal("paste of HTML, 100,000 paragraphs / its plain text",
                         results["html 100k"].seconds / results["plain 100k"].seconds, 2.0);
    if (results.count("plain, imported size") && results.count("html bold, imported")) {
        Bench::printGoal("paste of HTML with bold lines, imported whole / its plain text, time",
                         results["html bold, imported"].seconds / results["plain, imported size"].seconds, 3.0);
        Bench::printGoal("paste of HTML with bold lines, imported whole / its plain text, memory",
                         results["html bold, imported"].memoryMiB / results["plain, imported size"].memoryMiB, 3.0);
    }
    if (results.count("plain 50MB") && results.count("html 50MB")) {
        Bench::printGoal("paste of 50 MB of HTML / its plain text, time",
                         results["html 50MB"].seconds / results["plain 50MB"].seconds, 3.0);
        Bench::printGoal("paste of 50 MB of HTML / its plain text, memory",
                         results["html 50MB"].memoryMiB / results["plain 50MB"].memoryMiB, 3.0);
    }
    for (const auto &[name, figures] : results)
        Bench::printGoal(qPrintable(QStringLiteral("longest stall of the window, paste %1, s").arg(QLatin1String(name.c_str()))),
                         figures.stallSeconds, 0.5);

    std::printf("\n%-22s %10s %10s %12s %10s\n", "count, then text/html", "floor s", "answer s", "memory MiB",
                "stall s");
    for (const int lines : {100000, 1000000}) {
        Figures figures;
        if (!runCase({QStringLiteral("--manager"), QString::number(lines)}, figures)) {
            std::printf("%-22d failed to run\n", lines);
            ran = false;
            continue;
        }
        std::printf("%-22d %10.3f %10.3f %12.1f %10.3f\n", lines, figures.floorSeconds, figures.seconds,
                    figures.memoryMiB, figures.stallSeconds);
        Bench::printGoal(qPrintable(QStringLiteral("rich text asked for after a %1-line count / floor").arg(lines)),
                         figures.seconds / figures.floorSeconds, 1.0);
        Bench::printGoal(qPrintable(QStringLiteral("longest stall of the window meanwhile, %1 lines, s").arg(lines)),
                         figures.stallSeconds, 0.1);
    }
    return ran ? 0 : 1;
}
