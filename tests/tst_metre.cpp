// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Scan.h"

#include <QTest>

using namespace scansion;
using namespace Qt::StringLiterals;

// Runs Russian verse through the scanner and checks its verdicts: a stanza's metre and feet, the
// stress chosen for a word, the syllables marked as breaks, the length a line is held to and the
// way it ends. The table-driven cases name typed columns in a _data slot, and the slot of the
// matching name fetches them by the same names and types. The metatype declarations let the enums
// travel through those columns. Where one line is under test, regular lines usually stand around
// it to fix the metre. Lines, words and syllables are counted from zero.
Q_DECLARE_METATYPE(scansion::Metre)
Q_DECLARE_METATYPE(scansion::Clausula)
Q_DECLARE_METATYPE(scansion::StressSource)

namespace {

// Searches by the line number stored in the verdict, not by position, because numbering runs
// through the whole text and counts the blank lines between stanzas. The reference points into the
// given text, so callers keep their TextScan in a named local for as long as they use it.
const LineVerdict &lineAt(const TextScan &text, int line)
{
    for (const StanzaScan &stanza : text.stanzas)
        for (const LineVerdict &verdict : stanza.lines)
            if (verdict.line == line)
                return verdict;
    // qFatal aborts the whole test program and does not return, which is why no return statement
    // follows. A number that belongs to a blank line also ends here, since no verdict carries it.
    qFatal("no line %d", line);
}

const StanzaScan &stanzaOf(const TextScan &text, int line)
{
    for (const StanzaScan &stanza : text.stanzas)
        if (line >= stanza.firstLine && line < stanza.firstLine + int(stanza.lines.size()))
            return stanza;
    qFatal("no stanza holds line %d", line);
}

} // namespace

// Qt Test finds the cases through the meta-object, so a new test has to be declared among the
// private slots to run. A slot named with the _data suffix fills the table for its namesake, which
// then runs once per row; a slot without such a partner runs once.
class TestMetre final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownMetre_data();
    void knownMetre();
    void stressInContext_data();
    void stressInContext();
    void deviations_data();
    void deviations();
    void ternaryLicences_data();
    void ternaryLicences();
    void marks_data();
    void marks();
    void stanzaHeldByPoem();
    void shortFragmentFeet_data();
    void shortFragmentFeet();
    void fragmentMetre_data();
    void fragmentMetre();
    void lineEndRhymeTakesNoThirdLine();
    void clausula_data();
    void clausula();
    void cachedLines();
    void hostileInput_data();
    void hostileInput();
};

// A pattern has one character per syllable, a slash for a stressed one and a hyphen for an
// unstressed one. A row may list fewer patterns than its verse has lines, and then just the first
// lines are compared.
void TestMetre::knownMetre_data()
{
    QTest::addColumn<QString>("verse");
    QTest::addColumn<Metre>("metre");
    QTest::addColumn<int>("feet");
    QTest::addColumn<bool>("variable");
    QTest::addColumn<QStringList>("patterns");

    // The third line, ---/-/-/-, leaves its first strong place (syllable 1) without a stress and
    // still counts as four feet. Feet are therefore not the number of stresses in a line.
    QTest::newRow("iamb: Pushkin") << u"Мой дядя самых честных правил,\n"
                                      "Когда не в шутку занемог,\n"
                                      "Он уважать себя заставил\n"
                                      "И лучше выдумать не мог."_s
                                   << Metre::Iamb << 4 << false
                                   << QStringList{u"-/-/-/-/-"_s, u"-/-/---/"_s, u"---/-/-/-"_s, u"-/-/---/"_s};
    QTest::newRow("trochee: Pushkin") << u"Буря мглою небо кроет,\n"
                                         "Вихри снежные крутя;\n"
                                         "То, как зверь, она завоет,\n"
                                         "То заплачет, как дитя."_s
                                      << Metre::Trochee << 4 << false
                                      << QStringList{u"/-/-/-/-"_s, u"/-/---/"_s};
    QTest::newRow("dactyl: Lermontov") << u"Тучки небесные, вечные странники!\n"
                                          "Степью лазурною, цепью жемчужною\n"
                                          "Мчитесь вы, будто как я же, изгнанники,\n"
                                          "С милого севера в сторону южную."_s
                                       << Metre::Dactyl << 4 << false
                                       << QStringList{u"/--/--/--/--"_s, u"/--/--/--/--"_s};
    // The lines alternate between four feet and three, as the two patterns show with four stresses
    // and then three. The expected result is the longer length, 4, together with the variable
    // flag.
    QTest::newRow("amphibrach: Lermontov") << u"На севере диком стоит одиноко\n"
                                              "На голой вершине сосна\n"
                                              "И дремлет, качаясь, и снегом сыпучим\n"
                                              "Одета, как ризой, она."_s
                                           << Metre::Amphibrach << 4 << true
                                           << QStringList{u"-/--/--/--/-"_s, u"-/--/--/"_s};
    QTest::newRow("anapaest: Nekrasov") << u"Что ты жадно глядишь на дорогу\n"
                                           "В стороне от весёлых подруг?\n"
                                           "Знать, забило тревогу сердечко —"_s
                                        << Metre::Anapaest << 3 << false
                                        << QStringList{u"--/--/--/-"_s, u"--/--/--/"_s};
    // узнаю́ of узнавать, where the table reads узна́ю of узнать.
    QTest::newRow("anapaest: Blok") << u"О, весна без конца и без краю —\n"
                                       "Без конца и без краю мечта!\n"
                                       "Узнаю тебя, жизнь! Принимаю!\n"
                                       "И приветствую звоном щита!"_s
                                    << Metre::Anapaest << 3 << false
                                    << QStringList{u"--/--/--/-"_s, u"--/--/--/"_s, u"--/--/--/-"_s};
    // What makes this a dolnik is the uneven gap between stresses. In /--/--/-/- the gaps are two,
    // two and one syllables, and in -/-/--/-/ they are one, two and one, with four stresses in
    // both lines.
    QTest::newRow("dolnik: Blok") << u"Девушка пела в церковном хоре\n"
                                     "О всех усталых в чужом краю,\n"
                                     "О всех кораблях, ушедших в море,\n"
                                     "О всех, забывших радость свою."_s
                                  << Metre::Dolnik << 4 << false
                                  << QStringList{u"/--/--/-/-"_s, u"-/-/--/-/"_s};
    // надо before the pronoun it governs is a preposition: на́до would leave no gap after встаёт.
    QTest::newRow("dolnik: надо мной") << u"Девушка пела в церковном хоре\n"
                                          "О всех усталых в чужом краю,\n"
                                          "О всех кораблях, ушедших в море,\n"
                                          "Тихо звезда встаёт надо мной."_s
                                       << Metre::Dolnik << 4 << false
                                       << QStringList{u"/--/--/-/-"_s, u"-/-/--/-/"_s, u"-/--/-/-/-"_s, u"/--/-/--/"_s};
    // The lines have four, six and six feet, so the stanza is reported as six feet and variable.
    // The single pattern covers the short first line, which must still fit although it differs
    // from the reported length.
    QTest::newRow("free iambs: Krylov") << u"Уж сколько раз твердили миру,\n"
                                           "Что лесть гнусна́, вредна; но только всё не впрок,\n"
                                           "И в сердце льстец всегда отыщет уголок."_s
                                        << Metre::Iamb << 6 << true << QStringList{u"-/-/-/-/-"_s};
}

void TestMetre::knownMetre()
{
    QFETCH(QString, verse);
    QFETCH(Metre, metre);
    QFETCH(int, feet);
    QFETCH(bool, variable);
    QFETCH(QStringList, patterns);
    const TextScan text = scanText(verse);
    // This comes before front(), which is undefined on an empty vector; a failed QCOMPARE leaves
    // the test function. The size_t cast gives both sides of the comparison the same type.
    QCOMPARE(text.stanzas.size(), size_t(1));
    const StanzaScan &stanza = text.stanzas.front();
    // Metres are compared by name, so a failed check reports a readable word instead of an enum's
    // number.
    QCOMPARE(metreName(stanza.metre), metreName(metre));
    QCOMPARE(stanza.feet, feet);
    QCOMPARE(stanza.variableFeet, variable);
    // The loop is bounded by the row's patterns, not by the stanza, and the index into lines is
    // unchecked. A row must not list more patterns than its verse has lines.
    for (int i = 0; i < patterns.size(); ++i)
        QCOMPARE(stanza.lines[size_t(i)].pattern, patterns.at(i));
    for (const LineVerdict &line : stanza.lines)
        QVERIFY2(line.fits, qPrintable(u"line %1 fits"_s.arg(line.line)));
    QCOMPARE(metreName(text.metre), metreName(metre));
}

// The line and word columns say where to look, and stress is the index of the stressed syllable
// inside that word, or -1 for none. The source column pins down why the stress was chosen, so a
// right stress reached for the wrong reason fails too.
void TestMetre::stressInContext_data()
{
    QTest::addColumn<QString>("verse");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("stress");
    QTest::addColumn<StressSource>("source");

    const QString iamb = u"Мой дядя самых честных правил,\n"_s;
    // In an iamb the strong places are the odd syllables. Here the last word takes syllables 7 and
    // 8, so the metre picks its first syllable, stress 0. In the next row the same word takes
    // syllables 6 and 7, and the metre picks stress 1.
    QTest::newRow("homograph: за́мок on a strong place") << iamb + u"Стоит на горке старый замок"_s << 1 << 4 << 0
                                                         << StressSource::Metre;
    QTest::newRow("homograph: замо́к on a strong place") << iamb + u"И на дверях висел замок"_s << 1 << 4 << 1
                                                         << StressSource::Metre;
    QTest::newRow("homograph: му́ки") << iamb + u"Какие муки без тебя"_s << 1 << 1 << 0 << StressSource::Metre;
    QTest::newRow("homograph: муки́") << iamb + u"Везёт мужик мешок муки"_s << 1 << 3 << 1 << StressSource::Metre;
    QTest::newRow("a homograph the dictionary keeps one reading of, by metre and rhyme")
        << iamb + u"И сыпать острые слова,\nКогда болела голова."_s << 1 << 3 << 1 << StressSource::Metre;
    // The name fills syllables 5 to 8. Its third syllable falls on strong place 7, which gives
    // stress 2; a stress on its second or fourth would fall on weak places 6 or 8.
    QTest::newRow("a word the dictionary lacks, placed by the metre")
        << iamb + u"Бранил Гомера, Феокрита;"_s << 1 << 2 << 2 << StressSource::Metre;
    // The written mark puts the stress on syllable 8, a weak place. The metre would prefer
    // syllable 7, as in the first row, but a mark in the text outranks it and the source says so.
    QTest::newRow("poet's mark against the metre") << iamb + u"Стоит на горке старый замо́к"_s << 1 << 4 << 1
                                                   << StressSource::Poet;
    QTest::newRow("poet's mark against the dictionary") << iamb + u"Мой дядя́ самых честных правил"_s << 1 << 1
                                                        << 1 << StressSource::Poet;
    QTest::newRow("ё") << iamb + u"Он пёстрый мёд несёт домой"_s << 1 << 1 << 0 << StressSource::Yo;
    QTest::newRow("a word with one reading") << iamb << 0 << 1 << 0 << StressSource::Dictionary;
    // The first syllable of an iamb is a weak place, so the one-syllable word there is read
    // without stress and reports -1 rather than an index.
    QTest::newRow("a monosyllable on a weak place goes unstressed") << iamb << 0 << 0 << -1
                                                                    << StressSource::Monosyllable;
}

void TestMetre::stressInContext()
{
    QFETCH(QString, verse);
    QFETCH(int, line);
    QFETCH(int, word);
    QFETCH(int, stress);
    QFETCH(StressSource, source);
    const TextScan text = scanText(verse);
    // The metre is checked first because the stress under test depends on it: in another metre the
    // strong places move, and a later mismatch would point at the wrong cause.
    QCOMPARE(metreName(stanzaOf(text, line).metre), "iamb");
    const LineVerdict &verdict = lineAt(text, line);
    // Guards the unchecked index in the lines below; when the word number is out of range the test
    // ends here with a failure instead of reading past the vector.
    QVERIFY(word < int(verdict.words.size()));
    QCOMPARE(verdict.words[size_t(word)].stress, stress);
    QCOMPARE(sourceName(verdict.words[size_t(word)].source), sourceName(source));
}

// The off column lists the syllables, counted through the whole line, whose stress breaks the
// metre. An empty list stands for a line that fits.
void TestMetre::deviations_data()
{
    QTest::addColumn<QString>("verse");
    QTest::addColumn<int>("line");
    QTest::addColumn<std::vector<int>>("off");

    const QString onegin = u"Мой дядя самых честных правил,\n"
                           "Когда не в шутку занемог,\n"
                           "Он уважать себя заставил\n"_s;
    // Swapping two words moves the stressed first syllable of the second one to syllable 4, an
    // even and so weak place. The line's other stresses stay on 1 and 7, and 4 alone is reported.
    QTest::newRow("a stress on a weak place") << onegin + u"И выдумать лучше не мог."_s << 3 << std::vector<int>{4};
    // The stresses fall on syllables 0, 2 and 7. The first two are on weak places and are listed
    // in ascending order, which matters because the whole vector is compared.
    QTest::newRow("two of them") << onegin + u"Лучше выдумать он не мог."_s << 3 << std::vector<int>{0, 2};
    QTest::newRow("the poet's stress against the metre")
        << onegin + u"И лу́чше вы́думать не мо́г.\nСтоит на горке старый замо́к"_s << 4 << std::vector<int>{8};
    QTest::newRow("a pyrrhic is no deviation") << onegin + u"И лучше выдумать не мог."_s << 3 << std::vector<int>{};
    QTest::newRow("a stressed monosyllable on a weak place is free")
        << onegin + u"Лес, точно терем расписной"_s << 3 << std::vector<int>{};
    // The added word is syllable 8, after the line's last strong place at 7. A stressed
    // monosyllable is free at the start of the row above, but here it closes the line and is
    // marked.
    QTest::newRow("a line too long ends on a weak place")
        << onegin + u"И лучше выдумать не мог друг"_s << 3 << std::vector<int>{8};
}

void TestMetre::deviations()
{
    QFETCH(QString, verse);
    QFETCH(int, line);
    QFETCH(std::vector<int>, off);
    const TextScan text = scanText(verse);
    QCOMPARE(metreName(stanzaOf(text, line).metre), "iamb");
    const LineVerdict &verdict = lineAt(text, line);
    QCOMPARE(verdict.off, off);
    // In these rows a line fails exactly when some stress is off. That is not a general rule:
    // marks() has lines that fail for their number of feet alone, so it carries fits as a column
    // of its own.
    QCOMPARE(verdict.fits, off.empty());
}

// What a ternary metre lets a line's stresses do and what breaks it, each
// line closing three of Nekrasov's anapaests: an extra stress beside a
// stressed strong place and a stress on the line's first syllable are
// licences; a stress alone between two strong places, or at the line's
// beginning nearer its first strong place, moves the beat.
void TestMetre::ternaryLicences_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::vector<int>>("off");

    // The two-syllable word is stressed on syllable 3, a weak place, but syllable 2 just before it
    // is a strong place that carries its own stress, so nothing is marked. The next row has the
    // same stress on 3 with an unstressed word on 2, and there it counts as a break.
    QTest::newRow("a disyllable in the gap beside a stressed strong place")
        << u"В стороне жадно ждёшь ты подруг"_s << std::vector<int>{};
    QTest::newRow("a disyllable alone in the gap") << u"Если не вовсе глуп, то молчи"_s << std::vector<int>{3};
    // The stress at syllable 6 stands next to strong place 5, as in the first row's licence. The
    // word on 5 is a pronoun, though, and it does not support the extra stress, so 6 is marked.
    QTest::newRow("a disyllable in the gap beside a pronoun on the strong place")
        << u"Знать, забыли и мы снова ждать"_s << std::vector<int>{6};
    // выкошу is a guess (выко́шу, выкошу́): the metre may put it on the strong
    // place, but a stress it sets there carries no у́тром beside it.
    QTest::newRow("a disyllable in the gap beside a strong place only a moved guess fills")
        << u"Выкошу утром сорный осот."_s << std::vector<int>{3};
    QTest::newRow("a stress on the line's first syllable") << u"Будет снова тревогу сердечко"_s << std::vector<int>{};
    QTest::newRow("a first word stressed on it, holding the strong place")
        << u"Ласковых и весёлых подруг"_s << std::vector<int>{};
    // The word covers syllables 0 to 2 and is stressed on 1. Reaching strong place 2 with its last
    // syllable does not excuse it, unlike the row above, where the first word is stressed on
    // syllable 0.
    QTest::newRow("a first word stressed before the strong place it holds")
        << u"Печалей, многобашенный храм"_s << std::vector<int>{1};
    QTest::newRow("a first word stressed right before the strong place")
        << u"Погиб и вдалеке от подруг"_s << std::vector<int>{1};
    // узна́ю beside узнаю́ lets the beginning hold; what follows still breaks.
    QTest::newRow("a homograph's other reading hides no break")
        << u"И узнаю тебя, жизнь! Принимаю!"_s << std::vector<int>{9};
}

void TestMetre::ternaryLicences()
{
    QFETCH(QString, line);
    QFETCH(std::vector<int>, off);
    const TextScan text = scanText(u"Что ты жадно глядишь на дорогу\nВ стороне от весёлых подруг?\n"
                                   "Знать, забило тревогу сердечко —\n"_s
                                   + line);
    QCOMPARE(metreName(stanzaOf(text, 3).metre), "anapaest");
    QCOMPARE(lineAt(text, 3).off, off);
    QCOMPARE(lineAt(text, 3).fits, off.empty());
    for (int other : {0, 1, 2})
        QVERIFY2(lineAt(text, other).fits, qPrintable(u"line %1 marked"_s.arg(other)));
}

// Each cause of a false mark with a classic line that once showed it, and a
// truly broken line for each kind of break: the line in a quatrain of
// «Онегин», whether it keeps the iamb, where it breaks and the feet it is
// held to.
void TestMetre::marks_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<std::vector<int>>("off");
    QTest::addColumn<int>("expectedFeet");

    // Shorthand for the rows where the line must be accepted: it fits, has no stress off and is
    // held to no other length. The row name tells which reading or exemption makes that possible.
    const auto keeps = [](const char *name, const QString &line) {
        QTest::newRow(name) << line << true << std::vector<int>{} << 0;
    };
    // Readings the metre chooses among.
    keeps("homograph: a second locative (в саду́)", u"Они в саду, рука с рукой,"_s);
    keeps("homograph: mueller7accent's other reading (круго́м)", u"Кругом и шум и теснота;"_s);
    keeps("homograph: a second locative after a word of its case (в родно́м краю́)", u"Они в родном краю живут,"_s);
    keeps("older spelling: the reflexive's full -ся (смея́ся)", u"Смеяся, в тень она ушла,"_s);
    keeps("homograph: a short form's mobile stress (то́чны)", u"Так осмотрительны, так точны,"_s);
    // Both readings put the stress on a strong place, syllable 5 or syllable 7, so the beat alone
    // cannot decide. Stressed on 5 the line would have three feet, and stressed on 7 it has the
    // four of its neighbours.
    keeps("homograph: the reading that keeps the stanza's feet (купола́)", u"И блещут в небе купола,"_s);
    // Readings verse takes beside the dictionary's, in lines of today's speech.
    keeps("homograph: the present's -у beside -ёт (кладу́, not кла́ду)", u"Кладу перо, гашу свечу,"_s);
    keeps("homograph: an adjective's -ом beside -ого (сыро́м, not сы́ром)", u"В углу сыром, где тлеет печь,"_s);
    keeps("a short form whose feminine takes the ending: the full form's stress (высо́ки)", u"Высоки горы, тих закат,"_s);
    keeps("a past stressed on its prefix takes its root too (приня́ли)", u"Они приняли бой с утра"_s);
    keeps("a participle in -ённый stressed before its suffix (вру́ченный)", u"И врученный тобой букет"_s);
    keeps("a doublet of today's norm: кровото́чит beside кровоточи́т", u"И рана кровоточит вновь,"_s);
    keeps("a reflexive past on its ending: сдался́ beside сда́лся", u"И он сдался без боя вдруг,"_s);
    keeps("older stress: сча́стливый", u"Имел он счастливый талант"_s);
    keeps("older stress: музы́ка", u"Музыка уж греметь устала;"_s);
    keeps("older stress: не́званых", u"И незваных гостей бранит;"_s);
    keeps("older stress at the rhyme: ожило́, not о́жило", u"В отжившем сердце ожило;"_s);
    keeps("two-syllable function word: или", u"Или блистали, мой читатель;"_s);
    keeps("two-syllable function word: между", u"Между Онегиным и мной,"_s);
    keeps("proclitic phrase: на́ зиму", u"Солила на зиму грибы,"_s);
    keeps("proclitic phrase: не́ было", u"Которых не было и нет"_s);
    // The negation stands on strong place 7 and the verb on weak place 8. Reading the two as one
    // phrase stressed on the negation keeps the line; a stress on the verb would fall off the
    // beat.
    keeps("proclitic phrase at the line's end: не́ был", u"И я в краю том долго не был,"_s);
    keeps("a preposition's phrase at the line's end keeps the rhyme's stress: без то́лку",
          u"Читал, читал, а всё без толку:"_s);
    keeps("an imperative plural keeps its singular's stress: разбуди́те", u"Меня вы разбудите рано"_s);
    keeps("the poet's mark on a proclitic: за́ полдень", u"Проснётся за́ полдень, и снова"_s);
    keeps("an editor's ё: звёздами as звезда́ми", u"Звёздами падая на брег."_s);
    keeps("an editor's ё: опёрлась as оперла́сь", u"Дрожащей ручкой опёрлась"_s);
    keeps("a wrong table entry: по́мните", u"Давал я. Помните ль, друзья?"_s);
    keeps("an enclitic at the line's end: где вы?", u"Мои богини! что вы? где вы?"_s);
    // The last word is syllable 7 and carries the fourth foot. Left unstressed, it would leave the
    // line with its last stress on syllable 5, one foot short of the stanza.
    keeps("the answer да ends a line stressed", u"Ты любишь ли меня? О да!"_s);
    keeps("a grave accent is a secondary stress", u"И нѐдосту́пно высоко"_s);
    keeps("a speaker's name is outside the metre", u"ТАТЬЯНА."_s);
    // Read as verse this would be an iamb of five feet among lines of four. The row expects no
    // mark and no expected length, so the bracketed text must be left out of the count.
    keeps("a stage direction in angle brackets is outside the metre", u"<Уходит в сад, задумавшись глубоко>"_s);
    // Breaks, each a real line of «Онегин» broken once.
    QTest::newRow("broken: a monosyllable inserted") << u"Имел он сад счастливый талант"_s << false
                                                     << std::vector<int>{8} << 0;
    // Both kinds of break at once: dropping a syllable moves the end of the line to syllable 6, a
    // weak place, and also leaves it short of the four feet it is held to.
    QTest::newRow("broken: a monosyllable dropped") << u"Кругом шум и теснота;"_s << false
                                                    << std::vector<int>{6} << 4;
    QTest::newRow("broken: a word stressed elsewhere") << u"И лучше придумать не мог."_s << false
                                                       << std::vector<int>{4} << 0;
    QTest::newRow("broken: neighbours swapped") << u"И выдумать лучше не мог."_s << false
                                                << std::vector<int>{4} << 0;
    // ...and words those readings leave alone.
    QTest::newRow("broken: a short form of a fixed stress (краси́вы)") << u"Так красивы сады весной"_s << false
                                                                   << std::vector<int>{2} << 0;
    // A stress on the prefix would fall on strong place 1 and save the line, as the root stress
    // does for the similar verb above. That reading must not be offered here, so the stress stays
    // on syllable 2 and is marked.
    QTest::newRow("broken: a past stressed on its root only (прогна́ли)") << u"Вон прогнали его с двора"_s << false
                                                                      << std::vector<int>{2} << 0;
    QTest::newRow("broken: a participle stressed before its suffix (зава́ленной)")
        << u"Под заваленной снегом крышей"_s << false << std::vector<int>{2} << 0;
    QTest::newRow("broken: a noun's -ом on its stem (до́мом)") << u"И в нём домом зовут острог"_s << false
                                                           << std::vector<int>{2} << 0;
    // The stresses fall on the beat, so off is empty; the line fails because it has five feet
    // where the stanza has four.
    QTest::newRow("broken: a foot too many") << u"Мой старый дядя самых честных правил,"_s << false
                                             << std::vector<int>{} << 4;
    QTest::newRow("broken: a foot too few") << u"И выдумать не мог."_s << false << std::vector<int>{} << 4;
}

void TestMetre::marks()
{
    QFETCH(QString, line);
    QFETCH(bool, fits);
    QFETCH(std::vector<int>, off);
    QFETCH(int, expectedFeet);
    const QString verse = u"Мой дядя самых честных правил,\n"
                          "Когда не в шутку занемог,\n"
                          "Он уважать себя заставил\n"_s
                          + line + u"\nИ лучше выдумать не мог."_s;
    const TextScan text = scanText(verse);
    QCOMPARE(metreName(stanzaOf(text, 3).metre), "iamb");
    const LineVerdict &verdict = lineAt(text, 3);
    QCOMPARE(verdict.fits, fits);
    // An empty list in a row means that off is not compared, rather than that it must be empty.
    // For accepted lines the check on fits carries the weight, and for lines of a wrong length the
    // one on expectedFeet does.
    if (!off.empty())
        QCOMPARE(verdict.off, off);
    QCOMPARE(verdict.expectedFeet, expectedFeet);
    for (int other : {0, 1, 2, 4})
        QVERIFY2(lineAt(text, other).fits, qPrintable(u"line %1 marked"_s.arg(other)));
}

// The poem holds its stanzas: a quatrain with one broken line keeps the
// poem's iamb and the line is marked; an alternation of feet is no break;
// a fable's free lengths stay free.
void TestMetre::stanzaHeldByPoem()
{
    const QString first = u"Мой дядя самых честных правил,\nКогда не в шутку занемог,\n"
                          "Он уважать себя заставил\nИ лучше выдумать не мог.\n\n"_s;
    // The extra word closes the third line of the second stanza on syllable 8, after the last
    // strong place. The indexes below count inside that stanza, unlike the numbers given to
    // lineAt(), which run through the text.
    const TextScan held = scanText(first + u"Его пример другим наука;\nНо, боже мой, какая скука\n"
                                           "С больным сидеть и день и ночь лес,\nНе отходя ни шагу прочь!"_s);
    QCOMPARE(metreName(held.stanzas[1].metre), "iamb");
    QVERIFY(!held.stanzas[1].lines[2].fits);
    QVERIFY(held.stanzas[1].lines[0].fits);

    // The second stanza has lines of two, two, one, one and two feet. They must not make the
    // scanner hold the four-foot lines of the first stanza to some other length.
    const TextScan alternating = scanText(u"Я помню чудное мгновенье:\nПередо мной явилась ты,\n"
                                          "Как мимолётное виденье,\nКак гений чистой красоты.\n\n"
                                          "Ночной зефир\nСтруит эфир.\nШумит,\nБежит\nГвадалквивир."_s);
    for (const LineVerdict &line : alternating.stanzas[0].lines)
        QCOMPARE(line.expectedFeet, 0);
    // Unrhymed, a closing short line that another line matches is the alternation, not a punch line.
    const TextScan unrhymed = scanText(u"Ветер воет за окошком\nНочью тёмной,\nСнег летит по всем дорогам\nБелой ночью."_s);
    for (const LineVerdict &line : unrhymed.stanzas[0].lines)
        QVERIFY2(line.fits, qPrintable(line.pattern));

    // Two quatrains are too few for each place alone; the alternation through
    // both holds a line to its length.
    const QString georgia = u"Тобой, одной тобой... Унынья моего\nНичто не мучит, не тревожит,\n"
                            "И сердце вновь горит и любит — оттого,\nЧто не любить оно не может.\n\n"
                            "На холмах Грузии лежит ночная мгла;\nШумит Арагва предо мною.\n"
                            "Мне грустно и легко; печаль моя светла;\nПечаль моя полна тобою,"_s;
    // Binding the loop to the member keeps the temporary scan alive until the loop ends. A
    // function call that returned a reference into the temporary would not do so before C++23.
    for (const StanzaScan &stanza : scanText(georgia).stanzas)
        for (const LineVerdict &line : stanza.lines)
            QCOMPARE(line.expectedFeet, 0);
    // replace() changes its string in place, so it works on a copy. The added word brings two
    // syllables, turning twelve into fourteen: the line has seven feet and must be held to the six
    // of its place.
    const TextScan longer = scanText(QString(georgia).replace(u"любит —"_s, u"любит нежно —"_s));
    QCOMPARE(metreName(longer.stanzas[0].metre), "iamb");
    QCOMPARE(longer.stanzas[0].lines[2].expectedFeet, 6);
    QVERIFY(longer.stanzas[0].lines[1].fits);

    const TextScan fable = scanText(u"Уж сколько раз твердили миру,\nЧто лесть гнусна, вредна; но только всё не впрок,\n"
                                    "И в сердце льстец всегда отыщет уголок.\nВороне где-то бог послал кусочек сыру;\n"
                                    "На ель Ворона взгромоздясь,\nПозавтракать было совсем уж собралась,\n"
                                    "Да призадумалась, а сыр во рту держала."_s);
    QCOMPARE(metreName(fable.stanzas[0].metre), "iamb");
    QVERIFY(fable.stanzas[0].variableFeet);
    // Counts the lines held to any length at all. The fable's lines have four, six, six, six,
    // four, six and six feet, and none of them may be measured against another.
    int held5 = 0;
    for (const LineVerdict &line : fable.stanzas[0].lines)
        held5 += line.expectedFeet > 0 ? 1 : 0;
    QCOMPARE(held5, 0);
}

// What a fragment of two to four lines proves about its feet: the odd line
// of three is held only to its rhyme partner's length, two long lines of
// three set it before a punch line, and one broken line of two is marked.
void TestMetre::shortFragmentFeet_data()
{
    QTest::addColumn<QString>("verse");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("expectedFeet");

    // The middle line has five feet and rhymes with the first, which has four, so it is held to 4.
    // In the next row the five-foot line has no rhyme partner and is left alone.
    QTest::newRow("three lines: the odd one rhymes with one of the two")
        << u"Мой дядя самых честных правил,\nОн уважать себя давно заставил\nКогда не в шутку занемог,"_s << 1 << false << 4;
    QTest::newRow("three lines: an odd line that rhymes with none stays free")
        << u"Мой дядя самых честных правил,\nОн уважать себя заставил\nКогда не в шутку тяжко занемог,"_s << 2 << true << 0;
    // The long lines have four, five and four feet, and the closing line has one. The two of equal
    // length outvote the third, which is held to 4; the short closing line takes no part.
    QTest::newRow("before a punch line two of the three long lines decide")
        << u"Мой дядя самых честных правил,\nКогда не в шутку тяжко занемог,\nОн уважать себя заставил\nИзрядно."_s << 1
        << false << 4;
    QTest::newRow("the punch line itself is a form, not a slip")
        << u"Мой дядя самых честных правил,\nКогда не в шутку занемог,\nОн уважать себя заставил\nИзрядно."_s << 3
        << true << 0;
    // The line breaks on syllables 2 and 6, yet it has the eight syllables of four feet. It is
    // marked for its stresses and expectedFeet stays 0.
    QTest::newRow("two lines, one broken: marked, not read as free verse")
        << u"Мой дядя самых честных правил,\nКогда шутку занемог лес,"_s << 1 << false << 0;
    // Read as amphibrach only with июльску́ю and Авгу́сте, the quatrain had no broken line.
    QTest::newRow("a quatrain with pyrrhics and a broken line keeps its iamb")
        << u"Люблю июльскую я вьюгу,\nИ дождь я в августе люблю,\nЛюблю, летом что я без друга,\n"
           "Но докторам я не грублю."_s
        << 2 << false << 0;
}

void TestMetre::shortFragmentFeet()
{
    QFETCH(QString, verse);
    QFETCH(int, line);
    QFETCH(bool, fits);
    QFETCH(int, expectedFeet);
    const TextScan text = scanText(verse);
    QCOMPARE(metreName(stanzaOf(text, line).metre), "iamb");
    QCOMPARE(lineAt(text, line).fits, fits);
    QCOMPARE(lineAt(text, line).expectedFeet, expectedFeet);
    // The first line of the verses above is a regular iamb and is not itself the one under test,
    // so a mark on it would mean that the break was blamed on the wrong line.
    QVERIFY(lineAt(text, 0).fits);
}

// The metre a fragment of two or three lines is read in where the fewest
// breaks fall to a metre most of its lines break: a line of iambs shifted by
// a monosyllable before it reads in a trochee throughout, yet the two lines
// around it keep the iamb, and it is marked there; half the lines of a couplet
// are no such evidence.
void TestMetre::fragmentMetre_data()
{
    QTest::addColumn<QString>("verse");
    QTest::addColumn<Metre>("metre");
    QTest::addColumn<std::vector<int>>("marked");

    QTest::newRow("a monosyllable before a line's first word: the iamb kept, the line marked")
        << u"И запоздалый склад речей;\nМосковских франтов и Цирцей\nсвет привлечь насмешливые взгляды!.."_s
        << Metre::Iamb << std::vector<int>{2};
    QTest::newRow("a monosyllable before a feminine line's first word")
        << u"Достался в плен: драгой залог!\nНовейший Регул, чести бог,\nсвет готовый вновь предаться узам,"_s
        << Metre::Iamb << std::vector<int>{2};
    QTest::newRow("the lines as written: the iamb, nothing marked")
        << u"И запоздалый склад речей;\nМосковских франтов и Цирцей\nПривлечь насмешливые взгляды!.."_s << Metre::Iamb
        << std::vector<int>{};
    // Three lines, two with a slip each (у́тром, ма́ленький): one stress in
    // five off the beat is still the trochee, not free verse.
    QTest::newRow("three lines of trochees with two slipped words: the trochee kept, both marked")
        << u"Выхожу утром я на дорогу;\nСквозь туман маленький путь блестит;\nНочь тиха. Пустыня внемлет богу,"_s
        << Metre::Trochee << std::vector<int>{0, 1};
    // Вот shifts the rest of its line by a syllable, breaking it at every
    // stress: one slip all the same.
    QTest::newRow("three lines of trochees, one shifted by a monosyllable, one slipped: the trochee kept, both marked")
        << u"Вот выхожу один я на дорогу;\nСквозь туман маленький путь блестит;\nНочь тиха. Пустыня внемлет богу,"_s
        << Metre::Trochee << std::vector<int>{0, 1};
    QTest::newRow("three lines of dolnik read as a trochee leave its strong places empty: dolnik, nothing marked")
        << u"Девушка пела в церковном хоре\nО всех усталых в чужом краю,\nО всех кораблях, ушедших в море,"_s
        << Metre::Dolnik << std::vector<int>{};
    // Blank verse: no rhyme holds a last monosyllable's stress on a weak
    // place, so it leans on the stress before it (пу́ть наш) or is a known
    // phrase's weak word (на́ ночь); where the line rhymes, the rhyme holds it.
    QTest::newRow("blank verse: a last monosyllable leans, the iamb kept, nothing marked")
        << u"Я вышел в сад, когда стемнело, на ночь\nОставив дом и двери не закрыв.\nЛуна плыла над спящими полями,\n"
           u"Мы долго шли, и был окончен путь наш."_s
        << Metre::Iamb << std::vector<int>{};
    // The first line is the same as in the row before, with its last word on weak syllable 10.
    // There nothing rhymes and the word may lean on its neighbour; here the next line rhymes with
    // it, which holds the stress in place and makes it a break.
    QTest::newRow("rhymed: the last monosyllable keeps its stress, the line marked")
        << u"Я вышел в сад, когда стемнело, на ночь\nОставив дом, и все ушли мы прочь."_s << Metre::Iamb
        << std::vector<int>{0};
    // Names read by guess (Питер Пэна) and тетю (тётю) break the dactyl in both lines.
    QTest::newRow("a couplet of dactyls misread in both lines is no iamb")
        << u"Рыжий мальчишка играл в Питер Пэна,\nТочно попала стрела тетю Свету."_s << Metre::Dolnik
        << std::vector<int>{};
}

void TestMetre::fragmentMetre()
{
    QFETCH(QString, verse);
    QFETCH(Metre, metre);
    QFETCH(std::vector<int>, marked);
    const TextScan text = scanText(verse);
    QCOMPARE(text.stanzas.size(), size_t(1));
    QCOMPARE(metreName(text.stanzas[0].metre), metreName(metre));
    // Unlike the off list of a verdict, this one collects line numbers, not syllables. They are
    // gathered in reading order, so the marked column has to list them in ascending order.
    std::vector<int> off;
    for (const LineVerdict &line : text.stanzas[0].lines)
        if (!line.fits)
            off.push_back(line.line);
    QCOMPARE(off, marked);
}

// A line's end may take a reading its word lacks to rhyme (неведе́ньем
// joining -еньем), but not to make a third line of a pair: клятвой in
// place of платок stays broken, though клятво́й would rhyme with собой, рукой.
void TestMetre::lineEndRhymeTakesNoThirdLine()
{
    const QString tatiana = u"Татьяна в лес; медведь за нею;\nСнег рыхлый по колено ей;\nТо длинный сук её за шею\n"
                            "Зацепит вдруг, то из ушей\nЗлатые серьги вырвет силой;\nТо в хрупком снеге с ножки милой\n"
                            "Увязнет мокрый башмачок;\nТо выронит она клятвой;\nПоднять ей некогда; боится,\n"
                            "Медведя слышит за собой\nИ даже трепетной рукой\nОдежды край поднять стыдится;"_s;
    // The replaced word is stressed on syllable 6, a weak place. A stress on its last syllable, 7,
    // would suit both the metre and a rhyme further down, so this shows that the rhyme rule holds
    // back. With the proper word put back, the same line fits.
    const TextScan broken = scanText(tatiana);
    QVERIFY(!lineAt(broken, 7).fits);
    QCOMPARE(lineAt(broken, 7).off, std::vector<int>{6});
    QVERIFY(scanText(QString(tatiana).replace(u"клятвой"_s, u"платок"_s)).stanzas[0].lines[7].fits);
    // Nor by a truncated rhyme: печали́ would answer боли́т, which rhymes with спит already.
    const TextScan truncated = scanText(u"Пастух беспечно в поле спит,\nДавно ушли все печали.\nИ сердце больше не болит."_s);
    QVERIFY(!lineAt(truncated, 1).fits);
    QCOMPARE(lineAt(truncated, 1).off, std::vector<int>{6});

    // The opposite case: the second line's last word has its usual stress on weak syllable 6. The
    // reading that rhymes with the first line moves it to strong place 7, and here it must be
    // accepted, leaving the whole passage unmarked.
    const TextScan chain = scanText(u"И что ж нашёл я с изумленьем?\nОни, суровым неведеньем\nПугая робкую любовь,\n"
                                    "Её привлечь умели вновь,\nПо крайней мере, сожаленьем,\nПо крайней мере, звук речей\n"
                                    "Казался иногда нежней,\nИ с легковерным ослепленьем\nОпять любовник молодой\n"
                                    "Бежал за милой суетой."_s);
    for (const LineVerdict &line : chain.stanzas[0].lines)
        QVERIFY2(line.fits, qPrintable(u"line %1 marked"_s.arg(line.line)));
}

// The kind of ending follows from the syllables after the last stress: none is masculine, one
// feminine, two dactylic, and three or more hyperdactylic. The written mark in the hyperdactylic
// row fixes the stress, leaving three syllables after it.
void TestMetre::clausula_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<Clausula>("clausula");

    QTest::newRow("masculine") << u"Когда не в шутку занемог"_s << Clausula::Masculine;
    QTest::newRow("feminine") << u"Мой дядя самых честных правил,"_s << Clausula::Feminine;
    QTest::newRow("dactylic") << u"Тучки небесные, вечные странники!"_s << Clausula::Dactylic;
    QTest::newRow("hyperdactylic") << u"Повели его на ви́селицу"_s << Clausula::Hyperdactylic;
    // The count runs to the end of the line, not of the stressed word: the unstressed particle
    // adds the one syllable that makes the ending feminine.
    QTest::newRow("an unstressed word after the stress") << u"Не так ли"_s << Clausula::Feminine;
    QTest::newRow("a monosyllable at the end") << u"И день и ночь"_s << Clausula::Masculine;
    QTest::newRow("no vowel") << u"Брр!"_s << Clausula::None;
}

void TestMetre::clausula()
{
    QFETCH(QString, line);
    QFETCH(Clausula, clausula);
    const TextScan text = scanText(line);
    // A line without a vowel must still yield a verdict, with no clausula. If it were left out of
    // the scan, lineAt() would abort the program instead of failing one row.
    QCOMPARE(clausulaName(lineAt(text, 0).clausula), clausulaName(clausula));
}

void TestMetre::cachedLines()
{
    // The window scans each line once and decides its stanza again on every
    // edit: the verdict must be the one a whole scan gives.
    const QString verse = u"Буря мглою небо кроет,\nВихри снежные крутя;\n\nТо, как зверь, она завоет,\n"
                          "То заплачет, как дитя."_s;
    const TextScan whole = scanText(verse);
    std::vector<LineScan> cache;
    for (const QString &line : verse.split(u'\n'))
        cache.push_back(scanLine(line));
    const TextScan pieces = summarise({scanStanza({&cache[0], &cache[1]}, 0), scanStanza({&cache[3], &cache[4]}, 3)});
    // Comes before the loop, which indexes both results by the stanzas of the whole scan.
    QCOMPARE(pieces.stanzas.size(), whole.stanzas.size());
    for (size_t s = 0; s < whole.stanzas.size(); ++s) {
        QCOMPARE(pieces.stanzas[s].firstLine, whole.stanzas[s].firstLine);
        QCOMPARE(pieces.stanzas[s].rhymeScheme, whole.stanzas[s].rhymeScheme);
        for (size_t l = 0; l < whole.stanzas[s].lines.size(); ++l) {
            QCOMPARE(pieces.stanzas[s].lines[l].line, whole.stanzas[s].lines[l].line);
            QCOMPARE(pieces.stanzas[s].lines[l].pattern, whole.stanzas[s].lines[l].pattern);
        }
    }
    // A hyphen stands for a line without a rhyme. The endings here do rhyme with the first
    // stanza's, so the expected value shows that rhymes are sought within one stanza.
    QCOMPARE(pieces.stanzas[1].rhymeScheme, u"--"_s);
    QCOMPARE(metreName(pieces.metre), "trochee");
    QCOMPARE(pieces.feet, 4);
}

// None of these texts has an expected metre. They stress size and odd characters, and a crash or a
// hang would show up as a failure of the run.
void TestMetre::hostileInput_data()
{
    QTest::addColumn<QString>("text");

    // Three characters repeated 350000 times make 1050000, all in one line of one-syllable words.
    QTest::newRow("a line of a million characters") << u"ма "_s.repeated(350000);
    QTest::newRow("one word of 500 letters") << u"ма"_s.repeated(250);
    QTest::newRow("Latin, digits, emoji") << u"Hello 1234 😀 мир\nмир 😀"_s;
    // The text opens with a stress mark that has no letter before it, then half of a surrogate
    // pair, a vowel with two marks and a null character. A scanner that looks back from a mark or
    // counts vowels meets the edge cases here.
    QTest::newRow("lone marks and surrogates")
        << (QString(QChar(0x0301)) + QChar(0xD800) + u"а\u0301\u0301 о"_s + QChar(0) + u"\nы"_s);
    QTest::newRow("a stanza of many short lines") << u"да\n"_s.repeated(20000);
}

void TestMetre::hostileInput()
{
    QFETCH(QString, text);
    const TextScan scan = scanText(text);
    for (const StanzaScan &stanza : scan.stanzas) {
        // Whatever the input, two lengths must agree: the rhyme scheme has one character per line
        // and the pattern one per syllable. The casts bring the counts to the type that size() of
        // a QString returns, as QCOMPARE needs matching types.
        QCOMPARE(stanza.rhymeScheme.size(), qsizetype(stanza.lines.size()));
        for (const LineVerdict &line : stanza.lines)
            QCOMPARE(line.pattern.size(), qsizetype(line.syllables));
    }
}

// Supplies a main() that creates no application object, so the tests must not rely on an event
// loop. The moc output is included after it because the class is defined in this source file and
// the generated code needs to see that definition.
QTEST_APPLESS_MAIN(TestMetre)
#include "tst_metre.moc"
