// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/ScanReport.h"
#include "support/Verse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. peakMiB() passes it on so that the spawned scanner
// gets the same environment as the tests.
extern char **environ;

using namespace Qt::StringLiterals;

namespace {

// The first stanza of «Евгений Онегин» after a blank line and a heading.
const QString stanza = u"I\n\n"_s + verse::oneginStanza;

// What scan() brings back from one run of the scanner. A run that exited by itself has ended empty
// and a real exit code; one that timed out or crashed has its reason in ended.
struct Run
{
    // Stays -1 unless the process exits normally, so comparing it with 0 or 1 fails after a crash
    // or a timeout.
    int exitCode = -1;
    QByteArray out;
    QList<QByteArray> errors; // lines of standard error
    QString ended;            // how it ended where it did not exit
};

// How a run ended and what it said, for the message of a check that failed.
QString told(const Run &run)
{
    // The reason in ended wins over the exit code, which says nothing where the process did not
    // exit. The error lines follow, each indented on a line of its own.
    QString text = run.ended.isEmpty() ? u"exit code %1"_s.arg(run.exitCode) : run.ended;
    for (const QByteArray &line : run.errors)
        text += u"\n  "_s + QString::fromUtf8(line);
    return text;
}

// A run that should have gone well; where it did not, the message says how it ended.
#define QVERIFY_SCANNED(run) QVERIFY2((run).exitCode == 0, qPrintable(told(run)))

// Starts the scanner, feeds it the input, and blocks until it ends or a minute has passed. It
// makes no check itself: callers look at the result, since some of them expect a failure.
Run scan(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral(LADOMER_SCAN_BINARY), arguments);
    // This only queues the bytes. waitForFinished() below writes them out and collects the output
    // meanwhile, so neither side gets stuck on a full pipe.
    process.write(input);
    // Takes effect once the queued input is written. Without it a scanner reading standard input
    // would wait for more and never see its end.
    process.closeWriteChannel();
    Run run;
    // Also false where the process could not be started, and errorString() then tells why. A
    // process still running is killed when the QProcess is destroyed on return.
    if (!process.waitForFinished(60000)) {
        run.ended = u"did not end within a minute: "_s + process.errorString();
        return run;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        run.ended = u"crashed: "_s + process.errorString();
        run.errors = process.readAllStandardError().split('\n');
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.errors = process.readAllStandardError().split('\n');
    // Splitting "a\n" gives "a" and an empty element, and splitting nothing gives one empty
    // element. Dropping it makes the size the number of messages, and a silent run gives an empty
    // list.
    if (!run.errors.isEmpty() && run.errors.last().isEmpty())
        run.errors.removeLast();
    return run;
}

// Runs the scanner with its output thrown away and gives its peak resident
// memory in MiB, or -1 where it failed.
double peakMiB(const QStringList &arguments)
{
    // Owns the argument bytes that argv only points into, so it has to be complete before the
    // pointers are taken and has to outlive the spawn.
    std::vector<QByteArray> bytes{QByteArrayLiteral(LADOMER_SCAN_BINARY)};
    for (const QString &argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    // The loop takes non-const references because posix_spawn() wants char pointers, and data()
    // gives each array a writable buffer of its own.
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    // The argument vector ends with a null pointer; posix_spawn() is given no count.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sending the output to /dev/null spares this process from draining a pipe, without which a
    // long report would block the scanner. Standard error is still inherited.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The binary is taken by its path, with no search through PATH. Failure comes back as the
    // return value and not through errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // wait4() fills this for the one child it reaps. getrusage() for all children would give the
    // largest peak of any run so far, and hide a smaller later one.
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Linux counts ru_maxrss in KiB, so 51200 becomes 50 MiB.
    return double(usage.ru_maxrss) / 1024.0;
}

// Reads one line of output as a JSON object. Malformed input gives a warning and an empty object,
// so the caller's comparisons then fail on the missing values.
QJsonObject parse(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", qPrintable(error.errorString()));
    return document.object();
}

} // namespace

// Each private slot is a test that Qt Test runs in the order declared, and a slot ending in _data
// supplies the rows for the one it is named after. Nearly all go through the built scanner as a
// separate process; a few also call the library directly for a reference result. They share one
// temporary folder, and names such as good.txt are written anew by each test that needs them.
class TestScanCli final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void json();
    void plain();
    void files_data();
    void files();
    void order();
    void badOption();
    void notText_data();
    void notText();
    void faultAfterTheStart();
    void overlongLine();
    void lineBreaks_data();
    void lineBreaks();
    void latinLookalikes();
    void standardInput();
    void fileNameInAnotherEncoding();
    void jsonLines();
    void boundedMemory();
    void severalLongFiles();
    void longStanzaReadsAsOne();
    void severalThreadsGiveTheSameReport();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // Lives as long as the test object and takes the files in it along when it is destroyed.
    QTemporaryDir m_dir;
};

// Qt Test calls this before the other slots and runs none of them if it fails, so the tests may
// rely on the folder being there.
void TestScanCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Creates or overwrites a file in the temporary folder and returns its full path. The file is
// closed on return, so a scanner started afterwards sees all the bytes.
QString TestScanCli::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // QVERIFY would only leave the function it stands in, and it cannot stand in one that returns
    // a value, so a failed write ends the whole program instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestScanCli::json()
{
    // No path is given, so the text comes from standard input and the report has no "file" key.
    const Run run = scan({u"--json"_s}, stanza.toUtf8());
    QVERIFY_SCANNED(run);
    QVERIFY(run.errors.isEmpty());
    QCOMPARE(run.out.count('\n'), 1); // one object on one line
    const QJsonObject text = parse(run.out);
    QCOMPARE(text.value("metre"_L1).toString(), u"iamb"_s);
    QCOMPARE(text.value("feet"_L1).toInt(), 4);
    // The default is the opposite of the expected value, so a missing key fails the check as well.
    QCOMPARE(text.value("variable_feet"_L1).toBool(true), false);
    QVERIFY(!text.contains("file"_L1));

    const QJsonArray stanzas = text.value("stanzas"_L1).toArray();
    // The blank line makes the heading "I" a stanza of its own, ahead of the poem.
    QCOMPARE(stanzas.size(), 2);
    const QJsonObject onegin = stanzas.at(1).toObject();
    QCOMPARE(onegin.value("first_line"_L1).toInt(), 2); // the blank line counts
    QCOMPARE(onegin.value("metre"_L1).toString(), u"iamb"_s);
    QCOMPARE(onegin.value("feet"_L1).toInt(), 4);
    // One letter for each of the fourteen lines. A capital goes with the clausula "f" and a small
    // letter with "m", as the checks on the first two lines show.
    QCOMPARE(onegin.value("rhyme_scheme"_L1).toString(), u"AbAbCCddEffEgg"_s);

    const QJsonArray lines = onegin.value("lines"_L1).toArray();
    QCOMPARE(lines.size(), 14);
    const QJsonObject first = lines.at(0).toObject();
    QCOMPARE(first.value("line"_L1).toInt(), 2);
    QCOMPARE(first.value("text"_L1).toString(), u"«Мой дядя самых честных правил,"_s);
    QCOMPARE(first.value("syllables"_L1).toInt(), 9);
    // Stressed syllables are counted from zero: 1, 3, 5 and 7 of nine give the slashes in
    // "-/-/-/-/-".
    QCOMPARE(first.value("stress"_L1).toArray(), (QJsonArray{1, 3, 5, 7}));
    QCOMPARE(first.value("pattern"_L1).toString(), u"-/-/-/-/-"_s);
    QCOMPARE(first.value("fits"_L1).toBool(false), true);
    QCOMPARE(first.value("off"_L1).toArray(), QJsonArray());
    QCOMPARE(first.value("rhyme"_L1).toString(), u"A"_s);
    QCOMPARE(first.value("clausula"_L1).toString(), u"f"_s);
    const QJsonObject uncle = first.value("words"_L1).toArray().at(1).toObject();
    QCOMPARE(uncle.value("word"_L1).toString(), u"дядя"_s);
    // Zero is the first syllable here, and also what toInt() gives for a missing value, hence the
    // default of -1.
    QCOMPARE(uncle.value("stress"_L1).toInt(-1), 0);
    QCOMPARE(uncle.value("source"_L1).toString(), u"dictionary"_s);
    const QJsonObject second = lines.at(1).toObject();
    QCOMPARE(second.value("rhyme"_L1).toString(), u"b"_s);
    QCOMPARE(second.value("clausula"_L1).toString(), u"m"_s);
    // A word without a vowel has no stress.
    const QJsonArray words = lines.at(6).toObject().value("words"_L1).toArray();
    QCOMPARE(words.at(0).toObject().value("word"_L1).toString(), u"С"_s);
    // isNull() is false for a missing key, so the report must have the key and spell the null out.
    QVERIFY(words.at(0).toObject().value("stress"_L1).isNull());
}

void TestScanCli::plain()
{
    const Run run = scan({}, stanza.toUtf8());
    QVERIFY_SCANNED(run);
    // The output ends with a line feed, so the split leaves one empty element at the end. That is
    // the last 1 in the sum below, which makes 19.
    const QList<QByteArray> lines = run.out.split('\n');
    // "I", its summary, the blank line, fourteen lines and their summary.
    QCOMPARE(lines.size(), 1 + 1 + 1 + 14 + 1 + 1);
    QCOMPARE(lines.at(1).left(6), QByteArray("= none"));
    QCOMPARE(lines.at(2), QByteArray());
    // The columns are separated by tabs: syllables, pattern, rhyme letter, one that is empty here,
    // and the line as written.
    QCOMPARE(QString::fromUtf8(lines.at(3)), u"9\t-/-/-/-/-\tA\t\t«Мой дядя самых честных правил,"_s);
    // Three lines for the heading and the fourteen verses come first, at 0 to 16, so the stanza's
    // summary is at 17.
    QCOMPARE(lines.at(17), QByteArray("= iamb 4 AbAbCCddEffEgg"));
}

// The row names double as file names in files(), which also treats two of them specially: renaming
// "a folder" or "a missing file" here means changing it there.
void TestScanCli::files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("message");

    // Neither the mark at the start nor the carriage return may reach the report: files() compares
    // the text of the line with the bare words.
    QTest::newRow("valid UTF-8 with a BOM and CRLF") << QByteArray("\xEF\xBB\xBFМороз и солнце\r\n") << true
                                                    << QByteArray();
    // The lone byte opens a two-byte sequence, but a space follows it. Messages count lines from
    // one, whereas the JSON report counts them from zero.
    QTest::newRow("invalid UTF-8 on the second line")
        << QByteArray("Мороз и солнце\nдень \xD0 чудесный\n") << false << QByteArray("invalid UTF-8 on line 2");
    // Nothing follows the opening byte, so this fault shows only when the input ends.
    QTest::newRow("a truncated sequence at the end") << QByteArray("мороз\xD0") << false
                                                     << QByteArray("invalid UTF-8 on line 1");
    QTest::newRow("an overlong encoding") << QByteArray("\xC0\xAF") << false << QByteArray("invalid UTF-8");
    // The length is given because the bytes include a NUL: measured as a C string, the array would
    // end one byte short, at 13.
    QTest::newRow("UTF-16 with its byte-order mark")
        << QByteArray("\xFF\xFE\x1C\x04\x3E\x04\x40\x04\x3E\x04\x37\x04\n\0", 14) << false
        << QByteArray("UTF-16 text, not UTF-8");
    QTest::newRow("a missing file") << QByteArray() << false << QByteArray("cannot read");
    QTest::newRow("a folder") << QByteArray() << false << QByteArray("cannot read");
}

void TestScanCli::files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(QByteArray, message);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // For a missing file the path is used as it stands, with nothing created there.
    QString path = m_dir.filePath(tag);
    if (tag == "a folder"_L1)
        QVERIFY(QDir(m_dir.path()).mkpath(tag));
    else if (tag != "a missing file"_L1)
        path = write(tag, bytes);
    const QString good = write(u"good.txt"_s, "Буря мглою небо кроет\n");

    // The file on its own and between two good ones: the good ones are still scanned.
    const Run alone = scan({u"--json"_s, path});
    // The good file is named twice on purpose: it has to be reported both before and after the
    // file under test.
    const Run among = scan({u"--json"_s, good, path, good});
    // One bad file makes the exit code 1, even where the other files were scanned without fault.
    QCOMPARE(alone.exitCode, readable ? 0 : 1);
    QCOMPARE(among.exitCode, readable ? 0 : 1);
    for (const Run &run : {alone, among}) {
        if (readable) {
            QVERIFY(run.errors.isEmpty());
            continue;
        }
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors.at(0).startsWith("ladomer-scan: " + path.toUtf8() + ": "), run.errors.at(0));
        QVERIFY2(run.errors.at(0).contains(message), run.errors.at(0));
    }
    // A fault this early leaves no report at all, not even of the valid line before it.
    // faultAfterTheStart() covers the other case.
    QCOMPARE(alone.out.isEmpty(), !readable);
    const QList<QByteArray> objects = among.out.split('\n');
    QCOMPARE(objects.size(), (readable ? 3 : 2) + 1);
    QCOMPARE(parse(objects.first()).value("file"_L1).toString(), good);
    // The last element is the empty one after the final line feed, so the last report is second
    // from the end: index 2 of 4, or 1 of 3 where the middle file was refused.
    QCOMPARE(parse(objects.at(objects.size() - 2)).value("file"_L1).toString(), good);
    if (readable) {
        const QJsonObject middle = parse(objects.at(1));
        QCOMPARE(middle.value("file"_L1).toString(), path);
        const QJsonObject line = middle.value("stanzas"_L1)[0][u"lines"_s][0].toObject();
        QCOMPARE(line.value("text"_L1).toString(), u"Мороз и солнце"_s);
        // Two, one and two syllables.
        QCOMPARE(line.value("syllables"_L1).toInt(), 5);
    }
}

void TestScanCli::order()
{
    // More files than cores, of very different lengths: the output keeps the order given.
    QStringList files;
    // Files 0, 7, 14 and so on are fifty times as long as the rest, so short files right after a
    // long one may well be done before it. Output written as files finish would then be out of
    // order.
    for (int i = 0; i < 40; ++i)
        files += write(u"order%1.txt"_s.arg(i), stanza.repeated(i % 7 == 0 ? 50 : 1).toUtf8());
    const Run run = scan(QStringList{u"--json"_s} + files);
    QVERIFY_SCANNED(run);
    const QList<QByteArray> objects = run.out.split('\n');
    // One report for each file, and the empty element after the last line feed.
    QCOMPARE(objects.size(), files.size() + 1);
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(parse(objects.at(i)).value("file"_L1).toString(), files.at(i));

    // The plain form heads each file's report with its name.
    const Run plain = scan({files.at(1), files.at(2)});
    QVERIFY_SCANNED(plain);
    // The first heading opens the output. The second must start a line, which the line feed in
    // front of it checks.
    QVERIFY(plain.out.startsWith("== " + files.at(1).toUtf8() + '\n'));
    QVERIFY(plain.out.contains("\n== " + files.at(2).toUtf8() + '\n'));
}

// A misspelt option stops the run before anything is scanned: one message naming it, no output,
// and exit code 1.
void TestScanCli::badOption()
{
    const Run run = scan({u"--jsn"_s});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(run.errors.at(0).contains("--jsn"));
    QVERIFY(run.out.isEmpty());
}

// The path column holds either a device to read as it is or a short name that notText() turns into
// a file. A row without a message accepts whatever fault is named.
void TestScanCli::notText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a device of zeros that never ends") << u"/dev/zero"_s << QByteArray("not a text file: a NUL byte on line 1");
    // Whichever fault its first bytes show (a NUL byte, bad UTF-8, a UTF-16 mark).
    QTest::newRow("a device of random bytes that never ends") << u"/dev/urandom"_s << QByteArray();
    QTest::newRow("a sparse file of a gigabyte") << u"sparse"_s << QByteArray("not a text file: a NUL byte on line 1");
    // The file must be longer than the 4 MiB searched for a line break; at 5 MiB it is.
    QTest::newRow("no line break in 5 MB") << u"noline"_s << QByteArray("not a text file: no line break in its first 4 MiB");
    QTest::newRow("a NUL byte further on") << u"nul"_s << QByteArray("not a text file: a NUL byte on line 3");
}

void TestScanCli::notText()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, message);
    if (path == "sparse"_L1) {
        path = write(path, {});
        // Growing the empty file leaves a hole that reads as zeros, so the gigabyte takes hardly
        // any disk space.
        QVERIFY(QFile::resize(path, qint64(1) << 30));
    } else if (path == "noline"_L1) {
        path = write(path, QByteArray(5 * 1024 * 1024, 'a'));
    } else if (path == "nul"_L1) {
        path = write(path, QByteArray("Мороз и солнце\nдень\nчудесный") + '\0' + "\n");
    }
    const QString good = write(u"good.txt"_s, "Буря мглою небо кроет\n");
    // Refused at once: a scanner that read on would not end within the wait.
    QProcess process;
    process.start(QStringLiteral(LADOMER_SCAN_BINARY), {u"--json"_s, path, good});
    // scan() would allow a minute, while a refusal at the first bytes needs far less. If the wait
    // fails, the test returns and the destructor of QProcess kills a scanner that is still
    // reading.
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QList<QByteArray> errors = process.readAllStandardError().trimmed().split('\n');
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.at(0).startsWith("ladomer-scan: " + path.toUtf8() + ": "), errors.at(0));
    QVERIFY2(errors.at(0).contains(message), errors.at(0));
    // The good file after it is scanned, the bad one gets no report.
    const QList<QByteArray> objects = process.readAllStandardOutput().trimmed().split('\n');
    // Trimming took off the final line feed, so the count is that of the reports alone.
    QCOMPARE(objects.size(), 1);
    QCOMPARE(parse(objects.at(0)).value("file"_L1).toString(), good);
}

// A text long enough for reporting to begin is followed by a broken line. Each of the three output
// forms has to keep what it already wrote and still end in a well-formed way.
void TestScanCli::faultAfterTheStart()
{
    // Found past the start, the fault ends a report already under way: what
    // came before it stays, and the JSON still parses, with the message.
    QByteArray bytes;
    int lines = 0;
    while (bytes.size() < 400 * 1024) {
        bytes += stanza.toUtf8() + '\n';
        // Each round adds the stanza's own lines and one blank line. The total is then also the
        // zero-based number of the line that follows.
        lines += int(stanza.count(u'\n')) + 1;
    }
    // The stanza after the broken line is there to be left out: the checks below want the last
    // reported line to come before the fault.
    const QString path = write(u"late.txt"_s, bytes + "день \xD0 чудесный\n" + stanza.toUtf8());
    // Messages count from one, so the line at zero-based index "lines" is named as lines + 1.
    const QByteArray message = "invalid UTF-8 on line " + QByteArray::number(lines + 1);
    const Run json = scan({u"--json"_s, path});
    QCOMPARE(json.exitCode, 1);
    QCOMPARE(json.errors.size(), 1);
    QVERIFY2(json.errors.at(0).endsWith(message), json.errors.at(0));
    QCOMPARE(json.out.count('\n'), 1);
    const QJsonObject text = parse(json.out);
    QCOMPARE(text.value("error"_L1).toString(), QString::fromLatin1(message));
    // The metre of the whole text is left out where the text was not read to its end.
    QVERIFY(!text.contains("metre"_L1));
    const QJsonArray stanzas = text.value("stanzas"_L1).toArray();
    QVERIFY(!stanzas.isEmpty());
    const QJsonArray last = stanzas.last()[u"lines"_s].toArray();
    // After one block of 17 lines the verses end at 15, the blank line is 16 and the fault is at
    // 17, so the last line reported is 17 - 2.
    QCOMPARE(last.last()[u"line"_s].toInt(), lines - 2); // before the blank line ahead of the fault

    const Run plain = scan({path});
    QCOMPARE(plain.exitCode, 1);
    // The plain form has no place for the error: it stops after the last whole stanza and its
    // blank line, and the message goes to standard error.
    QVERIFY(plain.out.endsWith("= iamb 4 AbAbCCddEffEgg\n\n"));
    const Run jsonLines = scan({u"--json-lines"_s, path});
    QCOMPARE(jsonLines.exitCode, 1);
    const QList<QByteArray> objects = jsonLines.out.trimmed().split('\n');
    // With one object a stanza, the fault takes the place of the closing object for the whole
    // text.
    QCOMPARE(parse(objects.last()).value("error"_L1).toString(), QString::fromLatin1(message));
}

void TestScanCli::overlongLine()
{
    // A paragraph of prose on one line: read up to the limit, the rest skipped, the next line scanned.
    const QByteArray line = QString(u"Мой дядя самых честных правил "_s).repeated(2000).toUtf8();
    // The phrase has 30 characters with its space, so the first line has 60000, thirty times the
    // limit.
    const QString path = write(u"long.txt"_s, line + "\nКогда не в шутку занемог\n");
    const Run run = scan({u"--json"_s, path});
    // Cutting a line is worth a message but is no failure: the exit code stays 0.
    QVERIFY_SCANNED(run);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.errors.at(0).contains("line 1 is longer than 2000 characters"), run.errors.at(0));
    const QJsonArray lines = parse(run.out).value("stanzas"_L1)[0][u"lines"_s].toArray();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0)[u"cut"_s].toBool(), true);
    const QString kept = lines.at(0)[u"text"_s].toString();
    // The limit counts characters and not bytes; the kept text takes nearly twice as many bytes in
    // UTF-8.
    QCOMPARE(kept.size(), 2000); // as much as the window reads of a line
    // What is kept is the start of the line unchanged, even where the cut falls inside a word, as
    // it does here.
    QVERIFY(line.startsWith(kept.toUtf8()));
    QVERIFY(!lines.at(1).toObject().contains("cut"_L1));
    // Two, one, none, two and three syllables: a skipped remainder that leaked into this line
    // would change the count.
    QCOMPARE(lines.at(1)[u"syllables"_s].toInt(), 8);
}

void TestScanCli::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("breakBytes");
    QTest::newRow("CR") << QByteArray("\r");
    // The pair has to count as one break. Taken as two, it would put a blank line after every
    // verse and split the stanza.
    QTest::newRow("CR LF") << QByteArray("\r\n");
    // The compiler writes these escapes into the narrow string as UTF-8, so the row holds several
    // bytes, the form the scanner meets in a file.
    QTest::newRow("line separator") << QByteArray("\u2028");
    QTest::newRow("paragraph separator") << QByteArray("\u2029");
    QTest::newRow("next line") << QByteArray("\u0085");
    QTest::newRow("form feed") << QByteArray("\f");
}

void TestScanCli::lineBreaks()
{
    // Every kind of line break gives the report that line feeds give, and none is echoed.
    QFETCH(QByteArray, breakBytes);
    const QByteArray lf = stanza.toUtf8();
    QByteArray other = lf;
    other.replace('\n', breakBytes);
    const Run expected = scan({}, lf);
    QVERIFY_SCANNED(expected);
    for (const QStringList &arguments : {QStringList(), QStringList{u"--json"_s}}) {
        const Run run = scan(arguments, other);
        QVERIFY_SCANNED(run);
        // Comparing the whole output also covers the line numbers and the division into stanzas,
        // not just the text.
        QCOMPARE(run.out, arguments.isEmpty() ? expected.out : scan(arguments, lf).out);
        QVERIFY(!run.out.contains('\r'));
    }
}

void TestScanCli::latinLookalikes()
{
    // The dedication as OCR gave it: Latin letters inside and beside Cyrillic words.
    const QString twin = u"Не мысля гордый свет забавить,\nМой дядя самых честных правил\nPoor Yorick!\n"_s;
    // Looks the same as the text above, but "He" is wholly Latin and the two other words mix both
    // alphabets. The last line has no Cyrillic letter, so nothing suggests that its words are
    // disguised.
    const QString mixed = u"He мысля гордый свет забавить,\nMoй дядя caмыx честных правил\nPoor Yorick!\n"_s;
    const QJsonArray expected = parse(scan({u"--json"_s}, twin.toUtf8()).out).value("stanzas"_L1)[0][u"lines"_s].toArray();
    const Run run = scan({u"--json"_s}, mixed.toUtf8());
    QVERIFY_SCANNED(run);
    const QJsonArray lines = parse(run.out).value("stanzas"_L1)[0][u"lines"_s].toArray();
    QCOMPARE(lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(lines.at(i)[u"syllables"_s], expected.at(i)[u"syllables"_s]);
        QCOMPARE(lines.at(i)[u"pattern"_s], expected.at(i)[u"pattern"_s]);
    }
    // The loop compares two reports with each other and would also pass if both lacked the value,
    // so fixed numbers follow it.
    QCOMPARE(lines.at(0)[u"syllables"_s].toInt(), 9);
    QCOMPARE(lines.at(2)[u"syllables"_s].toInt(), 0); // English stays foreign
    QStringList marked;
    for (const QJsonValue &line : lines) {
        for (const QJsonValue &word : line[u"words"_s].toArray()) {
            if (word[u"homoglyphs"_s].toBool())
                marked += word[u"word"_s].toString();
        }
    }
    // The words are marked in reading order and quoted with the letters they came with, not with
    // the Cyrillic ones they are read as.
    QCOMPARE(marked, (QStringList{u"He"_s, u"Moй"_s, u"caмыx"_s}));

    const QList<QByteArray> plain = scan({}, mixed.toUtf8()).out.split('\n');
    // The plain form adds its note at the end of the line, with the words separated by spaces. A
    // line without such words gets none.
    QVERIFY2(plain.at(0).endsWith("\tlatin: He"), plain.at(0));
    QVERIFY2(plain.at(1).endsWith("\tlatin: Moй caмыx"), plain.at(1));
    QVERIFY(!plain.at(2).contains("latin"));
}

void TestScanCli::standardInput()
{
    // "-" is standard input, alone or among files, in the order given.
    const QString good = write(u"good.txt"_s, "Буря мглою небо кроет\n");
    const Run alone = scan({u"-"_s}, stanza.toUtf8());
    QVERIFY_SCANNED(alone);
    // Naming standard input explicitly gives the same bytes as giving no path at all, without a
    // heading.
    QCOMPARE(alone.out, scan({}, stanza.toUtf8()).out);
    const Run among = scan({u"--json"_s, good, u"-"_s, good}, "Мороз и солнце\n");
    QVERIFY_SCANNED(among);
    const QList<QByteArray> objects = among.out.trimmed().split('\n');
    QCOMPARE(objects.size(), 3);
    const QJsonObject input = parse(objects.at(1));
    // Among several inputs each report carries a name, and that of standard input is the dash
    // itself.
    QCOMPARE(input.value("file"_L1).toString(), u"-"_s);
    QCOMPARE(input.value("stanzas"_L1)[0][u"lines"_s][0][u"text"_s].toString(), u"Мороз и солнце"_s);
}

void TestScanCli::fileNameInAnotherEncoding()
{
    // «Привет.txt» written in Windows-1251, as an unpacked Windows archive leaves it.
    const QByteArray name = "\xcf\xf0\xe8\xe2\xe5\xf2.txt";
    // Joined as bytes, since a QString could not carry this name unchanged. The guard below keeps
    // a pointer into this array, so the array has to be declared first and is thus destroyed last.
    const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
    // The POSIX call takes the bytes as they are, where QFile would encode a QString.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    // QTemporaryDir cannot remove a name it cannot decode.
    const std::unique_ptr<const char, void (*)(const char *)> removed(path.constData(), [](const char *p) { ::unlink(p); });
    const QByteArray verse = "Буря мглою небо кроет\n";
    QCOMPARE(::write(fd, verse.constData(), size_t(verse.size())), ssize_t(verse.size()));
    ::close(fd);
    write(u"good.txt"_s, "Мороз и солнце\n");
    // The shell hands the name's bytes on as they are; QProcess would encode them.
    const auto run = [this](const QString &arguments) {
        QProcess process;
        // Files are named relative to the folder, so the messages and reports checked below hold
        // the bare name.
        process.setWorkingDirectory(m_dir.path());
        // The argument after the script becomes $0, so the binary's path needs no quoting inside
        // it. With exec the scanner replaces the shell, and the exit code is its own.
        process.start(u"/bin/sh"_s, {u"-c"_s, uR"(exec "$0" )"_s + arguments, QStringLiteral(LADOMER_SCAN_BINARY)});
        process.waitForFinished(60000);
        Run result;
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.errors = process.readAllStandardError().trimmed().split('\n');
        return result;
    };
    // The same bytes as in name, in octal because that is the form a POSIX printf has to
    // understand: \317 is \xcf. The double quotes keep the shell from splitting the result.
    const QString named = uR"sh("$(printf '\317\360\350\342\345\362.txt')")sh"_s;
    const Run alone = run(named);
    QVERIFY_SCANNED(alone);
    QVERIFY2(alone.out.startsWith("8\t/-/-/-/-\t"), alone.out);
    // Shown as well as it can be: its bytes, where they are not UTF-8.
    const Run json = run(u"--json good.txt "_s + named);
    QVERIFY_SCANNED(json);
    // JSON has to be valid UTF-8, so a byte that is not gets written out as a backslash, an x and
    // two hexadecimal digits. The raw string here holds those very characters.
    QCOMPARE(parse(json.out.split('\n').at(1)).value("file"_L1).toString(), uR"(\xcf\xf0\xe8\xe2\xe5\xf2.txt)"_s);
    const Run missing = run(uR"sh("$(printf 'x\317.txt')")sh"_s);
    QCOMPARE(missing.exitCode, 1);
    // Only the undecodable byte is written out; the x before it and the ending stay readable.
    QCOMPARE(missing.errors.at(0), QByteArray(R"(ladomer-scan: x\xcf.txt: cannot read: No such file or directory)"));
}

void TestScanCli::jsonLines()
{
    // One object a stanza as it is decided, then the whole text's; each names its file among several.
    const QString first = write(u"first.txt"_s, stanza.toUtf8());
    const QString second = write(u"second.txt"_s, "Буря мглою небо кроет\n");
    const Run run = scan({u"--json-lines"_s, first, second});
    QVERIFY_SCANNED(run);
    const QList<QByteArray> objects = run.out.trimmed().split('\n');
    // The first file gives two stanzas and its closing object, the second one stanza and its
    // closing object.
    QCOMPARE(objects.size(), 2 + 1 + 1 + 1);
    const QJsonObject onegin = parse(objects.at(1));
    QCOMPARE(onegin.value("file"_L1).toString(), first);
    QCOMPARE(onegin.value("first_line"_L1).toInt(), 2);
    QCOMPARE(onegin.value("rhyme_scheme"_L1).toString(), u"AbAbCCddEffEgg"_s);
    QCOMPARE(onegin.value("lines"_L1).toArray().size(), 14);
    const QJsonObject text = parse(objects.at(2));
    QCOMPARE(text.value("file"_L1).toString(), first);
    // The closing object has the verdict alone; the lines already went out with their stanzas.
    QVERIFY(!text.contains("lines"_L1));
    QCOMPARE(text.value("metre"_L1).toString(), u"iamb"_s);
    QCOMPARE(text.value("feet"_L1).toInt(), 4);
    QCOMPARE(parse(objects.at(4)).value("file"_L1).toString(), second);
    QCOMPARE(parse(objects.at(4)).value("metre"_L1).toString(), u"trochee"_s);
}

void TestScanCli::boundedMemory()
{
    // A long text and a long stanza: the peak stays far below the input's size.
    QFile verse(QStringLiteral(LADOMER_TEST_DATA "/onegin.txt"));
    QVERIFY(verse.open(QIODevice::ReadOnly));
    const QByteArray onegin = verse.readAll();
    QFile text(m_dir.filePath(u"text.txt"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // Repeating the text makes it longer without making any of its stanzas longer, so this file
    // tries memory against length alone.
    for (int i = 0; i < 100; ++i)
        text.write(onegin);
    text.close();
    QByteArray lines;
    // Only lines with a letter are kept. With no blank or letterless line left, the copies written
    // below run together into one stanza.
    for (const QByteArray &line : onegin.split('\n')) {
        if (QString::fromUtf8(line).contains(QRegularExpression(u"\\p{L}"_s)))
            lines += line + '\n';
    }
    QFile oneStanza(m_dir.filePath(u"stanza.txt"_s));
    QVERIFY(oneStanza.open(QIODevice::WriteOnly));
    for (int i = 0; i < 20; ++i)
        oneStanza.write(lines);
    oneStanza.close();
    // The bound below means something only against a large input, so a shrunken data file has to
    // fail here.
    QVERIFY(text.size() > 20'000'000);

    // Generous bounds: the bench gives the figures. AddressSanitizer holds
    // freed memory back in its quarantine, so the bound is the normal build's.
#ifndef __SANITIZE_ADDRESS__
    const double small = peakMiB({u"--json"_s, QStringLiteral(LADOMER_TEST_DATA "/onegin.txt")});
    // The peak for a single copy stands for what the scanner needs anyway, and the bound is set
    // relative to it.
    QVERIFY(small > 0);
    for (const QStringList &arguments : {QStringList{text.fileName()}, QStringList{u"--json-lines"_s, oneStanza.fileName()}}) {
        const double peak = peakMiB(arguments);
        // peakMiB() gives -1 for a failed run, which would pass as a tiny peak, hence the first
        // condition.
        QVERIFY2(peak > 0 && peak < small + 40, qPrintable(u"%1 MiB against %2 MiB"_s.arg(peak).arg(small)));
    }
#endif
    // The long stanza went out in parts, read in one metre.
    const Run parts = scan({u"--json-lines"_s, oneStanza.fileName()});
    const QList<QByteArray> objects = parts.out.trimmed().split('\n');
    QVERIFY(objects.size() > 3);
    // Only the parts after the first say that they continue a stanza.
    QVERIFY(!parse(objects.at(0)).contains("continued"_L1));
    QCOMPARE(parse(objects.at(0)).value("lines"_L1).toArray().size(), 4096);
    QCOMPARE(parse(objects.at(1)).value("first_line"_L1).toInt(), 4096);
    QCOMPARE(parse(objects.at(1)).value("continued"_L1).toBool(), true);
    QCOMPARE(parse(objects.at(1)).value("metre"_L1).toString(), u"iamb"_s);
}

void TestScanCli::severalLongFiles()
{
    // Files longer than what a worker may hold ahead of the writer: each
    // report whole and in the order given, as each file alone gives it.
    QFile verse(QStringLiteral(LADOMER_TEST_DATA "/onegin.txt"));
    QVERIFY(verse.open(QIODevice::ReadOnly));
    const QByteArray onegin = verse.readAll();
    const QString longer = write(u"longer.txt"_s, onegin.repeated(16));
    const QString shorter = write(u"shorter.txt"_s, stanza.toUtf8());
    const QString other = write(u"other.txt"_s, onegin.repeated(9));
    // The short file is done long before the long one ahead of it, and its report has to wait. The
    // first file comes again at the end, so one path given twice is read twice.
    const QStringList files{longer, shorter, other, longer};
    const Run run = scan(files);
    QVERIFY_SCANNED(run);
    QByteArray expected;
    // A file scanned alone gets no heading, so it is added here as a run over several files writes
    // it.
    for (const QString &file : files)
        expected += "== " + file.toUtf8() + '\n' + scan({file}).out;
    // The sizes come first because a failed QCOMPARE shows both numbers. The contents are then
    // compared without printing megabytes.
    QCOMPARE(run.out.size(), expected.size());
    QVERIFY(run.out == expected);
}

void TestScanCli::longStanzaReadsAsOne()
{
    // A poem without blank lines, three times longer than a part: written in
    // parts, it reads line for line, rhyme letters included, as one stanza.
    QFile verse(QStringLiteral(LADOMER_TEST_DATA "/onegin.txt"));
    QVERIFY(verse.open(QIODevice::ReadOnly));
    QString text;
    int lines = 0;
    for (const QString &line : QString::fromUtf8(verse.readAll()).split(u'\n')) {
        // A line without letters could end the stanza, so such lines are left out and the count
        // covers the kept ones.
        if (line.contains(QRegularExpression(u"\\p{L}"_s))) {
            text += line + u'\n';
            ++lines;
        }
    }
    // Doubling the text doubles its lines, since each ends with a line feed. The loop may
    // overshoot, which does no harm: only the lower bound matters.
    while (lines < 3 * scansion::ReportWriter::longStanza + 100) {
        text += text;
        lines *= 2;
    }
    // The reference: the text read in one go, as one stanza, with no division into parts.
    const scansion::TextScan whole = scansion::scanText(text);
    QCOMPARE(whole.stanzas.size(), size_t(1));
    QByteArray report;
    // Called in this process, not through the scanner. The report arrives piece by piece, and the
    // callback joins the pieces.
    QVERIFY(scansion::reportText(text.toUtf8(), scansion::ReportFormat::JsonLines, QString(),
                                 [&report](const QByteArray &part) { report += part; })
                .error.isEmpty());
    const QList<QByteArray> objects = report.trimmed().split('\n');
    // More than three full parts make at least four objects, and the one for the whole text is the
    // fifth.
    QVERIFY(objects.size() > 4);
    int line = 0;
    // The last object is the verdict on the whole text and has no lines, so it is left out.
    for (const QByteArray &object : objects.mid(0, objects.size() - 1)) {
        for (const QJsonValue &read : parse(object).value("lines"_L1).toArray()) {
            const scansion::LineVerdict &expected = whole.stanzas[0].lines[size_t(line)];
            // The count runs on across the objects, so a part that started numbering afresh, or a
            // line lost between two parts, fails here.
            QCOMPARE(read[u"line"_s].toInt(), line);
            QCOMPARE(read[u"pattern"_s].toString(), expected.pattern);
            QVERIFY2(read[u"rhyme"_s].toString() == QString(expected.rhyme), qPrintable(QString::number(line)));
            ++line;
        }
    }
    // Every line has been seen; without this a report that stopped early would pass.
    QCOMPARE(line, lines);
}

void TestScanCli::severalThreadsGiveTheSameReport()
{
    // The scanner reads one file on every core, each stanza against the ones
    // before it: the report is the one read a line at a time gives.
    QFile verse(QStringLiteral(LADOMER_TEST_DATA "/onegin.txt"));
    QVERIFY(verse.open(QIODevice::ReadOnly));
    const QByteArray text = verse.readAll().repeated(3);
    const QString path = write(u"onegin-thrice.txt"_s, text);
    for (const auto format : {scansion::ReportFormat::Json, scansion::ReportFormat::Plain}) {
        // reportText() gets an empty file name, which matches a scanner run over a single file:
        // neither names the file in its report.
        QByteArray expected;
        QVERIFY(scansion::reportText(text, format, QString(), [&expected](const QByteArray &part) { expected += part; })
                    .error.isEmpty());
        const Run run = scan(format == scansion::ReportFormat::Json ? QStringList{u"--json"_s, path} : QStringList{path});
        QVERIFY_SCANNED(run);
        QCOMPARE(run.out.size(), expected.size());
        QVERIFY(run.out == expected);
    }
}

// No application object is created: QProcess is used here only through its blocking calls, which
// need no event loop. The include below brings in the meta-object code, which has to be compiled
// here because the class is defined in this source file.
QTEST_APPLESS_MAIN(TestScanCli)
#include "tst_scan_cli.moc"
