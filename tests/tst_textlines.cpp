// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Scan.h"
#include "scansion/TextLines.h"
#include "scansion/stress/Words.h"

#include <QTest>

using namespace Qt::StringLiterals;
using scansion::Utf8Lines;

// What a line is, read from text in memory or from bytes in pieces, and the
// Latin look-alikes a line is read with.
class TestTextLines final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs each slot with the one of the same name ending in _data: that one fills the
    // table first, then the slot runs once for every row. A renamed slot loses its table, and
    // QFETCH then has nothing to read.
    void piecesGiveTheSameLines_data();
    void piecesGiveTheSameLines();
    void longLineIsCutAtACharacter();
    void notText();
    void latinLookalikes_data();
    void latinLookalikes();
};

namespace {

// The whole-text path, the reference the byte path is measured against. Each view is copied with
// toString, so the list does not depend on text staying alive.
QStringList linesOf(const QString &text)
{
    QStringList lines;
    scansion::forEachLine(text, [&lines](QStringView line) { lines += line.toString(); });
    return lines;
}

// The byte path: one splitter takes the bytes in order and keeps its state between calls. A piece
// of 0 would never advance the loop, so it must be positive for non-empty bytes.
QStringList linesOfBytes(const QByteArray &bytes, qsizetype piece)
{
    QStringList lines;
    Utf8Lines splitter;
    const auto take = [&lines](const Utf8Lines::Line &line) {
        lines += QString::fromUtf8(line.bytes);
        return true;
    };
    // The last piece is shortened to what is left, since sliced must stay inside the view: 10
    // bytes in pieces of 4 go in as 4, 4 and 2.
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        splitter.add(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)), take);
    // A last line without a break is known to be over only here; without this call "no break at
    // the end" would lose its line.
    splitter.finish(take);
    return lines;
}

} // namespace

void TestTextLines::piecesGiveTheSameLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    const QStringList two{u"Мороз и солнце"_s, u"день чудесный"_s};
    // The final break closes the second line and does not open an empty third one.
    QTest::newRow("LF") << u"Мороз и солнце\nдень чудесный\n"_s << two;
    QTest::newRow("CR LF") << u"Мороз и солнце\r\nдень чудесный\r\n"_s << two;
    QTest::newRow("CR") << u"Мороз и солнце\rдень чудесный\r"_s << two;
    QTest::newRow("line separator") << u"Мороз и солнце\u2028день чудесный"_s << two;
    // Two separate breaks in a row, so an empty line stands between the verses; only CR followed
    // by LF counts as one.
    QTest::newRow("paragraph separator, next line") << u"Мороз и солнце\u2029\u0085день чудесный"_s
                                                    << QStringList{two[0], QString(), two[1]};
    QTest::newRow("VT, FF") << u"Мороз и солнце\v\fдень чудесный"_s << QStringList{two[0], QString(), two[1]};
    // The first CR ends the line alone and the second pairs with LF, which leaves one empty line,
    // not two.
    QTest::newRow("CR CR LF is two breaks") << u"Мороз и солнце\r\r\nдень чудесный"_s
                                            << QStringList{two[0], QString(), two[1]};
    QTest::newRow("LF CR is two breaks") << u"Мороз и солнце\n\rдень чудесный"_s
                                         << QStringList{two[0], QString(), two[1]};
    QTest::newRow("no break at the end") << u"Мороз и солнце"_s << QStringList{two[0]};
    // In UTF-8 U+2027 is E2 80 A7 and U+2028 is E2 80 A8, so a splitter that looked only at the
    // first two bytes would break here.
    QTest::newRow("U+2027 is no break") << u"Мороз\u2027и"_s << QStringList{u"Мороз\u2027и"_s};
}

void TestTextLines::piecesGiveTheSameLines()
{
    // The scanner's bytes, cut anywhere (inside a character, between CR and LF),
    // give the lines the window's text gives.
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(linesOf(text), lines);
    const QByteArray bytes = text.toUtf8();
    // A piece of 1 cuts every Cyrillic letter and every CR LF in two; the other sizes move the
    // cuts through the text, and the call after the loop gives all bytes at once.
    for (qsizetype piece = 1; piece <= 7; ++piece)
        QCOMPARE(linesOfBytes(bytes, piece), lines);
    QCOMPARE(linesOfBytes(bytes, bytes.size()), lines);
}

void TestTextLines::longLineIsCutAtACharacter()
{
    // One byte and then letters of two bytes, 1 + 2 × maxLineBytes in all, so the line is well
    // over the limit. The "a" puts each letter at an odd offset, so an even limit falls inside a
    // letter: with a limit of 10, "a" and four letters make 9 bytes and the fifth letter would not
    // fit.
    const QByteArray line = QByteArray("a") + QString(u"я"_s).repeated(Utf8Lines::maxLineBytes).toUtf8();
    Utf8Lines splitter;
    std::vector<Utf8Lines::Line> lines;
    QByteArray first;
    const auto take = [&](const Utf8Lines::Line &got) {
        // The bytes of a Line are a view, so the first line's are copied while the callback runs.
        // The Lines kept in the vector are later asked only for cut, length and number.
        if (lines.empty())
            first = got.bytes.toByteArray();
        lines.push_back(got);
        return true;
    };
    // Letters start at odd offsets, so every cut at a multiple of 1000 also splits a letter
    // between two calls.
    for (qsizetype at = 0; at < line.size(); at += 1000)
        QVERIFY(splitter.add(QByteArrayView(line).sliced(at, std::min<qsizetype>(1000, line.size() - at)), take));
    QVERIFY(splitter.add("\nмороз", take));
    QVERIFY(splitter.finish(take));
    QCOMPARE(lines.size(), size_t(2));
    QVERIFY(lines[0].cut);
    // length counts the whole line as it came in, not the shortened part handed over in bytes.
    QCOMPARE(lines[0].length, line.size());
    QCOMPARE(first.size(), Utf8Lines::maxLineBytes - 1); // "a" then whole letters of two bytes
    QVERIFY(first.isValidUtf8());
    QVERIFY(!lines[1].cut);
    // Numbers start at 0, and a cut line still counts as one: the rest of it does not become a
    // line of its own.
    QCOMPARE(lines[1].number, 1);
}

void TestTextLines::notText()
{
    const auto take = [](const Utf8Lines::Line &) { return true; };
    Utf8Lines zeros;
    QVERIFY(zeros.add("мороз\n", take));
    // The size is given because a view made from the literal alone would end at the zero byte.
    // Nine bytes are two for the first letter, one zero and three more letters.
    QVERIFY(!zeros.add(QByteArrayView("и\0солнце", 9), take));
    QCOMPARE(zeros.fault(), Utf8Lines::Fault::NulByte);
    QCOMPARE(zeros.lineNumber(), 1);

    Utf8Lines endless;
    const QByteArray piece(64 * 1024, 'a');
    qint64 given = 0;
    // Only a refusal by add ends this loop. The refused piece is not added to given, which
    // therefore holds just the accepted bytes and must stay within the limit for a first line.
    while (endless.add(piece, take))
        given += piece.size();
    QCOMPARE(endless.fault(), Utf8Lines::Fault::NoLineBreak);
    QVERIFY(given <= Utf8Lines::maxFirstLineBytes);
}

void TestTextLines::latinLookalikes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("a Latin word beside a Cyrillic one") << u"He мысля гордый свет забавить,"_s
                                                        << u"Не мысля гордый свет забавить,"_s << QStringList{u"He"_s};
    // Only words that hold a Latin letter are marked; the pure Cyrillic ones between them are not.
    QTest::newRow("Latin letters inside Cyrillic words") << u"Moй дядя caмыx честных правил"_s
                                                         << u"Мой дядя самых честных правил"_s
                                                         << QStringList{u"Moй"_s, u"caмыx"_s};
    // "A" has only another look-alike for a neighbour, so the Cyrillic reading has to reach it
    // through "He".
    QTest::newRow("look-alikes beside look-alikes beside Cyrillic") << u"A He мысля"_s << u"А Не мысля"_s
                                                                    << QStringList{u"A"_s, u"He"_s};
    // The combining accent belongs to the word, so the marked text includes it and the vowel
    // positions must still agree with the twin's.
    QTest::newRow("ë and a Latin vowel under an accent") << u"Bcë мo\u0301й"_s << u"Всё мо\u0301й"_s
                                                          << QStringList{u"Bcë"_s, u"мo\u0301й"_s};
    QTest::newRow("English stays English") << u"Poor Yorick!"_s << u"Poor Yorick!"_s << QStringList();
    // The same "He" as in the first row, but with no Cyrillic on the line it stays Latin.
    QTest::newRow("look-alikes alone are no Russian") << u"He came home"_s << u"He came home"_s << QStringList();
    QTest::newRow("an English word among Russian ones") << u"Он сказал: «Hello» и ушёл"_s
                                                        << u"Он сказал: «Hello» и ушёл"_s << QStringList();
}

void TestTextLines::latinLookalikes()
{
    // Read as its Cyrillic twin: the same words, keys and vowels, at the same places.
    QFETCH(QString, line);
    QFETCH(QString, twin);
    QFETCH(QStringList, marked);
    const scansion::LineWords read = scansion::splitLine(line);
    const scansion::LineWords expected = scansion::splitLine(twin);
    QCOMPARE(read.syllables, expected.syllables);
    // QCOMPARE leaves the function when it fails, so the loop below can index both lists with one
    // counter.
    QCOMPARE(read.words.size(), expected.words.size());
    QStringList homoglyphs;
    for (size_t i = 0; i < read.words.size(); ++i) {
        QCOMPARE(read.words[i].key, expected.words[i].key);
        QCOMPARE(read.words[i].start, expected.words[i].start);
        QCOMPARE(read.words[i].vowelPositions, expected.words[i].vowelPositions);
        // The twin is pure Cyrillic and must carry no marks. Where twin and line are the same
        // text, the empty marked list makes that check instead.
        QVERIFY(!expected.words[i].homoglyphs || twin == line);
        if (read.words[i].homoglyphs)
            homoglyphs += line.mid(read.words[i].start, read.words[i].length);
    }
    QCOMPARE(homoglyphs, marked);
    // The stanza's reading of the line is the twin's.
    const scansion::LineScan a = scansion::scanLine(line);
    const scansion::LineScan b = scansion::scanLine(twin);
    // scanStanza takes the lines by pointer, so both scans are named locals that outlive the
    // calls.
    const scansion::StanzaScan readStanza = scansion::scanStanza({&a}, 0);
    const scansion::StanzaScan twinStanza = scansion::scanStanza({&b}, 0);
    QCOMPARE(readStanza.lines[0].pattern, twinStanza.lines[0].pattern);
}

// Runs without an application object. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestTextLines)
#include "tst_textlines.moc"
