// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Rhyme.h"
#include "scansion/Scan.h"

#include <QTest>

using namespace scansion;
using namespace Qt::StringLiterals;

namespace {

// A word written with U+0301 after its stressed vowel ("пра́вил"); a word with ё
// or of one vowel needs no mark. Any words after a space lean on it unstressed.
RhymeKey markedKey(const QString &marked)
{
    // Only the first space divides: "та́к же" gives the word "та́к" and the rest "же", which goes
    // to rhymeKey() apart from the word.
    const qsizetype space = marked.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? marked : marked.left(space);
    const QString after = space < 0 ? QString() : marked.mid(space + 1);
    QString key;
    // Counts vowels from zero, not letters; -1 means that no stress has been found yet.
    int vowel = -1;
    int vowels = 0;
    for (const QChar c : word) {
        // The mark follows its vowel, which has been counted by then, hence the minus one. In
        // "заста́вил" two vowels precede the mark, so the index is 1. Skipping the mark keeps it
        // out of the key, which must hold plain letters.
        if (c == QChar(0x0301)) {
            vowel = vowels - 1;
            continue;
        }
        // Only lowercase letters are listed, and ё as one character, so test words have to be
        // written that way or the stress index goes wrong.
        if (QStringView(u"аеёиоуыэюя").contains(c))
            ++vowels;
        key += c;
    }
    // Unmarked: stressed on ё, or the only vowel.
    for (qsizetype i = 0, seen = 0; vowel < 0 && i < key.size(); ++i) {
        // Tested before the vowel is counted, so that seen is still its own index: in "полёт" the
        // о makes seen 1, and ё is vowel 1.
        if (key[i] == u'ё')
            vowel = int(seen);
        if (QStringView(u"аеёиоуыэюя").contains(key[i]))
            ++seen;
    }
    // With neither mark nor ё the first vowel is taken, which is right for a word of one vowel. A
    // longer word left unmarked would silently be stressed on its first syllable. A word without
    // vowels also gets 0, and rhymeKey() has to cope with it.
    vowel = std::max(vowel, 0);
    return rhymeKey(key, vowel, after);
}

} // namespace

// The tests climb from single keys to pairs, then to schemes built from line ends, and last to
// whole stanzas, where scanText() finds the stresses itself. All but the last take their stresses
// from markedKey(), so a failure in lineEnds() alone points to the reading of the verse rather
// than to the comparison of sounds.
class TestRhyme final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pairs_data();
    void pairs();
    void degrees_data();
    void degrees();
    void looseRhymes_data();
    void looseRhymes();
    void key_data();
    void key();
    void scheme_data();
    void scheme();
    void lineEnds_data();
    void lineEnds();
};

void TestRhyme::pairs_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("expected");

    // Rhymes by sound.
    QTest::newRow("feminine, exact") << u"пра́вил"_s << u"заста́вил"_s << true;
    QTest::newRow("masculine, closed") << u"занемо́г"_s << u"мог"_s << true;
    // When the stressed vowel ends the word it is not enough by itself: the consonant before it,
    // the support, has to agree too. Here both have к; "рука́" and "луна́" below share only the
    // vowel and do not rhyme.
    QTest::newRow("masculine, open: same sound before the vowel") << u"рука́"_s << u"река́"_s << true;
    QTest::newRow("masculine, open: the glide of я") << u"моя́"_s << u"твоя́"_s << true;
    QTest::newRow("masculine, soft л before и") << u"земли́"_s << u"вдали́"_s << true;
    QTest::newRow("final д devoiced to т") << u"плод"_s << u"вот"_s << true;
    QTest::newRow("final б devoiced to п") << u"дуб"_s << u"тулу́п"_s << true;
    QTest::newRow("final г devoiced to к") << u"рог"_s << u"поро́к"_s << true;
    QTest::newRow("з devoiced before к") << u"ска́зка"_s << u"ла́ска"_s << true;
    QTest::newRow("soft sign: вь and вь") << u"любо́вь"_s << u"вновь"_s << true;
    // The letter г is heard as в here, which gives both words the same support before the stressed
    // о.
    QTest::newRow("-ого read with в, stressed") << u"его́"_s << u"торжество́"_s << true;
    QTest::newRow("-ого read with в, unstressed") << u"друго́го"_s << u"сло́ва"_s << true;
    QTest::newRow("unstressed е and и reduce alike") << u"мо́ре"_s << u"зо́ри"_s << true;
    QTest::newRow("unstressed о and а reduce alike") << u"сло́во"_s << u"осно́ва"_s << true;
    QTest::newRow("-тся sounds as -ца") << u"смеётся"_s << u"коло́дца"_s << true;
    QTest::newRow("ё rhymes with о") << u"полёт"_s << u"вперёд"_s << true;
    QTest::newRow("inexact: ё against е") << u"утомлённый"_s << u"блаже́нный"_s << true;
    QTest::newRow("inexact: е written for ё") << u"приве́л"_s << u"престо́л"_s << true;
    QTest::newRow("inexact: an open end against a final й") << u"стихи́"_s << u"стихи́й"_s << true;
    QTest::newRow("inexact: a final й dropped") << u"ми́лый"_s << u"си́лы"_s << true;
    // The two sides reach the same sounds by different routes: on the left "же" comes in as a
    // separate word after the stress, on the right it is part of the word.
    QTest::newRow("an unstressed word leaning on the rhyme") << u"та́к же"_s << u"та́кже"_s << true;

    // Not rhymes.
    QTest::newRow("stressed vowels differ") << u"ночь"_s << u"ключ"_s << false;
    QTest::newRow("clausulas differ") << u"пра́вил"_s << u"занемо́г"_s << false;
    QTest::newRow("open masculine: sounds before differ") << u"рука́"_s << u"луна́"_s << false;
    // This row and the next expect a rhyme and show how far supports may differ: б and п part only
    // in voice, and a soft н may stand against the glide of я.
    QTest::newRow("open masculine: voiced against voiceless before") << u"мольба́"_s << u"толпа́"_s << true;
    QTest::newRow("open masculine: soft sound against the glide") << u"меня́"_s << u"я"_s << true;
    // One word ends in its stressed vowel and the other goes on with a consonant, and the supports
    // н and д differ as well.
    QTest::newRow("open against closed masculine") << u"дно"_s << u"дом"_s << false;
    QTest::newRow("feminine, consonants differ") << u"до́ма"_s << u"до́чка"_s << false;
    QTest::newRow("same vowel, different endings") << u"ле́то"_s << u"не́бо"_s << false;
}

void TestRhyme::pairs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, expected);
    const RhymeKey a = markedKey(first);
    const RhymeKey b = markedKey(second);
    // Without this check a row that expects false could pass merely because a word yielded no key.
    QVERIFY2(a.isValid() && b.isValid(), "both words have a rhyming part");
    QCOMPARE(rhymes(a, b), expected);
    // Rhyming has to be symmetric, so each row is tried in both orders.
    QCOMPARE(rhymes(b, a), expected);
}

void TestRhyme::degrees_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("degree");
    // The degrees travel as plain int, so the column and QCOMPARE need to know nothing of the
    // enumeration.
    const int exact = int(RhymeDegree::Exact);
    const int approximate = int(RhymeDegree::Approximate);
    const int none = int(RhymeDegree::None);

    QTest::newRow("exact: the same sound") << u"пра́вил"_s << u"заста́вил"_s << exact;
    // Both з are devoiced before the voiceless consonants that follow, so the spellings зк and зск
    // come to the same sound.
    QTest::newRow("exact: spelled apart, heard alike") << u"у́зкий"_s << u"францу́зский"_s << exact;
    // The rhyming part runs on past the end of the stressed word: "я" supplies the last syllable
    // that "босы́е" has within itself.
    QTest::newRow("exact: an enclitic leaning on the word") << u"колбасы́ я"_s << u"босы́е"_s << exact;
    QTest::newRow("exact: a pronoun after a stressed word") << u"что́ ты"_s << u"дремо́ты"_s << exact;
    // An open end may meet a closed one when the support agrees, here т. The pair "рука́" and
    // "места́х" below has к against т and is no rhyme.
    QTest::newRow("approximate: truncated, мечта́ / места́х") << u"мечта́"_s << u"места́х"_s << approximate;
    QTest::newRow("approximate: truncated, уже́ / фуже́р") << u"уже́"_s << u"фуже́р"_s << approximate;
    // The final н and м are both nasals, which is near enough; "сон" and "сок" below end in
    // consonants of different kinds and are refused.
    QTest::newRow("approximate: the final consonant, сон / стариком") << u"сон"_s << u"старико́м"_s << approximate;
    QTest::newRow("approximate: the final consonant, дух / круг") << u"дух"_s << u"круг"_s << approximate;
    QTest::newRow("approximate: after the unstressed vowel") << u"широ́кой"_s << u"ро́кот"_s << approximate;
    QTest::newRow("approximate: inexact, а́лых / вокза́лов") << u"а́лых"_s << u"вокза́лов"_s << approximate;
    QTest::newRow("approximate: a final consonant missing") << u"то́нны"_s << u"ваго́нном"_s << approximate;
    QTest::newRow("approximate: a masculine cluster, восто́рг / восто́к") << u"восто́рг"_s << u"восто́к"_s << approximate;
    // Stressed vowels may differ here because everything around them agrees: к before, and the
    // same syllable after. The rows "ма́ло / ми́ло" and "до́м / ды́м" below mark the limits,
    // another support and a masculine end.
    QTest::newRow("approximate: deep, other stressed vowels, эко́ном / стака́ном") << u"эко́ном"_s << u"стака́ном"_s << approximate;
    // After н the difference between к and г is let pass. Between vowels, as in "пото́ке / ито́ги"
    // below, it is plainly heard and breaks the rhyme.
    QTest::newRow("approximate: a stop's voice after a consonant, та́нка / та́нго") << u"та́нка"_s << u"та́нго"_s << approximate;
    QTest::newRow("approximate: a final т hardly heard, ме́ст / ле́с") << u"ме́ст"_s << u"ле́с"_s << approximate;
    // The shared support б carries this pair, although the closing sounds differ.
    QTest::newRow("approximate: soft л against й on one support, бо́ль / тобо́й") << u"бо́ль"_s << u"тобо́й"_s << approximate;
    QTest::newRow("approximate: voiceless on one support, за́д / бальза́к") << u"за́д"_s << u"бальза́к"_s << approximate;
    QTest::newRow("approximate: a final consonant of its kind, о́сень / во́семь") << u"о́сень"_s << u"во́семь"_s << approximate;
    QTest::newRow("approximate: a final consonant dropped, па́мять / пла́мя") << u"па́мять"_s << u"пла́мя"_s << approximate;

    // False pairs that must stay false.
    QTest::newRow("none: clausulas differ, всемиро́вой / веще́й") << u"всемиро́вой"_s << u"веще́й"_s << none;
    // Both words end in a stressed vowel and й, but the vowels differ, and a common final й does
    // not make up for that.
    QTest::newRow("none: -ей against -ой, веще́й / веково́й") << u"веще́й"_s << u"веково́й"_s << none;
    QTest::newRow("none: clausulas differ, зва́ло / тоско́й") << u"зва́ло"_s << u"тоско́й"_s << none;
    QTest::newRow("none: truncated, but another sound before") << u"рука́"_s << u"места́х"_s << none;
    QTest::newRow("none: a final й, but another sound before, глубине́ / е́й") << u"глубине́"_s << u"е́й"_s << none;
    QTest::newRow("none: open against closed, дно / дом") << u"дно"_s << u"дом"_s << none;
    QTest::newRow("none: consonants after the stress differ") << u"до́ма"_s << u"до́чка"_s << none;
    QTest::newRow("none: same vowel, another consonant") << u"ле́то"_s << u"не́бо"_s << none;
    QTest::newRow("none: masculine, consonants of other kinds") << u"сон"_s << u"сок"_s << none;
    QTest::newRow("none: a cluster's consonant and another support, наве́рх / все́х") << u"наве́рх"_s << u"все́х"_s << none;
    QTest::newRow("none: a cluster's consonant and another support, огра́д / леопа́рд") << u"огра́д"_s << u"леопа́рд"_s << none;
    QTest::newRow("none: a final л soft in one end, another support, сти́ль / колеси́л") << u"сти́ль"_s << u"колеси́л"_s << none;
    QTest::newRow("none: a stop's voice between the vowels, пото́ке / ито́ги") << u"пото́ке"_s << u"ито́ги"_s << none;
    QTest::newRow("none: voiceless on another support, особня́к / отня́ть") << u"особня́к"_s << u"отня́ть"_s << none;
    QTest::newRow("none: stressed vowels differ") << u"ночь"_s << u"ключ"_s << none;
    QTest::newRow("none: other stressed vowels, another support, ма́ло / ми́ло") << u"ма́ло"_s << u"ми́ло"_s << none;
    QTest::newRow("none: other stressed vowels in a masculine end, до́м / ды́м") << u"до́м"_s << u"ды́м"_s << none;
}

void TestRhyme::degrees()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, degree);
    const RhymeKey a = markedKey(first);
    const RhymeKey b = markedKey(second);
    const RhymeMatch ab = compareRhymes(a, b);
    QCOMPARE(int(ab.degree), degree);
    QCOMPARE(int(compareRhymes(b, a).degree), degree);
    // Ties the two functions together for the rows of this table: a pair that compares as anything
    // but None also counts as a rhyme. Pairs that are approximate and yet not rhymes belong in
    // looseRhymes_data(), since here they would fail.
    QCOMPARE(rhymes(a, b), degree != int(RhymeDegree::None));
}

void TestRhyme::looseRhymes_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("offered");
    // Only the consonant between the vowels differs, т against ч, while the support в and the
    // final syllable agree. "ле́то / не́бо" also changes one consonant, but its support differs as
    // well, so it is not offered.
    QTest::newRow("one consonant, the same support, ве́тер / ве́чер") << u"ве́тер"_s << u"ве́чер"_s << true;
    QTest::newRow("the two liquids, го́род / хо́лод") << u"го́род"_s << u"хо́лод"_s << true;
    QTest::newRow("the two nasals, до́ма / то́на") << u"до́ма"_s << u"то́на"_s << true;
    QTest::newRow("another consonant on another support, ле́то / не́бо") << u"ле́то"_s << u"не́бо"_s << false;
    QTest::newRow("two consonants, ве́тер / ве́щий") << u"ве́тер"_s << u"ве́щий"_s << false;
    // The shared support ст does not help here: this looseness is not extended to masculine ends.
    QTest::newRow("a masculine end, сто́л / сто́н") << u"сто́л"_s << u"сто́н"_s << false;
    QTest::newRow("a stop's voice, heard, пото́ке / ито́ги") << u"пото́ке"_s << u"ито́ги"_s << false;
}

// A poet's looser inexact rhymes: offered as approximate, never joining lines in the scheme.
void TestRhyme::looseRhymes()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, offered);
    const RhymeKey a = markedKey(first);
    const RhymeKey b = markedKey(second);
    const int degree = int(offered ? RhymeDegree::Approximate : RhymeDegree::None);
    QCOMPARE(int(compareRhymes(a, b).degree), degree);
    QCOMPARE(int(compareRhymes(b, a).degree), degree);
    // Checked for the offered pairs too: compareRhymes() may call a pair approximate while
    // rhymes() still refuses it.
    QVERIFY(!rhymes(a, b));
    // Two feminine lines joined as a pair would read "AA", so the absence of A shows that they
    // stayed apart.
    QVERIFY(!rhymeScheme({a, b}).contains(u'A'));
}

void TestRhyme::key_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<int>("afterStress");

    // The key begins at the stressed vowel, so "пр" is left out. A capital stands for a soft
    // consonant and ɪ for the reduced vowel; one syllable follows the stress.
    QTest::newRow("feminine: soft в, reduced и") << u"пра́вил"_s << u"аВɪл"_s << 1;
    // The г of the ending appears as в and both unstressed о as ə. Two syllables follow the
    // stress.
    QTest::newRow("dactylic") << u"ми́лого"_s << u"илəвə"_s << 2;
    QTest::newRow("masculine, devoiced") << u"мог"_s << u"ок"_s << 0;
    QTest::newRow("silent т in -стн-") << u"че́стных"_s << u"эснɪх"_s << 1;
    // An empty sound goes with -1, not 0, because 0 already means a masculine end, as in "мог".
    QTest::newRow("no vowel: no rhyme") << u"вз"_s << QString() << -1;
}

void TestRhyme::key()
{
    QFETCH(QString, word);
    QFETCH(QString, sound);
    QFETCH(int, afterStress);
    const RhymeKey key = markedKey(word);
    QCOMPARE(key.sound, sound);
    QCOMPARE(key.afterStress, afterStress);
}

// In a scheme a capital marks a feminine rhyme, a small letter a masculine one, and a dash a line
// without a partner. Groups take their letters in order of first appearance.
void TestRhyme::scheme_data()
{
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<QString>("expected");

    // The last words of the first stanza of «Евгений Онегин».
    QTest::newRow("Onegin stanza")
        << QStringList{u"пра́вил"_s, u"занемо́г"_s, u"заста́вил"_s, u"мог"_s, u"нау́ка"_s,
                       u"ску́ка"_s, u"ночь"_s, u"прочь"_s, u"кова́рство"_s, u"забавля́ть"_s,
                       u"поправля́ть"_s, u"лека́рство"_s, u"себя́"_s, u"тебя́"_s}
        << u"AbAbCCddEffEgg"_s;
    // A group is not closed at two lines: the third "-очь" and the third "-авил" continue the
    // alternation under the letters they already have.
    QTest::newRow("a pair goes on alternating")
        << QStringList{u"ночь"_s, u"пра́вил"_s, u"прочь"_s, u"заста́вил"_s, u"помо́чь"_s, u"поста́вил"_s}
        << u"aBaBaB"_s;
    // "помо́чь" sounds like the opening pair, but a couplet stands between them, so it starts a
    // group with its own letter, c, instead of going back to a.
    QTest::newRow("the same sound further on is a new pair")
        << QStringList{u"ночь"_s, u"прочь"_s, u"нау́ка"_s, u"ску́ка"_s, u"помо́чь"_s, u"дочь"_s} << u"aaBBcc"_s;
    // The unmatched line uses up no letter, so the group around it still gets a.
    QTest::newRow("a line with no rhyme") << QStringList{u"ночь"_s, u"пра́вил"_s, u"прочь"_s} << u"a-a"_s;
    // Taking "закали́т" and "внедри́т" first, as the closest pair, would strand "земли́" and
    // "зари́", whose supports л and р differ. Pairing each open end with the closed one that
    // shares its support gives all four lines a partner.
    QTest::newRow("a line without a rhyme is answered before a pair is joined")
        << QStringList{u"земли́"_s, u"закали́т"_s, u"зари́"_s, u"внедри́т"_s} << u"aabb"_s;
    // "земле́" and "повзросле́ть" are near rhymes on the support л, yet each has an exact partner
    // elsewhere. The exact pairs win, and the near rhyme must not merge all four lines under one
    // letter.
    QTest::newRow("two exact pairs joined by a near rhyme stay two pairs")
        << QStringList{u"земле́"_s, u"повзросле́ть"_s, u"допе́ть"_s, u"мгле́"_s} << u"abba"_s;
    QTest::newRow("a chain of three lines takes one letter")
        << QStringList{u"ночь"_s, u"прочь"_s, u"помо́чь"_s, u"пра́вил"_s} << u"aaa-"_s;
    // The two keys are equal, both with an empty sound, and still must not rhyme: equality of
    // sound counts only when there is a rhyming part.
    QTest::newRow("a line without stress") << QStringList{u"вз"_s, u"вз"_s} << u"--"_s;
    // Both kinds draw on one sequence of letters, so the feminine group after a is B, not A.
    QTest::newRow("feminine and masculine groups take letters in turn")
        << QStringList{u"мог"_s, u"ску́ка"_s, u"рог"_s, u"нау́ка"_s} << u"aBaB"_s;
}

void TestRhyme::scheme()
{
    QFETCH(QStringList, ends);
    QFETCH(QString, expected);
    // The keys stand in line order, on which the scheme depends: the same words in another order
    // would give other letters.
    std::vector<RhymeKey> keys;
    for (const QString &end : ends)
        keys.push_back(markedKey(end));
    QCOMPARE(rhymeScheme(keys), expected);
}

// Rhymes that a line's end makes only as the stanza reads it: a monosyllable
// leaning on the word before, a stress the metre and the partner choose.
void TestRhyme::lineEnds_data()
{
    // Lines are parted by a single line break with no blank line between, so that the whole verse
    // is read as one stanza.
    QTest::addColumn<QString>("verse");
    QTest::addColumn<QString>("expected");

    // The capital A depends on "вы" losing its own stress: stressed, it would give the third line
    // a masculine end, and that could not answer "де́вы".
    QTest::newRow("an enclitic leans on the word before: где́ вы / де́вы")
        << u"Мои богини! что вы? где вы?\n"
           "Внемлите мой печальный глас:\n"
           "Всё те же ль вы? другие ль девы,\n"
           "Сменив, не заменили вас?"_s
        << u"AbAb"_s;
    // Stress on the preposition leaves "льдом" as the unstressed syllable that answers the end of
    // "Гаро́льдом". The rest of the stanza is included because the scheme is worked out over all
    // fourteen lines.
    QTest::newRow("a proclitic takes the stress: со́ льдом / Гаро́льдом")
        << u"Прямым Онегин Чайльд Гарольдом\n"
           "Вдался в задумчивую лень:\n"
           "Со сна садится в ванну со льдом,\n"
           "И после, дома целый день,\n"
           "Один, в расчёты погружённый,\n"
           "Тупым кием вооружённый,\n"
           "Он на бильярде в два шара\n"
           "Играет с самого утра.\n"
           "Настанет вечер деревенский:\n"
           "Бильярд оставлен, кий забыт,\n"
           "Перед камином стол накрыт,\n"
           "Евгений ждёт: вот едет Ленский\n"
           "На тройке чалых лошадей;\n"
           "Давай обедать поскорей!"_s
        << u"AbAbCCddEffEgg"_s;
    // The small b asks for a masculine end in the second and fourth lines, so both words have to
    // take the stress on their last syllable.
    QTest::newRow("the partner chooses the stress off the metre: краю́ / свою́")
        << u"Девушка пела в церковном хоре\n"
           "О всех усталых в чужом краю,\n"
           "О всех кораблях, ушедших в море,\n"
           "О всех, забывших радость свою."_s
        << u"AbAb"_s;
    // The pair is the fifth and sixth lines, and CC makes it feminine: both words need the stress
    // on the middle syllable for one syllable to follow it.
    QTest::newRow("a stress the metre refuses moves with its partner: глубо́ко / высо́ко")
        << u"Но ошибался он: Евгений\n"
           "Спал в это время мёртвым сном.\n"
           "Уже редеют ночи тени\n"
           "И встречен Веспер петухом;\n"
           "Онегин спит себе глубоко.\n"
           "Уж солнце катится высоко,\n"
           "И перелётная метель\n"
           "Блестит и вьётся; но постель\n"
           "Ещё Евгений не покинул,\n"
           "Ещё над ним летает сон.\n"
           "Вот наконец проснулся он\n"
           "И полы завеса раздвинул;\n"
           "Глядит — и видит, что пора\n"
           "Давно уж ехать со двора."_s
        << u"AbAbCCddEffEgg"_s;
    // The last line has only two short words, and the rhyme with "труда́" settles that the stress
    // falls on the second. The other two lines have no partner and keep their dashes.
    QTest::newRow("a line of two unstressed monosyllables takes an exact rhyme: труда́ / то да́")
        << u"мой кот не любит дрессировки\n"
           "и убегает от труда\n"
           "но если спросят про сметану\n"
           "то да"_s
        << u"-a-a"_s;
    // The capital A means that "во́ду" keeps its stress on the first syllable and ends the line as
    // a feminine rhyme, although the line is far shorter than the others.
    QTest::newRow("a short last line the metre leaves unstressed rhymes on its word: свобо́де / в во́ду")
        << u"мы шли через поле под солнцем и ветром\n"
           "и пели о нашей свободе\n"
           "а вечером прыгнули с берега дружно\n"
           "в воду"_s
        << u"-A-A"_s;
    // With ё stressed, "шёлковый" would have two syllables after the stress. The capital A asks
    // for a feminine rhyme between the first and last lines, so the written ё must not be taken as
    // final.
    QTest::newRow("an editor's ё gives way to the older stress beside it: шелко́вый / пухово́й")
        << u"Татьяна поясок шёлковый\n"
           "Сняла, разделась и в постель\n"
           "Легла. Над нею вьётся Лель,\n"
           "А под подушкою пуховой"_s
        << u"AbbA"_s;
}

void TestRhyme::lineEnds()
{
    QFETCH(QString, verse);
    QFETCH(QString, expected);
    const TextScan text = scanText(verse);
    // Has to come before front(): a failed comparison returns here, so front() is not called on an
    // empty list, and the scheme checked is known to cover the whole verse.
    QCOMPARE(text.stanzas.size(), size_t(1));
    QCOMPARE(text.stanzas.front().rhymeScheme, expected);
}

// No application object is created: these tests only pass strings through the scansion functions
// and need no event loop or window.
QTEST_APPLESS_MAIN(TestRhyme)
#include "tst_rhyme.moc"
