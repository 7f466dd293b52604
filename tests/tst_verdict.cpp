// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/ScanReport.h"
#include "scansion/Verdict.h"
#include "support/Verse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace scansion;
using namespace Qt::StringLiterals;

// Table columns store their values through Qt's meta-type system, and feetShape_data has a column
// of this type.
Q_DECLARE_METATYPE(scansion::Metre)

namespace {

const QString &onegin = verse::oneginStanza;

// The text ends with a line break, so appending one more "\n" makes the blank line that parts it
// from the next stanza.
const QString storm = u"Буря мглою небо кроет,\n"
                      "Вихри снежные крутя;\n"
                      "То, как зверь, она завоет,\n"
                      "То заплачет, как дитя.\n"_s;

// The metre's words: the verdict up to its rhyme.
QString metreOf(const QString &verse)
{
    // Stanzas go in one after another in text order, each with its first line, because the
    // sentence names line ranges; it is asked for only when all are in.
    VerdictWriter writer;
    // Reading the data member straight from the returned scan keeps the whole temporary alive for
    // the loop. A member function returning a reference would not do so before C++23.
    for (const StanzaScan &stanza : scanText(verse).stanzas)
        writer.add(stanza, stanza.firstLine);
    return writer.metreSentence();
}

// Stanzas of iambic tetrameter with the given schemes, a blank line between
// them, and the first offLines lines off the metre.
TextScan iambicStanzas(const QStringList &schemes, int offLines)
{
    // Builds a scan by hand, without reading any verse, so that verdictLine is tested on exact
    // schemes and faults. Only the fields set here differ from their defaults.
    TextScan text;
    int line = 0;
    for (const QString &scheme : schemes) {
        StanzaScan stanza;
        stanza.firstLine = line;
        stanza.metre = Metre::Iamb;
        stanza.feet = 4;
        stanza.rhymeScheme = scheme;
        for (int i = 0; i < scheme.size(); ++i) {
            LineVerdict verdict;
            verdict.line = line++;
            verdict.syllables = 8;
            verdict.feet = 4;
            // Counts down over all stanzas together: with offLines 1 the first line compares 1 and
            // is off, the next compares 0 and fits, and so do all after it.
            verdict.fits = offLines-- <= 0;
            stanza.lines.push_back(verdict);
        }
        // Leaves a number for the blank line, so line numbers match those of a real text.
        ++line;
        text.stanzas.push_back(stanza);
    }
    return text;
}

} // namespace

// The verdict in a poet's words: metres and their feet, parts of a poem in
// other metres, named stanza forms, and the window's line.
class TestVerdict final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void feetShape_data();
    void feetShape();
    void metreOfVerse_data();
    void metreOfVerse();
    void rhymeWords_data();
    void rhymeWords();
    void verdictLine_data();
    void verdictLine();
    void scannerSaysWhatTheWindowSays();
};

void TestVerdict::feetShape_data()
{
    QTest::addColumn<QList<int>>("feet");
    QTest::addColumn<Metre>("metre");
    QTest::addColumn<QString>("words");

    QTest::newRow("all alike") << QList<int>{4, 4, 4, 4} << Metre::Iamb << u"ямб, 4-стопный"_s;
    // One line of five feet among eight does not change the name: neither a range nor a pattern is
    // given.
    QTest::newRow("a stray line stays the metre's") << QList<int>{4, 4, 4, 5, 4, 4, 4, 4} << Metre::Iamb
                                                    << u"ямб, 4-стопный"_s;
    QTest::newRow("alternating") << QList<int>{4, 3, 4, 3} << Metre::Dactyl << u"дактиль, 4-3-стопный"_s;
    // Unlike the stray five above, the short line closes the only stanza, so 4-4-4-3 is read as
    // its pattern and not as an exception.
    QTest::newRow("a short last line") << QList<int>{4, 4, 4, 3} << Metre::Trochee << u"хорей, 4-4-4-3-стопный"_s;
    // Eight numbers, but the pattern is written once, as its shortest repeating run.
    QTest::newRow("a period of four repeated") << QList<int>{5, 5, 5, 3, 5, 5, 5, 3} << Metre::Iamb
                                               << u"ямб, 5-5-5-3-стопный"_s;
    // No run repeats in these seven lines, so the metre is called free and only the least and
    // greatest counts, 3 and 6, are shown.
    QTest::newRow("free") << QList<int>{6, 4, 5, 3, 6, 4, 3} << Metre::Iamb << u"ямб вольный, 3–6-стопный"_s;
    QTest::newRow("dolnik counts ictuses") << QList<int>{3, 3, 3, 3} << Metre::Dolnik << u"дольник, 3-иктный"_s;
    // Irregular like the free iambs, but the word for "free" is not added for this metre; only the
    // range 2–4 tells of it.
    QTest::newRow("dolnik free by nature: its range") << QList<int>{3, 4, 2, 4, 3, 2, 4} << Metre::Dolnik
                                                     << u"дольник, 2–4-иктный"_s;
    QTest::newRow("taktovik, alternating") << QList<int>{4, 3, 4, 3} << Metre::Taktovik
                                           << u"тактовик, 4-3-иктный"_s;
    // A zero stands for a line without feet. Were zeros counted, this would look like an
    // alternating 0-4; dropped, they leave 4 and 4.
    QTest::newRow("lines without feet are left out") << QList<int>{0, 4, 0, 4} << Metre::Iamb
                                                     << u"ямб, 4-стопный"_s;
}

void TestVerdict::feetShape()
{
    QFETCH(QList<int>, feet);
    QFETCH(Metre, metre);
    QFETCH(QString, words);
    // The scansion:: prefix is needed: inside the class the plain name finds the test slot, which
    // hides the function. The same holds for rhymeWords and verdictLine below. The list is copied
    // because the function is given a std::vector.
    QCOMPARE(metreWords(metre, scansion::feetShape(std::vector<int>(feet.begin(), feet.end()))), words);
}

void TestVerdict::metreOfVerse_data()
{
    QTest::addColumn<QString>("verse");
    QTest::addColumn<QString>("words");

    // The sentence starts with a capital, while metreWords alone gives the same words in lower
    // case.
    QTest::newRow("iamb: Pushkin") << onegin << u"Ямб, 4-стопный"_s;
    QTest::newRow("trochee: Pushkin") << storm << u"Хорей, 4-стопный"_s;
    // The first and third lines have four feet, the second and fourth three, so the pair is the
    // pattern.
    QTest::newRow("trochee 4-3: Fet") << u"Шёпот, робкое дыханье,\n"
                                         "Трели соловья,\n"
                                         "Серебро и колыханье\n"
                                         "Сонного ручья,\n"_s
                                      << u"Хорей, 4-3-стопный"_s;
    QTest::newRow("dactyl: Lermontov") << u"Тучки небесные, вечные странники!\n"
                                          "Степью лазурною, цепью жемчужною\n"
                                          "Мчитесь вы, будто как я же, изгнанники,\n"
                                          "С милого севера в сторону южную.\n"_s
                                       << u"Дактиль, 4-стопный"_s;
    QTest::newRow("amphibrach 4-3: Lermontov") << u"На севере диком стоит одиноко\n"
                                                  "На голой вершине сосна\n"
                                                  "И дремлет, качаясь, и снегом сыпучим\n"
                                                  "Одета, как ризой, она.\n"_s
                                               << u"Амфибрахий, 4-3-стопный"_s;
    QTest::newRow("anapaest: Nekrasov") << u"Что ты жадно глядишь на дорогу\n"
                                           "В стороне от весёлых подруг?\n"
                                           "Знать, забило тревогу сердечко —\n"_s
                                        << u"Анапест, 3-стопный"_s;
    QTest::newRow("dolnik: Blok") << u"Девушка пела в церковном хоре\n"
                                     "О всех усталых в чужом краю,\n"
                                     "О всех кораблях, ушедших в море,\n"
                                     "О всех, забывших радость свою.\n"_s
                                  << u"Дольник, 4-иктный"_s;
    // The first line has six feet and the second four, with no repeating order, hence the range
    // and the word for "free".
    QTest::newRow("free iambs: Krylov") << u"Вороне где-то бог послал кусочек сыру;\n"
                                           "На ель Ворона взгромоздясь,\n"
                                           "Позавтракать было совсем уж собралась,\n"
                                           "Да позадумалась, а сыр во рту держала.\n"
                                           "На ту беду Лиса близехонько бежала;\n"
                                           "Вдруг сырный дух Лису остановил:\n"
                                           "Лисица видит сыр, Лисицу сыр пленил.\n"_s
                                        << u"Ямб вольный, 4–6-стопный"_s;
    // Lines are numbered from 1 and blank ones count: the first poem takes 1–4, the blank line is
    // 5, and the eight lines before the cut word take 6–13.
    QTest::newRow("two parts in two metres") << storm + u"\n"_s + onegin.left(onegin.indexOf(u"Какое"_s))
                                             << u"Строки 1–4: хорей 4-стопный; 6–13: ямб 4-стопный"_s;
    QTest::newRow("one metre dominates: the lines that differ")
        << onegin + u"\n"_s + storm + u"\n"_s + onegin << u"Ямб, 4-стопный; строки 16–19: хорей 4-стопный"_s;
    // The heading's second line scans as an iamb of six feet, which would show as a separate part
    // if two lines were enough to make one.
    QTest::newRow("a heading of two lines makes no part") << u"Глава первая\nИ жить торопится, и чувствовать спешит\n\n"_s + onegin
                                                          << u"Ямб, 4-стопный"_s;
    // Each stanza has only two lines, as few as the heading above, yet together they give the poem
    // its metre.
    QTest::newRow("a poem in couplets") << u"Буря мглою небо кроет,\nВихри снежные крутя;\n\n"
                                           "То, как зверь, она завоет,\nТо заплачет, как дитя.\n"_s
                                        << u"Хорей, 4-стопный"_s;
    // With a single line the sentence says that there is too little to judge by and names no
    // metre.
    QTest::newRow("too few lines") << u"Буря мглою\n"_s << u"Строк слишком мало, чтобы определить размер"_s;
}

void TestVerdict::metreOfVerse()
{
    QFETCH(QString, verse);
    QFETCH(QString, words);
    QCOMPARE(metreOf(verse), words);
}

void TestVerdict::rhymeWords_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("form");

    // The fourteen lines hold a cross, a paired and an enclosing quatrain and a couplet; the whole
    // has to be recognised before any of these.
    QTest::newRow("Onegin stanza") << u"AbAbCCddEffEgg"_s << u"онегинская строфа AbAbCCddEffEgg"_s << u"onegin"_s;
    // The first six lines alternate like a cross rhyme; the closing couplet is what makes it an
    // octave.
    QTest::newRow("octave") << u"AbAbAbCC"_s << u"октава AbAbAbCC"_s << u"octave"_s;
    QTest::newRow("cross") << u"AbAb"_s << u"перекрёстная рифмовка AbAb"_s << u"cross"_s;
    // New letters in the second quatrain and swapped case do not matter: the form is the same as
    // for AbAb.
    QTest::newRow("cross, two quatrains") << u"aBaBcDcD"_s << u"перекрёстная рифмовка aBaBcDcD"_s << u"cross"_s;
    QTest::newRow("couplets") << u"AAbb"_s << u"парная рифмовка AAbb"_s << u"couplets"_s;
    QTest::newRow("enclosing") << u"AbbA"_s << u"опоясывающая рифмовка AbbA"_s << u"enclosing"_s;
    QTest::newRow("tail") << u"AAbCCb"_s << u"хвостовая рифмовка AAbCCb"_s << u"tail"_s;
    // A dash is a line without a rhyme. Such a scheme is still quoted in the words, but its form
    // name is empty.
    QTest::newRow("no named form") << u"-a-a"_s << u"рифмовка -a-a"_s << QString();
    QTest::newRow("a quatrain with a line alone") << u"AbA-"_s << u"рифмовка AbA-"_s << QString();
    // With dashes alone even the scheme is left out of the words.
    QTest::newRow("no rhyme") << u"----"_s << u"рифм нет"_s << QString();
}

void TestVerdict::rhymeWords()
{
    QFETCH(QString, scheme);
    QFETCH(QString, words);
    QFETCH(QString, form);
    QCOMPARE(scansion::rhymeWords(scheme), words);
    // An empty name equals the table's null QString, since QString compares null and empty as
    // equal.
    QCOMPARE(QString::fromLatin1(rhymeFormName(scheme)), form);
}

void TestVerdict::verdictLine_data()
{
    QTest::addColumn<QStringList>("schemes");
    QTest::addColumn<int>("offLines");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<QString>("verdict");
    const QString iamb = u"Ямб, 4-стопный; "_s;
    // A poem without stanzas gives an empty string, not a sentence about missing verse. A caret
    // line of -1 means that there is no caret.
    QTest::newRow("no verse") << QStringList{} << 0 << -1 << QString();
    QTest::newRow("one stanza: its form") << QStringList{"AbAb"} << 0 << -1
                                          << iamb + u"перекрёстная рифмовка AbAb; вне размера строк нет."_s;
    QTest::newRow("one pattern in all stanzas") << QStringList{"AbbA", "AbbA"} << 0 << -1
                                                << iamb + u"во всех строфах опоясывающая рифмовка AbbA; вне размера строк нет."_s;
    // The schemes disagree and no caret picks a stanza, so no scheme is quoted.
    QTest::newRow("stanzas differ, no caret") << QStringList{"AbAb", "CCdd"} << 0 << -1
                                              << iamb + u"рифмовка строф разная; вне размера строк нет."_s;
    QTest::newRow("stanzas differ: the caret's stanza") << QStringList{"AbAb", "AAbb"} << 0 << 6
                                                        << iamb + u"строфа у курсора: парная рифмовка AAbb; вне размера строк нет."_s;
    QTest::newRow("no rhyme at all") << QStringList{"----"} << 0 << -1 << iamb + u"рифм нет; вне размера строк нет."_s;
    // The line stored as 0 is shown as 1.
    QTest::newRow("one line off") << QStringList{"AbAb"} << 1 << -1
                                  << iamb + u"перекрёстная рифмовка AbAb; вне размера 1 строка: 1."_s;
    QTest::newRow("many off, the first five by number")
        << QStringList{"AbAb", "AbAb", "AbAb"} << 11 << -1
        << iamb + u"во всех строфах перекрёстная рифмовка AbAb; вне размера 11 строк: 1, 2, 3, 4, 6, …."_s;
}

void TestVerdict::verdictLine()
{
    QFETCH(QStringList, schemes);
    QFETCH(int, offLines);
    QFETCH(int, caretLine);
    QFETCH(QString, verdict);
    QCOMPARE(scansion::verdictLine(iambicStanzas(schemes, offLines), caretLine), verdict);
}

void TestVerdict::scannerSaysWhatTheWindowSays()
{
    const QString verse = storm + u"\n"_s + onegin.left(onegin.indexOf(u"Какое"_s)) + u"\n"_s + onegin;
    QByteArray json;
    // The report arrives through the callback in pieces, so they are joined first and parsed only
    // after the call has returned without an error.
    QVERIFY(reportText(verse.toUtf8(), ReportFormat::Json, QString(), [&json](const QByteArray &part) { json += part; })
                .error.isEmpty());
    const QJsonObject report = QJsonDocument::fromJson(json).object();
    // The same text goes through both ways, and the sentences must be equal to the letter.
    QCOMPARE(report.value("verdict"_L1).toString(), scansion::verdictLine(scanText(verse)));
    QCOMPARE(report.value("metre_name"_L1).toString(), u"Ямб, 4-стопный; строки 1–4: хорей 4-стопный"_s);
    // Two parts from three stanzas: the neighbouring iambic ones are joined.
    QCOMPARE(report.value("parts"_L1).toArray().size(), 2);
    // The key must be present and hold null; for an absent key value() gives Undefined, for which
    // isNull() is false.
    QVERIFY(report.value("rhyme_scheme"_L1).isNull()); // the stanzas differ
    // Index 2 is the third stanza, the full one of fourteen lines, the only one here that can bear
    // the form's name.
    const QJsonObject second = report.value("stanzas"_L1).toArray().at(2).toObject();
    QCOMPARE(second.value("metre_name"_L1).toString(), u"ямб, 4-стопный"_s);
    QCOMPARE(second.value("rhyme_form"_L1).toString(), u"onegin"_s);
}

QTEST_APPLESS_MAIN(TestVerdict)
#include "tst_verdict.moc"
