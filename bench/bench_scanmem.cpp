// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line scanner's peak memory on long inputs made from «Евгений
// Онегин»: 10 MB, 100 MB and 1 GB, in the plain report and in JSON, each run
// a fresh ladomer-scan of its own; then three files of 100 MB at once, one
// stanza of 100 MB (no blank line) and a 10 MB line.
#include "BenchSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr double goalMiB = 100;

struct Run
{
    double peakMiB = -1;
    double seconds = 0;
    int exitCode = -1;
};

// One ladomer-scan, its report thrown away; its own peak, from wait4.
Run scan(const QList<QByteArray> &arguments)
{
    std::vector<QByteArray> bytes{QByteArrayLiteral(LADOMER_SCAN_BINARY)};
    bytes.insert(bytes.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

// Writes the verse again and again up to size bytes, ending on a whole line.
bool writeRepeated(const QString &path, const QByteArray &verse, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qint64 written = 0;
    while (written + verse.size() <= size) {
        if (file.write(verse) != verse.size())
            return false;
        written += verse.size();
    }
    const QByteArray rest = verse.left(verse.lastIndexOf('\n', size - written) + 1);
    return file.write(rest) == rest.size();
}

void report(const char *what, qint64 bytes, const Run &run)
{
    std::printf("ladomer-scan %s of %.0f MB: %.1f s, peak %.1f MiB, exit %d\n", what, double(bytes) / 1e6, run.seconds,
                run.peakMiB, run.exitCode);
    const QByteArray goal = QByteArray("peak memory of ladomer-scan ") + what + " of " + QByteArray::number(qRound64(double(bytes) / 1e6))
                            + " MB, MiB";
    Bench::printGoal(goal.constData(), run.exitCode == 0 ? run.peakMiB : 1e9, goalMiB);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // --max-mb N leaves out the larger sizes (the 1 GB runs take minutes).
    const int maxMb = Bench::intArgument(QCoreApplication::arguments(), QStringLiteral("--max-mb"));
    QFile source(QStringLiteral(LADOMER_SHARED_DATA "/onegin.txt"));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_scanmem: cannot read %s\n", qPrintable(source.fileName()));
        return 1;
    }
    const QByteArray onegin = source.readAll();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("verse.txt"));
    for (const qint64 megabytes : {10, 100, 1000}) {
        if (maxMb > 0 && megabytes > maxMb)
            continue;
        const qint64 size = megabytes * 1000 * 1000;
        if (!writeRepeated(path, onegin, size)) {
            std::fprintf(stderr, "bench_scanmem: cannot write %s\n", qPrintable(path));
            return 1;
        }
        report("(text)", size, scan({QFile::encodeName(path)}));
        report("--json", size, scan({"--json", QFile::encodeName(path)}));
        report("--json-lines", size, scan({"--json-lines", QFile::encodeName(path)}));
        if (megabytes == 100) {
            // Several files at once: the one being written takes the cores, the others wait their turn.
            const QByteArray name = QFile::encodeName(path);
            report("--json on three files at once, each", size, scan({"--json", name, name, name}));
        }
    }
    QFile::remove(path);

    // A poem pasted without blank lines: one stanza, read in parts.
    QByteArray stanza;
    for (const QByteArray &line : onegin.split('\n')) {
        if (QString::fromUtf8(line).contains(QRegularExpression(QStringLiteral("\\p{L}"))))
            stanza += line + '\n';
    }
    const qint64 stanzaSize = qint64(std::min(maxMb > 0 ? maxMb : 100, 100)) * 1000 * 1000;
    if (!writeRepeated(path, stanza, stanzaSize))
        return 1;
    report("--json-lines on one stanza", stanzaSize, scan({"--json-lines", QFile::encodeName(path)}));
    QFile::remove(path);

    // A paragraph of 10 MB on one line, after a line of verse: read up to the line limit.
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("Мой дядя самых честных правил,\n");
        const QByteArray words = QByteArray("Когда не в шутку занемог, ").repeated(10 * 1000 * 1000 / 48);
        file.write(words);
        file.write("\nОн уважать себя заставил\n");
    }
    report("--json on a 10 MB line", QFileInfo(path).size(), scan({"--json", QFile::encodeName(path)}));
    return 0;
}
