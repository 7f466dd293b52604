// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The first stanza of «Евгений Онегин» after a blank line and a heading.
const QString stanza = u"I\n"
                       "\n"
                       "«Мой дядя самых честных правил,\n"
                       "Когда не в шутку занемог,\n"
                       "Он уважать себя заставил\n"
                       "И лучше выдумать не мог.\n"
                       "Его пример другим наука;\n"
                       "Но, боже мой, какая скука\n"
                       "С больным сидеть и день и ночь,\n"
                       "Не отходя ни шагу прочь!\n"
                       "Какое низкое коварство\n"
                       "Полуживого забавлять,\n"
                       "Ему подушки поправлять,\n"
                       "Печально подносить лекарство,\n"
                       "Вздыхать и думать про себя:\n"
                       "Когда же черт возьмет тебя!»\n"_s;

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QList<QByteArray> errors; // lines of standard error
};

Run scan(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral(LADOMER_SCAN_BINARY), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.errors = process.readAllStandardError().split('\n');
    if (!run.errors.isEmpty() && run.errors.last().isEmpty())
        run.errors.removeLast();
    return run;
}

QJsonObject parse(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", qPrintable(error.errorString()));
    return document.object();
}

} // namespace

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

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

void TestScanCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestScanCli::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestScanCli::json()
{
    const Run run = scan({u"--json"_s}, stanza.toUtf8());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.errors.isEmpty());
    QCOMPARE(run.out.count('\n'), 1); // one object on one line
    const QJsonObject text = parse(run.out);
    QCOMPARE(text.value("metre"_L1).toString(), u"iamb"_s);
    QCOMPARE(text.value("feet"_L1).toInt(), 4);
    QCOMPARE(text.value("variable_feet"_L1).toBool(true), false);
    QVERIFY(!text.contains("file"_L1));

    const QJsonArray stanzas = text.value("stanzas"_L1).toArray();
    QCOMPARE(stanzas.size(), 2);
    const QJsonObject onegin = stanzas.at(1).toObject();
    QCOMPARE(onegin.value("first_line"_L1).toInt(), 2); // the blank line counts
    QCOMPARE(onegin.value("metre"_L1).toString(), u"iamb"_s);
    QCOMPARE(onegin.value("feet"_L1).toInt(), 4);
    QCOMPARE(onegin.value("rhyme_scheme"_L1).toString(), u"AbAbCCddEffEgg"_s);

    const QJsonArray lines = onegin.value("lines"_L1).toArray();
    QCOMPARE(lines.size(), 14);
    const QJsonObject first = lines.at(0).toObject();
    QCOMPARE(first.value("line"_L1).toInt(), 2);
    QCOMPARE(first.value("text"_L1).toString(), u"«Мой дядя самых честных правил,"_s);
    QCOMPARE(first.value("syllables"_L1).toInt(), 9);
    QCOMPARE(first.value("stress"_L1).toArray(), (QJsonArray{1, 3, 5, 7}));
    QCOMPARE(first.value("pattern"_L1).toString(), u"-/-/-/-/-"_s);
    QCOMPARE(first.value("fits"_L1).toBool(false), true);
    QCOMPARE(first.value("off"_L1).toArray(), QJsonArray());
    QCOMPARE(first.value("rhyme"_L1).toString(), u"A"_s);
    QCOMPARE(first.value("clausula"_L1).toString(), u"f"_s);
    const QJsonObject uncle = first.value("words"_L1).toArray().at(1).toObject();
    QCOMPARE(uncle.value("word"_L1).toString(), u"дядя"_s);
    QCOMPARE(uncle.value("stress"_L1).toInt(-1), 0);
    QCOMPARE(uncle.value("source"_L1).toString(), u"dictionary"_s);
    const QJsonObject second = lines.at(1).toObject();
    QCOMPARE(second.value("rhyme"_L1).toString(), u"b"_s);
    QCOMPARE(second.value("clausula"_L1).toString(), u"m"_s);
    // A word without a vowel has no stress.
    const QJsonArray words = lines.at(6).toObject().value("words"_L1).toArray();
    QCOMPARE(words.at(0).toObject().value("word"_L1).toString(), u"С"_s);
    QVERIFY(words.at(0).toObject().value("stress"_L1).isNull());
}

void TestScanCli::plain()
{
    const Run run = scan({}, stanza.toUtf8());
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    // "I", its summary, the blank line, fourteen lines and their summary.
    QCOMPARE(lines.size(), 1 + 1 + 1 + 14 + 1 + 1);
    QCOMPARE(lines.at(1).left(6), QByteArray("= none"));
    QCOMPARE(lines.at(2), QByteArray());
    QCOMPARE(QString::fromUtf8(lines.at(3)), u"9\t-/-/-/-/-\tA\t\t«Мой дядя самых честных правил,"_s);
    QCOMPARE(lines.at(17), QByteArray("= iamb 4 AbAbCCddEffEgg"));
}

void TestScanCli::files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("valid UTF-8 with a BOM and CRLF") << QByteArray("\xEF\xBB\xBFМороз и солнце\r\n") << true
                                                    << QByteArray();
    QTest::newRow("invalid UTF-8 on the second line")
        << QByteArray("Мороз и солнце\nдень \xD0 чудесный\n") << false << QByteArray("invalid UTF-8 on line 2");
    QTest::newRow("a truncated sequence at the end") << QByteArray("мороз\xD0") << false
                                                     << QByteArray("invalid UTF-8 on line 1");
    QTest::newRow("an overlong encoding") << QByteArray("\xC0\xAF") << false << QByteArray("invalid UTF-8");
    QTest::newRow("a missing file") << QByteArray() << false << QByteArray("cannot read");
    QTest::newRow("a folder") << QByteArray() << false << QByteArray("cannot read");
}

void TestScanCli::files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(QByteArray, message);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QString path = m_dir.filePath(tag);
    if (tag == "a folder"_L1)
        QVERIFY(QDir(m_dir.path()).mkpath(tag));
    else if (tag != "a missing file"_L1)
        path = write(tag, bytes);
    const QString good = write(u"good.txt"_s, "Буря мглою небо кроет\n");

    // The file on its own and between two good ones: the good ones are still scanned.
    const Run alone = scan({u"--json"_s, path});
    const Run among = scan({u"--json"_s, good, path, good});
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
    QCOMPARE(alone.out.isEmpty(), !readable);
    const QList<QByteArray> objects = among.out.split('\n');
    QCOMPARE(objects.size(), (readable ? 3 : 2) + 1);
    QCOMPARE(parse(objects.first()).value("file"_L1).toString(), good);
    QCOMPARE(parse(objects.at(objects.size() - 2)).value("file"_L1).toString(), good);
    if (readable) {
        const QJsonObject middle = parse(objects.at(1));
        QCOMPARE(middle.value("file"_L1).toString(), path);
        const QJsonObject line = middle.value("stanzas"_L1)[0][u"lines"_s][0].toObject();
        QCOMPARE(line.value("text"_L1).toString(), u"Мороз и солнце"_s);
        QCOMPARE(line.value("syllables"_L1).toInt(), 5);
    }
}

void TestScanCli::order()
{
    // More files than cores, of very different lengths: the output keeps the order given.
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files += write(u"order%1.txt"_s.arg(i), stanza.repeated(i % 7 == 0 ? 50 : 1).toUtf8());
    const Run run = scan(QStringList{u"--json"_s} + files);
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> objects = run.out.split('\n');
    QCOMPARE(objects.size(), files.size() + 1);
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(parse(objects.at(i)).value("file"_L1).toString(), files.at(i));

    // The plain form heads each file's report with its name.
    const Run plain = scan({files.at(1), files.at(2)});
    QCOMPARE(plain.exitCode, 0);
    QVERIFY(plain.out.startsWith("== " + files.at(1).toUtf8() + '\n'));
    QVERIFY(plain.out.contains("\n== " + files.at(2).toUtf8() + '\n'));
}

void TestScanCli::badOption()
{
    const Run run = scan({u"--jsn"_s});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(run.errors.at(0).contains("--jsn"));
    QVERIFY(run.out.isEmpty());
}

QTEST_APPLESS_MAIN(TestScanCli)
#include "tst_scan_cli.moc"
