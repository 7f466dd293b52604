// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/stress/StressDictionary.h"
#include "scansion/stress/StressTableFormat.h"
#include "scansion/stress/Words.h"

#include <QFile>
#include <QThread>
#include <QTest>

#include <cstring>
#include <memory>

using namespace scansion;
namespace table = scansion::table;

namespace {

// A word as the tests read it: its key, each candidate as vowel and source
// letter (p poet, y yo, m monosyllable, d dictionary, r rule), and * for a
// word taken as unstressed: "замок 0d 1r", "и 0m*".
QString describe(const Word &word)
{
    QString out = word.key;
    // Candidates are written in the order the analysis gives them, so comparing these strings
    // checks the ranking as well as the vowels: "0d 1r" and "1r 0d" differ.
    for (const StressCandidate &candidate : word.candidates)
        out += u' ' + QString::number(candidate.vowel) + QLatin1Char(sourceName(candidate.source)[0]);
    // The star belongs to the word and not to a candidate, so it comes once, after the last of
    // them: "нибудь 0d 1d*".
    if (word.functionWord)
        out += u'*';
    return out;
}

QString describe(const LineWords &line)
{
    QStringList words;
    for (const Word &word : line.words)
        words << describe(word);
    return words.join(QStringLiteral(" | "));
}

// Reads the table from the program's Qt resources. A failed open gives an empty array, which
// callers must rule out before they index into it.
QByteArray shippedTable()
{
    QFile file(QStringLiteral(":/ladomer/stress.table"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Reads four bytes, lowest first: 39 30 00 00 gives 0x3039, or 12345. The cast to quint8 comes
// first because a plain char may be signed, and a byte such as 0xf0 would then spread ones over
// the higher bits.
quint32 get32(const QByteArray &data, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= quint32(quint8(data[at + i])) << (8 * i);
    return value;
}

// The inverse of get32, overwriting four bytes in place; the caller keeps at + 3 inside the array.
// Writing detaches an implicitly shared QByteArray, so the copy it was made from stays unchanged.
void put32(QByteArray &data, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char((value >> (8 * i)) & 0xff);
}

// The checksum made good again after a change, as the converter writes it.
void reseal(QByteArray &data)
{
    // The sum covers what follows the header, so storing it inside the header does not alter what
    // was summed. The data must be at least a header long, or the unsigned subtraction below wraps
    // round.
    const auto *body = reinterpret_cast<const unsigned char *>(data.constData()) + table::headerSize;
    const quint64 hash = table::checksum(body, size_t(data.size()) - table::headerSize);
    for (int i = 0; i < 8; ++i)
        data[qsizetype(table::checksumOffset) + i] = char((hash >> (8 * i)) & 0xff);
}

// Where a section's fields and data stand in the table.
qsizetype sectionField(int section, int field)
{
    return qsizetype(table::sectionsOffset + table::sectionHeaderSize * size_t(section)) + 4 * field;
}

qsizetype sectionData(const QByteArray &data, int section)
{
    qsizetype at = qsizetype(table::headerSize);
    // Sections lie one after another behind the header, each with its block offsets before its
    // data. The wanted section adds its offsets only, those before it their data too: with 10
    // offsets and 200 data bytes in section 0 and 3 offsets in section 1, the data of section 1
    // starts at headerSize + 40 + 200 + 12.
    for (int i = 0; i <= section; ++i) {
        at += 4 * qsizetype(get32(data, sectionField(i, 1)));
        if (i < section)
            at += qsizetype(get32(data, sectionField(i, 2)));
    }
    return at;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data fills the rows for the slot of the same name, which then runs once per row;
// initTestCase runs before the others.
class TestStress final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void split_data();
    void split();
    void stress_data();
    void stress();
    void damagedTable_data();
    void damagedTable();
    void missingTable();
    void badInput_data();
    void badInput();
    void concurrentUse();
};

void TestStress::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, so a table that did not load is
    // reported once, with its own message. The size is checked against a floor, which leaves room
    // for the dictionary to grow.
    QVERIFY2(StressDictionary::shared().isValid(), qPrintable(stressDictionaryError()));
    QVERIFY(StressDictionary::shared().size() > 150000);
}

// Words, their letters and vowels in the line as given: "key@start+length:vowel,vowel".
void TestStress::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("syllables");

    // The opening quote takes position 0, so the first word starts at 1. Syllables are the vowels
    // of the line: 1 + 2 + 2 + 2 + 2 = 9.
    QTest::newRow("punctuation and capitals")
        << QStringLiteral("«Мой дядя, самых честных правил…»")
        << QStringLiteral("мой@1+3:2 дядя@5+4:6,8 самых@11+5:12,14 честных@17+7:18,22 правил@25+6:27,29")
        << 9;
    QTest::newRow("accent marks belong to the letter before")
        << QStringLiteral("доро\u0301га ра\u0300зночинство")
        << QStringLiteral("дорога@0+7:1,3,6 разночинство@8+13:9,13,15,20") << 7;
    // The key is composed but start, length and vowels still count the characters as given: "мои"
    // with its breve is 4 long though its key has 3 letters, and ёлка therefore starts at 5, after
    // the space.
    QTest::newRow("NFD: й and ё are composed, positions stay in the line")
        << QStringLiteral("мои\u0306 е\u0308лка")
        << QStringLiteral("мой@0+4:1 ёлка@5+5:5,9") << 3;
    QTest::newRow("precomposed ѐ and ѝ are е and и under a grave")
        << QStringLiteral("нѐизменной ѝ")
        << QStringLiteral("неизменной@0+10:1,2,5,8 и@11+1:11") << 5;
    QTest::newRow("hyphenated compound splits into parts")
        << QStringLiteral("кто-нибудь по\u2011русски")
        << QStringLiteral("кто@0+3:2 нибудь@4+6:5,7 по@11+2:12 русски@14+6:15,19") << 6;
    QTest::newRow("a dash between words is no hyphen")
        << QStringLiteral("Я — ты - он") << QStringLiteral("я@0+1:0 ты@4+2:5 он@9+2:9") << 3;
    // A word needs no vowel: й is listed with an empty vowel list and adds nothing to the syllable
    // count.
    QTest::newRow("Latin and digits are no words")
        << QStringLiteral("Vous 5-й dandy лес") << QStringLiteral("й@7+1: лес@15+3:16") << 1;
    // Positions count UTF-16 units. The two marks and a space take 0 to 2, the emoji is a
    // surrogate pair at 3 and 4, then come a space and a mark, which puts о at 7.
    QTest::newRow("lone marks and emoji split nothing into words")
        << QStringLiteral("\u0301\u0300 😀 \u0301о")
        << QStringLiteral("о@7+1:7") << 1;
}

void TestStress::split()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QFETCH(int, syllables);

    const LineWords words = splitLine(line);
    QStringList shown;
    for (const Word &word : words.words) {
        QStringList vowels;
        // These are offsets into the line, unlike a candidate's vowel, which is an index among the
        // vowels of its own word.
        for (const int position : word.vowelPositions)
            vowels << QString::number(position);
        shown << QStringLiteral("%1@%2+%3:%4").arg(word.key).arg(word.start).arg(word.length)
                     .arg(vowels.join(u','));
        // Splitting alone sets no stress; candidates come from analyseLine.
        QVERIFY(word.candidates.empty());
    }
    QCOMPARE(shown.join(u' '), expected);
    QCOMPARE(words.syllables, syllables);
    // A word's firstSyllable is the number of syllables in the words before it. For "Мой дядя
    // самых" that gives 0, 1 and 3; a word without vowels shares its number with the next word.
    int first = 0;
    for (const Word &word : words.words) {
        QCOMPARE(word.firstSyllable, first);
        first += word.syllables();
    }
}

void TestStress::stress_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // Vowels are numbered from 0 within the word: молоко 2d is its third vowel, which is the
    // letter at index 5.
    QTest::newRow("dictionary words")
        << QStringLiteral("Молоко дорога лиловый")
        << QStringLiteral("молоко 2d | дорога 1d 2d | лиловый 1d");
    QTest::newRow("ё is stressed, capital or decomposed")
        << QStringLiteral("Ёлка ещё зелёный зеле\u0308ный")
        << QStringLiteral("ёлка 0y | ещё 1y | зелёный 1y | зелёный 1y");
    QTest::newRow("homographs keep both stresses")
        << QStringLiteral("замок дорого берег")
        << QStringLiteral("замок 0d 1d | дорого 0d 1d | берег 0d 1d");
    QTest::newRow("case homographs: the other case read from the plural's forms")
        << QStringLiteral("бока души") << QStringLiteral("бока 0d 1d | души 1d 0d");
    // A word without vowels such as "в" gets neither a candidate nor the star, while дом shows
    // that one syllable alone does not make a function word.
    QTest::newRow("one syllable: function words marked")
        << QStringLiteral("И в дом не на лес")
        << QStringLiteral("и 0m* | в | дом 0m | не 0m* | на 0m* | лес 0m");
    QTest::newRow("hyphenated: the compound's stress goes to its part")
        << QStringLiteral("кто-нибудь по-русски")
        << QStringLiteral("кто 0d | нибудь 0d 1d* | по 0m* | русски 0d");
    // The acute adds a reading in front and does not remove the dictionary's: молоко marked on its
    // first vowel still keeps 2d behind 0p. The grave on замок leaves the same two readings as the
    // unmarked word.
    QTest::newRow("the poet's acute comes before the dictionary; a grave sets no stress")
        << QStringLiteral("мо\u0301локо за\u0300мок нѐдосту\u0301пно")
        << QStringLiteral("молоко 0p 2d | замок 0d 1d | недоступно 2p");
    QTest::newRow("the poet's mark before ё")
        << QStringLiteral("ёлка\u0301") << QStringLiteral("ёлка 1p 0y");
    QTest::newRow("a word only espeak-ng knows")
        << QStringLiteral("пенопластовый") << QStringLiteral("пенопластовый 2r");
    QTest::newRow("older spelling of a dictionary word")
        << QStringLiteral("вдохновенья рукою смеяся") << QStringLiteral("вдохновенья 2d | рукою 1d | смеяся 1d");
    QTest::newRow("reflexive form read without its -ся, or as the dictionary's -сь for an older -ся")
        << QStringLiteral("пугается поклялися") << QStringLiteral("пугается 1d | поклялися 2d 1r");
    QTest::newRow("doublets of the orthoepic norm and older stresses: both readings")
        << QStringLiteral("творог стлалась прожил кровоточит окон")
        << QStringLiteral("творог 0d 1d | стлалась 0d 1d | прожил 1d 0d | кровоточит 3d 2d | окон 0d 1d");
    QTest::newRow("a clitic of two syllables: its first vowel")
        << QStringLiteral("перед чтобы") << QStringLiteral("перед 0d 1r | чтобы 0d");
    // The last word here is the contrast that must gain no second reading. The rows below on short
    // forms and on prefixed past forms end the same way, with красивы and прогнали, and so does
    // домом among the paradigm homographs. Widening a rule too far shows up in these words first.
    QTest::newRow("a prefixed past participle stressed on its prefix takes its root too")
        << QStringLiteral("замкнутый замкнутая взятый")
        << QStringLiteral("замкнутый 0d 1d | замкнутая 0d 1d | взятый 0d");
    QTest::newRow("a longer short form whose feminine takes the ending: the ending and the stem's stress")
        << QStringLiteral("высоки глубоки красивы")
        << QStringLiteral("высоки 2d 1d | глубоки 2d 1d | красивы 1d");
    QTest::newRow("a past stressed on the prefix and, in the feminine, on the ending: prefix and root")
        << QStringLiteral("приняли начали прогнали")
        << QStringLiteral("приняли 0d 1d | начали 0d 1d | прогнали 1d");
    QTest::newRow("homographs of paradigms stressed on the ending: -ом, the present's -у")
        << QStringLiteral("сыром приму реву домом")
        << QStringLiteral("сыром 0d 1d | приму 0d 1r | реву 0d 1r | домом 0d");
    QTest::newRow("a form of two words: each word's own stress (узна́ешь of узнать, узнаёшь of узнавать)")
        << QStringLiteral("узнаешь стоите щеку")
        << QStringLiteral("узнаешь 1d 2r | стоите 1d 0r | щеку 0d 1r");
    QTest::newRow("a participle in -ённый without its ё: the vowel before the suffix too")
        << QStringLiteral("сраженный включен заваленного")
        << QStringLiteral("сраженный 1d 0r | включен 1d 0r | заваленного 1d");
    QTest::newRow("short form read as its full form")
        << QStringLiteral("лучезарны беспечен избалован")
        << QStringLiteral("лучезарны 2d | беспечен 1d | избалован 2d 1d");
    // The letter r covers readings taken from related forms as well as guesses, so only their
    // order shows which source came first.
    QTest::newRow("a form only hunspell-ru knows: its word's forms' reading before the guesses")
        << QStringLiteral("ведомственное сыночке ампулам")
        << QStringLiteral("ведомственное 0r 1r 2r | сыночке 1r 0r | ампулам 0r 1r");
    // This row and the next hold the two orders of the same pair of sources: here the ending's
    // vowel 4 precedes espeak-ng's 3, while in макарака espeak-ng's 1 precedes the ending's 2.
    QTest::newRow("unknown word: the dictionary's ending before espeak-ng")
        << QStringLiteral("гусежуравлиный") << QStringLiteral("гусежуравлиный 4r 3r");
    QTest::newRow("unknown word: espeak-ng first where it reads that ending better")
        << QStringLiteral("макарака") << QStringLiteral("макарака 1r 2r");
    QTest::newRow("NFD accent on a decomposed й word")
        << QStringLiteral("мои\u0306 доро\u0301\u0433и") << QStringLiteral("мой 0m | дороги 1p 0d");
}

void TestStress::stress()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(describe(analyseLine(line)), expected);
}

// A table that fails its checks is refused whole, with a message, and answers
// no lookup; the check covers the structure too, not only the checksum.
void TestStress::damagedTable_data()
{
    QTest::addColumn<QByteArray>("data");

    const QByteArray table = shippedTable();
    // Leaves the function on an empty table, before the rows below index from its end and read
    // section fields out of it.
    QVERIFY(!table.isEmpty());

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a table") << QByteArray("(\"абажур\" n (3))\n");
    QTest::newRow("cut short") << table.left(table.size() / 2);
    // Each damaged row starts from its own copy of the good table, so a refusal can be traced to
    // one change.
    QByteArray flipped = table;
    // XOR changes the byte whatever its value was. This row is not resealed, so the checksum no
    // longer matches, while the rows after it carry a matching one and must be refused for their
    // structure.
    flipped[flipped.size() - 100] = char(flipped[flipped.size() - 100] ^ 0x20);
    QTest::newRow("a byte changed") << flipped;
    QByteArray entries = table;
    put32(entries, sectionField(0, 0), 12345);
    reseal(entries);
    QTest::newRow("wrong entry count, resealed") << entries;
    QByteArray offset = table;
    // The block offsets of section 0 follow the header directly, so 4 bytes on is its second
    // offset. The value lies near the top of the 32-bit range, where adding a small length in 32
    // bits would wrap to a low number.
    put32(offset, qsizetype(table::headerSize) + 4, 0xfffffff0u);
    reseal(offset);
    QTest::newRow("block offset out of range, resealed") << offset;
    QByteArray letter = table;
    letter[sectionData(table, 0) + 2] = char(0xee);
    reseal(letter);
    QTest::newRow("a letter outside the alphabet, resealed") << letter;
    // The first ending's one value, past its two length bytes, letters and count.
    QByteArray ending = table;
    const qsizetype firstEnding = sectionData(table, 1);
    // The second length byte gives the number of letters: with 3 letters the value stands at 2 + 3
    // + 1 = 6 from the start of the ending. The flag is written alone, with no vowel beside it.
    ending[firstEnding + 2 + quint8(table[firstEnding + 1]) + 1] = char(table::ruleFlag);
    reseal(ending);
    QTest::newRow("an ending stressed on no vowel, resealed") << ending;
}

void TestStress::damagedTable()
{
    QFETCH(QByteArray, data);
    const StressDictionary dictionary = StressDictionary::fromData(data);
    QVERIFY(!dictionary.isValid());
    QVERIFY(dictionary.error().contains(QStringLiteral("повреждён")));
    std::vector<TableStress> stresses;
    // The word is one the shipped table answers, as the stress rows show, so the failed lookup is
    // due to the refused table.
    QVERIFY(!dictionary.lookup(u"молоко", stresses));
    QVERIFY(stresses.empty());
}

void TestStress::missingTable()
{
    const QString path = QStringLiteral("/nonexistent/stress.table");
    const StressDictionary dictionary = StressDictionary::fromFile(path);
    QVERIFY(!dictionary.isValid());
    QVERIFY(dictionary.error().contains(path));
    QVERIFY(dictionary.error().contains(QStringLiteral("не найден")));

    // The untouched bytes must load through the same fromData that refuses the damaged rows;
    // otherwise those rows could pass for a reason other than their damage.
    const StressDictionary good = StressDictionary::fromData(shippedTable());
    QVERIFY2(good.isValid(), qPrintable(good.error()));
    QCOMPARE(good.size(), StressDictionary::shared().size());
}

// Whatever the line, the call returns, and every candidate names a vowel of its word.
void TestStress::badInput_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("syllables");

    QTest::newRow("Latin") << QStringLiteral("The quick brown fox") << 0;
    QTest::newRow("digits") << QStringLiteral("1234567890 3,14") << 0;
    // The halves are added as single QChars because they form no valid character; one sits inside
    // a run of letters and one at the end of the line, and the two vowels still count.
    QTest::newRow("emoji and surrogate halves")
        << (QStringLiteral("😀 а") + QChar(0xd800) + QStringLiteral("я ") + QChar(0xdc00)) << 2;
    QTest::newRow("lone combining marks") << QString(1000, QChar(0x0301)) << 0;
    QTest::newRow("a letter under a thousand marks")
        << (QStringLiteral("а") + QString(1000, QChar(0x0301))) << 1;
    QTest::newRow("consonants only") << QStringLiteral("вскрзд бррр") << 0;
    QTest::newRow("word of 500 letters") << QStringLiteral("ма").repeated(250) << 250;
    QTest::newRow("hyphens without end") << QStringLiteral("то-").repeated(20000) << 20000;
    // The verse with its comma and space is 31 characters, so 32768 copies make 1015808 UTF-16
    // units and 9 * 32768 = 294912 syllables.
    QTest::newRow("1 MB line of verse")
        << QStringLiteral("Мой дядя самых честных правил, ").repeated(1 << 15) << 9 * (1 << 15);
}

void TestStress::badInput()
{
    QFETCH(QString, line);
    QFETCH(int, syllables);

    const LineWords words = analyseLine(line);
    QCOMPARE(words.syllables, syllables);
    for (const Word &word : words.words) {
        if (word.syllables() == 0)
            QVERIFY(word.candidates.empty());
        for (const StressCandidate &candidate : word.candidates) {
            QVERIFY(candidate.vowel >= 0 && candidate.vowel < word.syllables());
            QVERIFY(candidate.source != StressSource::None);
        }
        // The range refers to the line as passed in, so callers can use it to cut or mark the
        // original text.
        QVERIFY(word.start >= 0 && word.start + word.length <= line.size());
    }
}

// Threads that scan at once, the words espeak-ng reads among them, get what
// one thread alone gets afterwards.
void TestStress::concurrentUse()
{
    const QStringList lines = {
        QStringLiteral("Клиножуравлиный перепархивал над многоцветьем"),
        QStringLiteral("Зазеркальствуя, снежновласые полуночницы"),
        QStringLiteral("Гиперпространственно-временные завихрения"),
        QStringLiteral("Мой дядя самых честных правил, ёлка, кто-нибудь"),
    };
    constexpr int threadCount = 8;
    // Sized before the threads start and not resized afterwards: each thread writes only its own
    // element, so no lock is needed and the references stay valid.
    std::vector<QStringList> results(threadCount);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. The lines and results are captured by reference and must outlive the threads.
        threads.emplace_back(QThread::create([&lines, &results, t] {
            for (int round = 0; round < 50; ++round) {
                QStringList shown;
                for (const QString &line : lines)
                    shown << describe(analyseLine(line));
                results[size_t(t)] = shown;
            }
        }));
        threads.back()->start();
    }
    // The results are read only after a successful wait, which also makes the threads' writes
    // visible here. The limit of 60 seconds applies to each wait separately.
    for (const auto &thread : threads)
        QVERIFY(thread->wait(60000));
    // The single-threaded run comes last; done first, it would put these words through the
    // analysis before the threads could meet them together.
    QStringList serial;
    for (const QString &line : lines)
        serial << describe(analyseLine(line));
    for (const QStringList &result : results)
        QCOMPARE(result, serial);
}

// Starts the tests with a QCoreApplication and no GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStress)
#include "tst_stress.moc"
