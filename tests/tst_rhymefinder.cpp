// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/finder/RhymeFinder.h"
#include "scansion/finder/Synonyms.h"
#include "scansion/finder/WordChoices.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace scansion;

// The rhyme finder on the table the program ships, the synonyms of mythes-ru,
// and ladomer-scan --rhymes as a poet runs it.
class TestRhymeFinder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the others, and a failure here keeps them from running,
    // so a table that cannot be loaded is reported once instead of by each test.
    void initTestCase();

    // Qt Test pairs a slot with the one of the same name ending in _data: the data slot fills the
    // rows first, then the test body runs once for each row. Renaming one without the other breaks
    // the pair.
    void commonWordsGetRealWords_data();
    void commonWordsGetRealWords();
    void firstRhymesAPoetAccepts_data();
    void firstRhymesAPoetAccepts();
    void approximateRhymesAmongTheInexact_data();
    void approximateRhymesAmongTheInexact();
    void neverTheWordOrItsForms_data();
    void neverTheWordOrItsForms();
    void stressDecidesTheRhymes();
    void yoIsRestored();
    void properNamesOnlyWhenAsked();
    void syllablesLeftComeFirst();
    void damagedTableIsAnError();

    void synonymsWithoutAntonyms();
    void synonymsInTheWordsForm_data();
    void synonymsInTheWordsForm();
    void synonymsThatKeepTheMetreFirst();
    void formsThatMendALine();

    void cliPlain();
    void cliStandardInputAndLimit();
    void cliJson();
    void cliErrors_data();
    void cliErrors();

private:
    // The same shared instance that rhymesFor() asks, so direct calls and calls through the helper
    // are answered from one table.
    const RhymeFinder &finder() { return RhymeFinder::shared(); }
};

namespace {

// Drops the degree and the other details but keeps the finder's order, which the tests of the
// first few rhymes depend on.
QStringList wordsOf(const std::vector<FoundRhyme> &rhymes)
{
    QStringList words;
    for (const FoundRhyme &rhyme : rhymes)
        words += rhyme.word;
    return words;
}

// Sets only the word and the limit. Everything else in the query keeps its default, so names stay
// out and the stress is the finder's to decide unless the word carries a mark.
QStringList rhymesFor(const QString &word, int limit = 50)
{
    RhymeQuery query;
    query.word = word;
    query.limit = limit;
    return wordsOf(RhymeFinder::shared().find(query));
}

// What one run of the command-line program left behind. The exit code stays -1 if the program did
// not start, did not end in time or crashed, so a comparison with 0 or 1 fails in those cases.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program to its end and collects both output streams. Input is written even when empty,
// and the wait is at most a minute. On an early return the QProcess destructor kills a program
// that is still running.
Run scan(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    // The macro must expand to a string literal, since QStringLiteral accepts nothing else; the
    // build supplies the path.
    process.start(QStringLiteral(LADOMER_SCAN_BINARY), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Closing the channel gives the program its end of input. Without it, a run that reads words
    // from standard input would wait for more until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The words of «Евгений Онегин», in lower case.
const QSet<QString> &verseWords()
{
    // The lambda runs on the first call only, so the text is read and split once however many
    // rhymes are looked up.
    static const QSet<QString> words = [] {
        QSet<QString> all;
        QFile file(QStringLiteral(LADOMER_VERSE));
        // If the file cannot be opened the set stays empty, and the check of real words then rests
        // on the thesaurus alone.
        if (file.open(QIODevice::ReadOnly)) {
            // ё is folded into е before the split because it lies outside the range а-я: left as
            // it is, «поёт» would be cut at the ё into «по» and «т».
            const QString text = QString::fromUtf8(file.readAll()).toLower().replace(u'ё', u'е');
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("[^а-я]+")), Qt::SkipEmptyParts))
                all.insert(word);
        }
        return all;
    }();
    return words;
}

// Abbreviations hunspell-ru lists as words; none may ever be offered.
const QStringList abbreviations{"соч", "поч", "проч", "инст", "избр", "эксп", "доп", "сущ", "доц",
                                "разр", "сокр", "вып", "иссл", "осн", "нед", "тыс", "руб", "млн"};

} // namespace

void TestRhymeFinder::initTestCase()
{
    QVERIFY2(finder().isValid(), qPrintable(finder().error()));
    // A table can be valid and still be far too small; this catches one that was built from only
    // part of the words.
    QVERIFY(finder().size() > 100000);
}

void TestRhymeFinder::commonWordsGetRealWords_data()
{
    QTest::addColumn<QString>("word");
    const char *const words[] = {
        "любовь",  "ночь",    "душа",    "сердце",  "ветер",   "осень",   "город",   "память",  "весна",
        "свет",    "день",    "жизнь",   "смерть",  "глаза",   "слова",   "мечта",   "судьба",  "звезда",
        "огонь",   "вода",    "земля",   "небо",    "море",    "луна",    "солнце",  "зима",    "лето",
        "дорога",  "дом",     "мать",    "друг",    "печаль",  "радость", "счастье", "тоска",   "слеза",
        "рука",    "голос",   "песня",   "поэт",    "стихи",   "мир",     "война",   "время",   "снег",
        "дождь",   "гроза",   "река",    "лес",     "поле",    "цветы",   "роза",    "сад",     "окно",
        "тишина",  "мгла",    "тень",    "сон",     "бог",     "храм",    "крест",   "вера",    "надежда",
        "разлука", "встреча", "прощай",  "пора",    "века",    "года",    "утро",    "вечер",   "заря",
        "рассвет", "закат",   "туман",   "волна",   "берег",   "парус",   "корабль", "птица",   "крыло",
        "полёт",   "свобода", "народ",   "страна",  "родина",  "россия",  "столица", "улица",   "толпа",
        "слава",   "честь",   "правда",  "ложь",    "обман",   "страсть", "нежность", "ласка",  "поцелуй",
        "губы",    "кровь",   "боль",    "рана",    "грудь",   "мысль",   "ум",      "разум",   "книга",
        "письмо",  "строка",  "рифма",   "муза",    "лира",    "искусство", "красота", "молодость", "старость",
        "детство", "юность",  "сила",    "воля",    "путь",    "шаг",     "конь",    "ветра",   "лист",
        "трава",   "берёза",  "дуб",     "камень",  "гора",    "облако",  "гром",    "молния",  "пламя",
        "дым",     "пепел",   "холод",   "тепло",   "мороз",   "вьюга",   "метель",  "буря",    "покой",
        "тревога", "страх",   "гнев",    "обида",   "вина",    "грех",    "рай",     "ад",      "ангел",
        "демон",   "чудо",    "тайна",   "сказка",  "игра",    "смех",    "плач",    "крик",    "шёпот",
        "взгляд",  "лицо",    "улыбка",  "волосы",  "плечо",   "сердца",  "идёт",    "поёт",    "горит",
        "летит",   "любить",  "жить",    "петь",    "ждать",   "знать",   "видеть",  "помнить", "забыть",
        "уйти",    "прийти",  "молчать", "кричать", "дышать",  "гореть",  "светло",  "темно",   "один",
        "одна",    "вдвоём",  "всегда",  "никогда", "опять",   "снова",   "теперь",  "прекрасный", "милый",
        "родной",  "чужой",   "новый",   "старый",  "белый",   "чёрный",  "золотой"};
    // The word serves as both the row's name and its data, so a failing row names the word at once
    // and can be run alone by that name.
    for (const char *word : words)
        QTest::newRow(word) << QString::fromUtf8(word);
}

// Looks at each of the up to fifty rhymes given for a common word and wants it to be a lower-case
// Russian word, not an abbreviation, and known to at least one of three sources.
void TestRhymeFinder::commonWordsGetRealWords()
{
    QFETCH(QString, word);
    Thesaurus &thesaurus = Thesaurus::shared();
    QVERIFY2(thesaurus.isValid(), qPrintable(thesaurus.error()));
    const QStringList rhymes = rhymesFor(word);
    for (const QString &rhyme : rhymes) {
        // ё needs its own comparison because its code point lies after я, outside the range.
        // Hyphens, Latin letters, capitals and stress marks all fail here.
        for (const QChar c : rhyme)
            QVERIFY2((c >= u'а' && c <= u'я') || c == u'ё', qPrintable(word + u' ' + rhyme));
        QVERIFY2(!abbreviations.contains(rhyme), qPrintable(word + u' ' + rhyme));
        // hunspell-ru spells every word a poet would take, or the verse uses it
        // (брега, дерев), or it is verse's form of a noun in -ние, -тие
        // (участье); a foreign or broken token none of these.
        static const QRegularExpression verseForm(QStringLiteral("^(.+[нт])ь(е|я|ю|ем|ям|ями|ях)$"));
        const QRegularExpressionMatch form = verseForm.match(rhyme);
        // Rebuilds the dictionary spelling by putting и in place of ь: «участье» splits into
        // «участ» and «е», and «участие» is looked up. In the same way «сомненья» is checked as
        // «сомнения».
        const bool nounInVerse = form.hasMatch() && thesaurus.isWord(form.captured(1) + u'и' + form.captured(2));
        QVERIFY2(thesaurus.isWord(rhyme) || verseWords().contains(rhyme) || nounInVerse,
                 qPrintable(word + QStringLiteral(": ") + rhyme));
    }
}

// Each row gives a word, the rhymes that must appear, and how near the top of the list they must
// stand.
void TestRhymeFinder::firstRhymesAPoetAccepts_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("within");
    QTest::newRow("ночь") << "ночь" << QStringList{"прочь", "дочь", "помочь"} << 10;
    QTest::newRow("любовь") << "любовь" << QStringList{"вновь", "кровь"} << 5;
    QTest::newRow("ветер") << "ветер" << QStringList{"вечер"} << 20;
    QTest::newRow("свет") << "свет" << QStringList{"нет", "поэт", "ответ"} << 10;
    QTest::newRow("весна") << "весна" << QStringList{"она", "одна", "луна"} << 10;
    QTest::newRow("слёзы, ё restored") << "слёзы" << QStringList{"розы", "грёзы", "берёзы"} << 10;
    QTest::newRow("вперёд") << "вперёд" << QStringList{"идёт", "берёт", "живёт"} << 20;
    QTest::newRow("дверь: ends the same, welcome") << "верь" << QStringList{"дверь", "теперь"} << 20;
    QTest::newRow("verse's forms in -нье") << "вдохновенье" << QStringList{"мгновенье", "забвенье", "сомненья"} << 10;
    QTest::newRow("нам: a name in festvox, a word") << "снам" << QStringList{"нам", "там", "вам"} << 10;
}

void TestRhymeFinder::firstRhymesAPoetAccepts()
{
    QFETCH(QString, word);
    QFETCH(QStringList, expected);
    QFETCH(int, within);
    // The row's bound is passed as the limit, so finding a word in this list already proves that
    // it stands among the first so many.
    const QStringList rhymes = rhymesFor(word, within);
    // A short list is the start of the usual one.
    QCOMPARE(rhymes, rhymesFor(word).mid(0, within));
    for (const QString &want : expected)
        QVERIFY2(rhymes.contains(want), qPrintable(want + QStringLiteral(" not in ") + rhymes.join(u' ')));
}

void TestRhymeFinder::approximateRhymesAmongTheInexact_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("partner");
    QTest::newRow("ветер / вечер") << "ветер" << "вечер";
    QTest::newRow("осень / восемь") << "осень" << "восемь";
    QTest::newRow("город / холод") << "город" << "холод";
    QTest::newRow("память / пламя") << "память" << "пламя";
    QTest::newRow("пламя / память") << "пламя" << "память";
}

void TestRhymeFinder::approximateRhymesAmongTheInexact()
{
    QFETCH(QString, word);
    QFETCH(QString, partner);
    RhymeQuery query;
    query.word = word;
    // Inexact rhymes may stand far below the exact ones, so the limit is set high: this test asks
    // about the degree of the pair, not its place.
    query.limit = 2000;
    const std::vector<FoundRhyme> rhymes = finder().find(query);
    const auto found = std::find_if(rhymes.begin(), rhymes.end(), [&](const FoundRhyme &r) { return r.word == partner; });
    QVERIFY2(found != rhymes.end(), qPrintable(partner));
    // Both sides are cast to int so that QCOMPARE can print the two values when they differ.
    QCOMPARE(int(found->degree), int(RhymeDegree::Approximate));
}

void TestRhymeFinder::neverTheWordOrItsForms_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("never");
    QTest::newRow("любовь") << "любовь" << QStringList{"любовь", "нелюбовь"};
    QTest::newRow("сердце") << "сердце" << QStringList{"сердце", "сердца", "сердцем", "сердцу"};
    QTest::newRow("ночь") << "ночь" << QStringList{"ночь", "полночь"};
    QTest::newRow("written with е, asked with ё") << "вперед" << QStringList{"вперёд", "вперед"};
}

// The absence of a word says something only about the part of the list that was asked for, hence a
// limit of a thousand instead of the usual fifty. Compounds such as «полночь» for «ночь» count as
// the word itself.
void TestRhymeFinder::neverTheWordOrItsForms()
{
    QFETCH(QString, word);
    QFETCH(QStringList, never);
    const QStringList rhymes = rhymesFor(word, 1000);
    for (const QString &form : never)
        QVERIFY2(!rhymes.contains(form), qPrintable(form));
}

void TestRhymeFinder::stressDecidesTheRhymes()
{
    // мука́ (flour) and му́ка (torment): the poet's mark chooses.
    const QStringList flour = rhymesFor(QStringLiteral("мука́"), 30);
    // The mark is the combining acute accent placed after the stressed vowel. The two queries
    // differ only in where it stands.
    const QStringList torment = rhymesFor(QStringLiteral("му́ка"), 30);
    QVERIFY2(flour.contains(QStringLiteral("рука")) || flour.contains(QStringLiteral("река")), qPrintable(flour.join(u' ')));
    QVERIFY2(torment.contains(QStringLiteral("скука")) || torment.contains(QStringLiteral("наука")),
             qPrintable(torment.join(u' ')));
    // Each list must also lack the other's rhyme; otherwise a finder that ignored the mark and
    // mixed both stresses could pass the checks above.
    QVERIFY(!flour.contains(QStringLiteral("скука")));
    QVERIFY(!torment.contains(QStringLiteral("рука")));
    // The vowel asked for wins over the word's own stress.
    RhymeQuery query;
    query.word = QStringLiteral("мука");
    // Vowels are counted from zero, so 0 is the у of «мука» and asks for му́ка. The word itself is
    // written here without a mark.
    query.vowel = 0;
    QCOMPARE(finder().subject(query.word, query.vowel).vowel, 0);
}

void TestRhymeFinder::yoIsRestored()
{
    // festvox writes вперед; the rhyme is of вперёд.
    const RhymeSubject subject = finder().subject(QStringLiteral("вперед"));
    QCOMPARE(subject.word, QStringLiteral("вперёд"));
    // The second vowel, counted from zero: the restored ё of «вперёд», after the е at 0.
    QCOMPARE(subject.vowel, 1);
    // The query is filled in by position, so it depends on the order of the members of RhymeQuery;
    // reordering them or inserting one would change what is asked here without a word changed in
    // this test.
    for (const FoundRhyme &rhyme : finder().find({QStringLiteral("поёт"), -1, 50, -1, false}))
        QVERIFY2(rhyme.word != u"поет" && rhyme.word != u"идет", qPrintable(rhyme.word));
}

// Asks the same query twice and changes only the flag. As the second answer does hold the name
// within this limit, its absence from the first is due to the flag and not to the list being cut
// short.
void TestRhymeFinder::properNamesOnlyWhenAsked()
{
    RhymeQuery query;
    query.word = QStringLiteral("поляна");
    query.limit = 2000;
    QVERIFY(!wordsOf(finder().find(query)).contains(QStringLiteral("татьяна")));
    query.properNames = true;
    QVERIFY(wordsOf(finder().find(query)).contains(QStringLiteral("татьяна")));
}

void TestRhymeFinder::syllablesLeftComeFirst()
{
    // The model line has nine syllables and «Он уважать себя» has six, which leaves three.
    QCOMPARE(syllablesLeft(u"Мой дядя самых честных правил,", u"Он уважать себя "), 3);
    // With «заставил» the line reaches nine as well. The answer for a line with nothing left to
    // fill is -1, not 0.
    QCOMPARE(syllablesLeft(u"Мой дядя самых честных правил,", u"Он уважать себя заставил"), -1);
    // The 3 is the number of syllables to fill, as in the first count above, and 40 limits the
    // list.
    const std::vector<WordChoice> choices = rhymeChoices(finder(), u"правил", 3, 40);
    QVERIFY(!choices.empty());
    QVERIFY(choices.front().fits);
    QCOMPARE(choices.front().syllables, 3);
    // Within each degree, the words that fit before the others.
    for (size_t i = 1; i < choices.size(); ++i)
        if (choices[i].degree == choices[i - 1].degree)
            QVERIFY(!(choices[i].fits && !choices[i - 1].fits));
}

void TestRhymeFinder::damagedTableIsAnError()
{
    const RhymeFinder broken = RhymeFinder::fromData("not a table");
    QVERIFY(!broken.isValid());
    QVERIFY(!broken.error().isEmpty());
    // Asking a finder whose table was refused is allowed and gives an empty list, so a caller need
    // not test isValid() before each query.
    QVERIFY(broken.find({QStringLiteral("ночь"), -1, 50, -1, false}).empty());
}

void TestRhymeFinder::synonymsWithoutAntonyms()
{
    Thesaurus &thesaurus = Thesaurus::shared();
    const QStringList love = thesaurus.synonyms(u"любовь");
    QVERIFY(love.contains(QStringLiteral("страсть")));
    // «ад»'s entry lists «рай» as its antonym.
    const QStringList hell = thesaurus.synonyms(u"ад");
    QVERIFY(hell.contains(QStringLiteral("преисподняя")));
    QVERIFY(!hell.contains(QStringLiteral("рай")));
    // A word without an entry gives an empty list, not an error.
    QVERIFY(thesaurus.synonyms(u"абырвалг").isEmpty());
}

void TestRhymeFinder::synonymsInTheWordsForm_data()
{
    QTest::addColumn<QString>("synonym");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("form");
    QTest::newRow("the lemma itself") << "страсть" << "любовь" << "страсть";
    QTest::newRow("genitive") << "печаль" << "тоски" << "печали";
    QTest::newRow("plural of an adjective") << "правдивый" << "честные" << "правдивые";
    QTest::newRow("a phrase stays") << "по совести" << "честно" << "по совести";
}

void TestRhymeFinder::synonymsInTheWordsForm()
{
    QFETCH(QString, synonym);
    QFETCH(QString, word);
    QFETCH(QString, form);
    // The synonym comes first, then the word whose form it should take: «печаль» with «тоски»
    // gives the genitive «печали». Swapped arguments would inflect the wrong word.
    QCOMPARE(Thesaurus::shared().inFormOf(synonym, word), form);
}

void TestRhymeFinder::synonymsThatKeepTheMetreFirst()
{
    const QStringList stanza{"Мой дядя самых честных правил,", "Когда не в шутку занемог,",
                             "Он уважать себя заставил", "И лучше выдумать не мог."};
    const int start = int(stanza[0].indexOf(u"честных"));
    const SynonymChoices choices = synonymChoices(finder(), Thesaurus::shared(), stanza, 0, start, 7);
    QCOMPARE(choices.word, QStringLiteral("честных"));
    QVERIFY(choices.metreKnown);
    QVERIFY(!choices.lineOff);
    QVERIFY(!choices.words.empty());
    QVERIFY(choices.words.front().fits);
    bool sawOff = false;
    for (const WordChoice &choice : choices.words) {
        // Once a word that does not fit has been seen, no later one may fit. One flag is therefore
        // enough to prove that all fitting words come before the others.
        QVERIFY2(!(choice.fits && sawOff), qPrintable(choice.word));
        sawOff = sawOff || !choice.fits;
        // Each keeps the line in the metre, or not, as the engine reads the line with it.
        QVERIFY(choice.syllables > 0);
    }
    // Without at least one word that does not fit, the order checked in the loop would hold
    // trivially.
    QVERIFY(sawOff);
}

void TestRhymeFinder::formsThatMendALine()
{
    // «занемогли» breaks the iamb; «занемог» mends it.
    const QStringList stanza{"Мой дядя самых честных правил,", "Когда не в шутку занемогли,",
                             "Он уважать себя заставил", "И лучше выдумать не мог."};
    const int start = int(stanza[1].indexOf(u"занемогли"));
    const SynonymChoices choices = synonymChoices(finder(), Thesaurus::shared(), stanza, 1, start, 9);
    QVERIFY(choices.lineOff);
    QVERIFY(!choices.words.empty());
    QVERIFY(choices.words.front().fits);
    bool mended = false;
    // The spelling alone is not enough: the choice must also be marked as a form and be found to
    // fit the line.
    for (const WordChoice &choice : choices.words)
        mended = mended || (choice.form && choice.fits && choice.word == u"занемог");
    QVERIFY(mended);
}

void TestRhymeFinder::cliPlain()
{
    const Run run = scan({QStringLiteral("--rhymes"), QStringLiteral("свет"), QStringLiteral("ночь")});
    QCOMPARE(run.exitCode, 0);
    // Skipping empty parts drops the piece after the last line break, so the count below is of
    // lines with text.
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("свет\t")));
    QVERIFY(lines[1].startsWith(QStringLiteral("ночь\t")));
    // Fifty by default, where there are as many.
    QCOMPARE(lines[0].section(u'\t', 1).split(u' ').size(), 50);
    // Each line is the word, a tab, then its rhymes parted by single spaces; section() from field
    // 1 takes everything after the first tab.
    QVERIFY(lines[1].section(u'\t', 1).split(u' ').contains(QStringLiteral("прочь")));
}

void TestRhymeFinder::cliStandardInputAndLimit()
{
    // The argument "-" makes the program read its words from standard input. Three words on two
    // lines, followed by a blank line, must give three lines of output: the words of a line are
    // taken separately and the blank line adds nothing.
    const Run run = scan({QStringLiteral("--rhymes"), QStringLiteral("--limit"), QStringLiteral("5"), QStringLiteral("-")},
                         "дом\nсвет весна\n\n");
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[2].startsWith(QStringLiteral("весна\t")));
    for (const QString &line : lines)
        QCOMPARE(line.section(u'\t', 1).split(u' ').size(), 5);
}

void TestRhymeFinder::cliJson()
{
    const Run run = scan({QStringLiteral("--rhymes"), QStringLiteral("--json"), QStringLiteral("--limit"),
                          QStringLiteral("60"), QStringLiteral("ветер")});
    QCOMPARE(run.exitCode, 0);
    // Output that is not a JSON object turns into an empty object here, and the comparison of the
    // word below then fails.
    const QJsonObject object = QJsonDocument::fromJson(run.out.trimmed()).object();
    QCOMPARE(object.value(QLatin1String("word")).toString(), QStringLiteral("ветер"));
    QCOMPARE(object.value(QLatin1String("stress")).toInt(), 0);
    const QJsonArray rhymes = object.value(QLatin1String("rhymes")).toArray();
    QVERIFY(!rhymes.isEmpty());
    bool approximate = false;
    for (const QJsonValue &value : rhymes) {
        const QJsonObject rhyme = value.toObject();
        const QString degree = rhyme.value(QLatin1String("degree")).toString();
        QVERIFY(degree == u"exact" || degree == u"approximate");
        approximate = approximate || degree == u"approximate";
        // ё carries the stress by itself, so a word containing it may come without the combining
        // accent; any other word must show one.
        QVERIFY(rhyme.value(QLatin1String("accented")).toString().contains(QChar(0x0301))
                || rhyme.value(QLatin1String("word")).toString().contains(u'ё'));
        QVERIFY(rhyme.value(QLatin1String("syllables")).toInt() > 0);
    }
    // At least one approximate rhyme must be among the sixty, so that both names of the degree are
    // possible and the list is not exact rhymes only.
    QVERIFY(approximate);
}

// Each row is a command line the program must refuse: no word at all, a limit of zero, a limit as
// the last argument with no value after it, and an option it does not know.
void TestRhymeFinder::cliErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no word") << QStringList{"--rhymes"};
    QTest::newRow("limit of nothing") << QStringList{"--rhymes", "--limit", "0", "ночь"};
    QTest::newRow("limit without a number") << QStringList{"--rhymes", "ночь", "--limit"};
    QTest::newRow("unknown option") << QStringList{"--rhymes", "--loud", "ночь"};
}

void TestRhymeFinder::cliErrors()
{
    QFETCH(QStringList, arguments);
    const Run run = scan(arguments);
    // The code must be exactly 1. A program that never started or crashed leaves -1 in Run and so
    // cannot pass for a refusal.
    QCOMPARE(run.exitCode, 1);
    // Standard output stays empty on an error, so a script reading it gets no partial result; the
    // message goes to standard error under the program's name.
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.startsWith("ladomer-scan: "));
}

// This main creates a QCoreApplication, so the tests run without a display. The moc file is
// included after it because a class with Q_OBJECT defined in a source file needs its generated
// code in the same unit.
QTEST_GUILESS_MAIN(TestRhymeFinder)
#include "tst_rhymefinder.moc"
