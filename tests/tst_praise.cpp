// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "speech/PraiseList.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The praise list: how "pohvala.txt" becomes phrases, how start-up loads it
// from the working directory whatever lies there, and how praise draws from it.
class TestPraise final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() before each test function and again before each data row, and cleanup()
    // after it, so no case sees another's directory, file or recorded calls.
    void init();
    void cleanup();

    // A slot whose name ends in _data is no test itself: Qt Test calls it first, then runs the
    // slot of the same name once for each row it added.
    void decode_data();
    void decode();
    void startUpLoadsPraiseStore_data();
    void startUpLoadsPraiseStore();
    void startUpNeverWaitsOnTheFile();
    void praisePicksAmongTheFilePhrasesInBothVoices();
    void praiseWithoutFileSpeaksBuiltInPhrase();
    void praiseWithEmptyListSpeaksEmptyText();

private:
    void startForm();
    QStringList praiseStore() const;
    // An absolute path to the file that the form finds by its bare name; the two agree because
    // init() makes m_dir the working directory.
    QString filePath() const { return m_dir->filePath(QLatin1String(PraiseList::fileName)); }
    void writeFile(const QByteArray &bytes) const;

    // Owns the directory on disk: resetting the pointer deletes it with everything a test put
    // there, links and pipes included.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    // Holds the record of engine calls and message boxes. It is made before the form, whose
    // start-up already speaks, and outlives it.
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

namespace {

// The encoding is asked for by name because the QStringConverter::Encoding enumeration has no
// value for it.
QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

QByteArray utf16(const QString &text, QStringConverter::Encoding encoding)
{
    // The mark is what tells the decoder that UTF-16 follows; without this flag the encoder writes
    // bare code units, which the last row of decode_data() shows being read as single bytes.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// Five phrases in one string, joined as startUpLoadsPraiseStore() joins the store's lines before
// comparing. None contains '|', so splitting at it gives the same five back.
const QString builtIn = QStringLiteral("молодец !|прекрасно !|потрясающе !|удивительно !|браво !");

} // namespace

// The previous directory has to be noted before the switch, or cleanup() would have nowhere to
// return to.
void TestPraise::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_seams = std::make_unique<RecordedSeams>();
}

void TestPraise::cleanup()
{
    // The order is the reverse of the set-up: the form goes while the seams it may still call
    // exist, and the process leaves the temporary directory before that directory is removed.
    m_form.reset();
    m_seams.reset();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TestPraise::startForm()
{
    // Constructing the form is the start-up under test: the praise file is read here, so a test
    // has to put it in place beforehand.
    m_form = std::make_unique<TForm1>();
}

QStringList TestPraise::praiseStore() const
{
    // Lines are taken one by one by count, not split out of a single text, so an empty last phrase
    // remains an entry of its own.
    QStringList lines;
    for (int i = 0; i < m_form->Memo2->lineCount(); ++i)
        lines << m_form->Memo2->line(i);
    return lines;
}

// A failed check in here returns from this helper only; the calling test runs on, though Qt Test
// has already marked it as failed. The file is closed, and its data flushed, when the local QFile
// is destroyed.
void TestPraise::writeFile(const QByteArray &bytes) const
{
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestPraise::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("phrases");

    const QString bravo = QStringLiteral("браво !");
    const QString molodets = QStringLiteral("молодец !");

    // No bytes give no phrases, while a break alone gives one empty phrase: a break ends a line,
    // it does not separate two.
    QTest::newRow("empty file: no phrases") << QByteArray() << QStringList();
    QTest::newRow("one phrase without a break") << QByteArray("a") << QStringList{"a"};
    QTest::newRow("CR LF ends a line") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("lone LF ends a line") << QByteArray("a\nb") << QStringList{"a", "b"};
    QTest::newRow("breaks of every kind mixed") << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("final break adds no phrase") << QByteArray("a\n") << QStringList{"a"};
    QTest::newRow("a break alone is one empty phrase") << QByteArray("\r\n") << QStringList{""};
    // Four breaks end four lines, "a", "", "b" and "", so nothing is trimmed at the end of the
    // list.
    QTest::newRow("empty lines are phrases") << QByteArray("a\r\n\r\nb\r\n\r\n") << QStringList{"a", "", "b", ""};
    // The first CR is followed by another CR, so it ends "a" alone; the second pairs with the LF
    // and ends an empty line. Three phrases result, not two or four.
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("spaces kept as they stand") << QByteArray("  a b  \n") << QStringList{"  a b  "};

    QTest::newRow("windows-1251 phrases")
        << cp1251(molodets + "\r\n" + bravo + "\r\n") << QStringList{molodets, bravo};
    const QString alphabet = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    QTest::newRow("windows-1251: every Russian letter") << cp1251(alphabet) << QStringList{alphabet};
    // The length is passed because a QByteArray made from a bare literal would stop at the NUL
    // itself and the decoder would not be tested. Here it is 8: two letters, NUL, two letters, CR,
    // LF and x.
    QTest::newRow("windows-1251 text ends at its first NUL byte")
        << QByteArray("\xEC\xEE\0\xEB\xEE\r\nx", 8) << QStringList{QStringLiteral("мо")};
    QTest::newRow("NUL in a later line drops the rest")
        << QByteArray("a\r\nb\0c\r\nd", 9) << QStringList{"a", "b"};
    QTest::newRow("NUL first: no phrases") << QByteArray("\0abc", 4) << QStringList();
    QTest::newRow("a single NUL byte: no phrases") << QByteArray("\0", 1) << QStringList();
    // 0x80 cannot begin a UTF-8 sequence, so the whole input falls to windows-1251, where the last
    // three bytes are Ђ, Ѓ and я. Control characters stay in the phrase.
    QTest::newRow("binary bytes read as windows-1251")
        << QByteArray("\x01\x7F\x80\x81\xFF") << QStringList{QStringLiteral("\x01\x7F") + QStringLiteral("ЂЃя")};

    QTest::newRow("valid UTF-8 read as UTF-8")
        << (molodets + "\n" + bravo).toUtf8() << QStringList{molodets, bravo};
    QTest::newRow("UTF-8 byte-order mark dropped")
        << QByteArray("\xEF\xBB\xBF") + bravo.toUtf8() << QStringList{bravo};
    // The letters after the mark are not valid UTF-8, so the mark does not decide the encoding:
    // its bytes EF BB BF become the windows-1251 characters п, » and ї.
    QTest::newRow("byte-order mark before windows-1251 text stays in the first phrase")
        << QByteArray("\xEF\xBB\xBF") + cp1251(bravo) << QStringList{QStringLiteral("п»ї") + bravo};
    // 0xD0 opens a two-byte UTF-8 sequence whose second byte is absent; in windows-1251 it is a
    // letter by itself.
    QTest::newRow("UTF-8 sequence cut off at the end is windows-1251")
        << QByteArray("\xD0") << QStringList{QStringLiteral("Р")};
    QTest::newRow("UTF-8 paragraph separator ends a line")
        << QStringLiteral("a\u2029b").toUtf8() << QStringList{"a", "b"};

    QTest::newRow("UTF-16 little-endian with byte-order mark")
        << utf16(molodets + "\r\n" + bravo + "\r\n", QStringConverter::Utf16LE) << QStringList{molodets, bravo};
    QTest::newRow("UTF-16 big-endian with byte-order mark")
        << utf16(molodets + "\n\n" + bravo, QStringConverter::Utf16BE) << QStringList{molodets, "", bravo};
    // The end has to be sought among characters, not bytes: in little-endian order "a" is 61 00,
    // so a byte search would stop within the first letter.
    QTest::newRow("UTF-16 ends at its first NUL character")
        << utf16(QStringLiteral("a\r\nb") + QChar(0) + QStringLiteral("c"), QStringConverter::Utf16LE)
        << QStringList{"a", "b"};
    // The bytes 61 00 62 00 carry no mark, so they count as single-byte text, and the zero after
    // "a" ends it.
    QTest::newRow("UTF-16 without byte-order mark stops at its first NUL byte")
        << QByteArray("a\0b\0", 4) << QStringList{"a"};
}

void TestPraise::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, phrases);
    QCOMPARE(PraiseList::decode(bytes), phrases);
}

void TestPraise::startUpLoadsPraiseStore_data()
{
    // A key into the if-chain of startUpLoadsPraiseStore(). A key that matches no branch there
    // writes nothing, which is how "none" works, so a misspelt key would quietly test the missing
    // file instead.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected"); // the praise store's lines, joined by '|'

    QTest::newRow("no file: built-in phrases") << "none" << builtIn;
    // An empty file is a valid list with nothing in it and does not bring back the built-in
    // phrases; only a missing or refused one does.
    QTest::newRow("empty file: empty list") << "empty" << "";
    QTest::newRow("three phrases ending in a break") << "three" << "раз|два|три";
    QTest::newRow("empty lines reach the store, the last one too") << "empty lines" << "a||b|";
    QTest::newRow("UTF-16 file") << "utf-16" << "раз|два";
    QTest::newRow("robustness: file is a directory") << "directory" << builtIn;
    QTest::newRow("robustness: symbolic link to a pipe nobody writes to") << "fifo" << builtIn;
    QTest::newRow("robustness: symbolic link to /dev/zero") << "dev zero" << builtIn;
    QTest::newRow("robustness: dangling symbolic link") << "dangling" << builtIn;
    QTest::newRow("robustness: symbolic link to a praise file") << "link" << "раз|два|три";
    QTest::newRow("robustness: unreadable file") << "unreadable" << builtIn;
    QTest::newRow("robustness: 100 MB file") << "100 MB" << builtIn;
    // This value, "10000 phrases" and "decoded" are markers that select a comparison of their own,
    // not text expected in the store.
    QTest::newRow("robustness: file of the largest size loaded") << "at size limit" << "8192 phrases";
    QTest::newRow("robustness: one byte over the size limit") << "over size limit" << builtIn;
    QTest::newRow("robustness: as many phrases as are loaded") << "at phrase limit" << "10000 phrases";
    QTest::newRow("robustness: one phrase too many") << "over phrase limit" << builtIn;
    QTest::newRow("robustness: every byte value") << "every byte" << "decoded";
}

void TestPraise::startUpLoadsPraiseStore()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);

    const QByteArray three = cp1251(QStringLiteral("раз\r\nдва\r\nтри\r\n"));
    QByteArray everyByte;
    // Starts at 1 because a zero byte would end the text at once. The run includes LF and CR, so
    // it decodes to several phrases.
    for (int b = 1; b < 256; ++b)
        everyByte.append(char(b));
    // 128 bytes with the break. 8192 such lines make 1048576 bytes, which reaches the size limit
    // with fewer phrases than the phrase limit allows.
    const QByteArray lineOf128 = QByteArray(127, 'a') + '\n';

    if (setup == "empty") {
        writeFile({});
    } else if (setup == "three") {
        writeFile(three);
    } else if (setup == "empty lines") {
        writeFile("a\n\nb\n\n");
    } else if (setup == "utf-16") {
        writeFile(utf16(QStringLiteral("раз\r\nдва\r\n"), QStringConverter::Utf16LE));
    } else if (setup == "directory") {
        QVERIFY(QDir(m_dir->path()).mkdir(QLatin1String(PraiseList::fileName)));
    } else if (setup == "fifo") {
        const QString fifo = m_dir->filePath(QStringLiteral("pipe"));
        // The pipe gets another name and the praise file's name is a link to it, so looking at the
        // link alone would not reveal what lies behind.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, filePath()));
    } else if (setup == "dev zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), filePath()));
    } else if (setup == "dangling") {
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone.txt")), filePath()));
    } else if (setup == "link") {
        const QString target = m_dir->filePath(QStringLiteral("elsewhere.txt"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(three);
        file.close();
        QVERIFY(QFile::link(target, filePath()));
    } else if (setup == "unreadable") {
        // Permission bits do not stop root from reading, so under root the row is skipped, not
        // failed.
        if (::geteuid() == 0)
            QSKIP("root reads a file whatever its permissions");
        writeFile(three);
        QVERIFY(QFile::setPermissions(filePath(), QFileDevice::WriteOwner));
    } else if (setup == "100 MB") {
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file by resize() gives it the full length without the test having to write
        // 100 MB.
        QVERIFY(file.resize(100 * 1024 * 1024));
    } else if (setup == "at size limit" || setup == "over size limit") {
        QByteArray bytes = lineOf128.repeated(int(PraiseList::maxFileBytes / lineOf128.size()));
        // Holds only if the limit is a multiple of 128, and so proves that the row sits exactly on
        // it. If the limit changes, the 8192 below has to follow.
        QCOMPARE(bytes.size(), PraiseList::maxFileBytes);
        if (setup == "over size limit")
            bytes.append('a');
        writeFile(bytes);
    } else if (setup == "at phrase limit") {
        // Two bytes a phrase, 20000 bytes for 10000 phrases, stay far below the size limit, so
        // only the count is under test.
        writeFile(QByteArray("a\n").repeated(PraiseList::maxPhrases));
    } else if (setup == "over phrase limit") {
        writeFile(QByteArray("a\n").repeated(PraiseList::maxPhrases + 1));
    } else if (setup == "every byte") {
        writeFile(everyByte);
    }

    startForm();
    const QStringList store = praiseStore();
    if (expected == "8192 phrases") {
        QCOMPARE(store.size(), 8192);
        QCOMPARE(store.first(), QString(127, QLatin1Char('a')));
    } else if (expected == "10000 phrases") {
        QCOMPARE(store.size(), PraiseList::maxPhrases);
        QCOMPARE(store.last(), QStringLiteral("a"));
    } else if (expected == "decoded") {
        QCOMPARE(store, PraiseList::decode(everyByte));
        // Two empty lists would also compare equal; this rules that out.
        QVERIFY(store.size() > 1);
    } else {
        QCOMPARE(store.join(QLatin1Char('|')), expected);
    }
    // Loading is silent, whatever the outcome; only the greeting was spoken.
    QVERIFY(m_seams->boxes().empty());
    QCOMPARE(m_seams->calls().size(), size_t(1));
}

void TestPraise::startUpNeverWaitsOnTheFile()
{
    // A writer that holds the pipe open without writing: reading it would block.
    const QString fifo = m_dir->filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QFile::link(fifo, filePath()));
    // The destructor closes the pipe on every way out, including the early return of a failed
    // check. Opening for both reading and writing matters: a write-only, non-blocking open of a
    // pipe without a reader fails.
    struct Writer
    {
        int fd;
        ~Writer() { ::close(fd); }
    } writer{::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK)};
    QVERIFY(writer.fd >= 0);

    startForm();
    QCOMPARE(praiseStore().join(QLatin1Char('|')), builtIn);
}

void TestPraise::praisePicksAmongTheFilePhrasesInBothVoices()
{
    writeFile(cp1251(QStringLiteral("раз\r\nдва\r\nтри\r\n")));
    startForm();
    // Drops the greeting, so that index 0 is the first call made by a click.
    m_seams->calls().clear();

    const std::set<QString> phrases{QStringLiteral("раз"), QStringLiteral("два"), QStringLiteral("три")};
    std::set<QString> spoken;
    std::set<int> voices;
    // Enough draws to make a miss negligible: with three equally likely phrases, a given one stays
    // unheard with probability (2/3)^300, about 10^-53.
    const int clicks = 300;
    for (int i = 0; i < clicks; ++i)
        m_form->N10->trigger();

    const std::vector<EngineCall> &calls = m_seams->calls();
    QCOMPARE(calls.size(), size_t(2 * clicks));
    // Each click records two calls, the voice selection and then the speech, so the even places
    // hold voice numbers and the odd ones phrases.
    for (size_t i = 0; i < calls.size(); i += 2) {
        QCOMPARE(calls[i].method, QStringLiteral("Select"));
        QCOMPARE(calls[i + 1].method, QStringLiteral("Speak"));
        voices.insert(calls[i].argument.toInt());
        spoken.insert(calls[i + 1].argument.toString());
    }
    // Comparing whole sets checks both ways: each expected value turned up, and nothing else did.
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(voices, (std::set<int>{1, 2}));
    QCOMPARE(spoken, phrases);
}

void TestPraise::praiseWithoutFileSpeaksBuiltInPhrase()
{
    // Guards the premise: a file left in the directory would make this a different test.
    QVERIFY(!QFile::exists(filePath()));
    startForm();
    m_seams->calls().clear();
    m_form->N10->trigger();
    QCOMPARE(m_seams->calls().size(), size_t(2));
    QVERIFY(builtIn.split(QLatin1Char('|')).contains(m_seams->calls()[1].argument.toString()));
}

void TestPraise::praiseWithEmptyListSpeaksEmptyText()
{
    writeFile({});
    startForm();
    m_seams->calls().clear();
    m_form->N10->trigger();
    m_form->N81->trigger();
    const std::vector<EngineCall> &calls = m_seams->calls();
    // The first trigger accounts for calls 0 and 1 and the second for the other four, so the empty
    // phrases are spoken at 1 and 5. An empty list still leads to a Speak call, with empty text
    // and no message box.
    QCOMPARE(calls.size(), size_t(6));
    QCOMPARE(calls[1], (EngineCall{QStringLiteral("Speak"), QString()}));
    QCOMPARE(calls[5], (EngineCall{QStringLiteral("Speak"), QString()}));
    QVERIFY(m_seams->boxes().empty());
}

// Creates the application object that the form and its actions need before any test runs.
QTEST_MAIN(TestPraise)
#include "tst_praise.moc"
