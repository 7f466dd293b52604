// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheme/LiveScheme.h"
#include "scansion/ScanCache.h"
#include "scansion/Verdict.h"
#include "support/TestSupport.h"

#include <QTest>

#include <algorithm>
#include <random>

// The live scheme without a window: edits against a fresh scan and the
// cache's bound (the verdict's words are tst_verdict's).
class TestLiveScheme final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsMatchAFreshScan_data();
    void editsMatchAFreshScan();
    void editsWhileReadInSlices();
    void longStanzaEditsAreReadInItsMetre_data();
    void longStanzaEditsAreReadInItsMetre();
    void staleDecisionIsDropped();
    void cacheStaysBoundedWhileTyping();
    void longLineIsReadInItsBeginning();
};

namespace {

// What a poet sees of two schemes: the same stanzas, and the same scheme line by line.
void compareSchemes(const scansion::LiveScheme &live, const scansion::LiveScheme &fresh)
{
    QCOMPARE(live.lineCount(), fresh.lineCount());
    QCOMPARE(live.widestLine(), fresh.widestLine());
    for (int i = 0; i < live.lineCount(); ++i) {
        const scansion::LineVerdict *a = live.verdict(i);
        const scansion::LineVerdict *b = fresh.verdict(i);
        QCOMPARE(bool(a), bool(b));
        if (!a)
            continue;
        QCOMPARE(scansion::schemeText(*a), scansion::schemeText(*b));
        QCOMPARE(a->fits, b->fits);
    }
    const scansion::TextScan liveText = live.textScan();
    const scansion::TextScan freshText = fresh.textScan();
    QCOMPARE(liveText.stanzas.size(), freshText.stanzas.size());
    for (size_t s = 0; s < liveText.stanzas.size(); ++s) {
        QCOMPARE(liveText.stanzas[s].firstLine, freshText.stanzas[s].firstLine);
        QCOMPARE(liveText.stanzas[s].rhymeScheme, freshText.stanzas[s].rhymeScheme);
        for (size_t l = 0; l < liveText.stanzas[s].lines.size(); ++l)
            QCOMPARE(liveText.stanzas[s].lines[l].line, freshText.stanzas[s].lines[l].line);
    }
    QCOMPARE(scansion::verdictLine(liveText), scansion::verdictLine(freshText));
    QCOMPARE(live.verdictLine(), scansion::verdictLine(freshText));
}

} // namespace

// With a text source the scheme lets go of decided lines' scans and reads
// them again; without one it keeps them all. Either way it is the same scheme.
void addTextSourceRows()
{
    QTest::addColumn<bool>("textSource");
    QTest::newRow("scans kept") << false;
    QTest::newRow("scans read again from the text") << true;
}

void TestLiveScheme::editsMatchAFreshScan_data()
{
    addTextSourceRows();
}

void TestLiveScheme::editsMatchAFreshScan()
{
    QFETCH(bool, textSource);
    const QStringList verse = oneginLines().mid(0, 400);
    scansion::ScanCache cache;
    scansion::LiveScheme live(cache);
    QStringList lines = verse.mid(0, 60);
    if (textSource)
        live.setTextSource([&lines](int line) { return lines.value(line); });
    live.replaceLines(0, 0, lines);

    // Edits of every kind at every kind of place: lines retyped, blanked (a
    // stanza split), filled (stanzas joined), inserted and deleted in runs,
    // at the start, in the middle and at the end.
    std::mt19937 random(7);
    const auto pick = [&](int n) { return n > 0 ? int(random() % unsigned(n)) : 0; };
    for (int step = 0; step < 300; ++step) {
        const int first = pick(int(lines.size()) + 1);
        const int removed = std::min(pick(4), int(lines.size()) - first);
        QStringList inserted;
        const int added = pick(4);
        for (int i = 0; i < added; ++i)
            inserted << (pick(4) == 0 ? QString() : verse[pick(int(verse.size()))]);
        // The text changes first, as a document's does before it tells of the change.
        for (int i = 0; i < removed; ++i)
            lines.removeAt(first);
        for (int i = 0; i < added; ++i)
            lines.insert(first + i, inserted[i]);
        live.replaceLines(first, removed, inserted);

        scansion::LiveScheme fresh(cache);
        fresh.replaceLines(0, 0, lines);
        compareSchemes(live, fresh);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after edit %1 at line %2").arg(step).arg(first)));
    }
}

void TestLiveScheme::editsWhileReadInSlices()
{
    // The first scan reads the text a slice at a time while edits land before,
    // across and after the lines read so far; the scheme counts the text's lines.
    const QStringList verse = oneginLines().mid(0, 400);
    scansion::ScanCache cache;
    scansion::LiveScheme live(cache);
    QStringList lines = verse.mid(0, 200);
    live.clear(int(lines.size()));
    std::mt19937 random(5);
    const auto pick = [&](int n) { return n > 0 ? int(random() % unsigned(n)) : 0; };
    while (live.lineCount() < live.textLines()) {
        live.readMore(lines.mid(live.lineCount(), 1 + pick(30)));
        const int first = pick(int(lines.size()) + 1);
        const int removed = std::min(pick(4), int(lines.size()) - first);
        QStringList inserted;
        for (int i = pick(4); i > 0; --i)
            inserted << verse[pick(int(verse.size()))];
        live.replaceLines(first, removed, inserted);
        for (int i = 0; i < removed; ++i)
            lines.removeAt(first);
        for (int i = 0; i < int(inserted.size()); ++i)
            lines.insert(first + i, inserted[i]);
        QCOMPARE(live.textLines(), int(lines.size()));
        QVERIFY(live.lineCount() <= live.textLines());
    }
    scansion::LiveScheme fresh(cache);
    fresh.replaceLines(0, 0, lines);
    compareSchemes(live, fresh);

    // A line's marks are renewed with its stanza's verdict, and only then.
    const auto revisions = [&] {
        std::vector<int> all;
        for (int i = 0; i < live.lineCount(); ++i)
            all.push_back(live.revision(i));
        return all;
    };
    const std::vector<int> before = revisions();
    const scansion::LiveScheme::Change change = live.replaceLines(10, 1, {lines[10] + QStringLiteral(" ой")});
    const std::vector<int> after = revisions();
    for (int i = 0; i < live.lineCount(); ++i) {
        const bool decided = i >= change.first && i < change.first + change.count;
        if (!live.verdict(i))
            QCOMPARE(after[size_t(i)], 0);
        else if (decided)
            QVERIFY(after[size_t(i)] != before[size_t(i)]);
        else
            QCOMPARE(after[size_t(i)], before[size_t(i)]);
        QVERIFY(after[size_t(i)] != -1);
    }
}

namespace {

// A poem pasted without its blank lines: one stanza of many lines.
QStringList oneStanza(int lines)
{
    QStringList verse = oneginLines();
    verse.removeIf([](const QString &line) { return scansion::scanLine(line).blank; });
    return verse.mid(0, lines);
}

// A fresh scheme of the same lines, every stanza decided in full.
void compareWithFresh(scansion::ScanCache &cache, const scansion::LiveScheme &live, const QStringList &lines)
{
    scansion::LiveScheme fresh(cache);
    fresh.replaceLines(0, 0, lines);
    fresh.decideAll();
    compareSchemes(live, fresh);
}

} // namespace

void TestLiveScheme::longStanzaEditsAreReadInItsMetre_data()
{
    addTextSourceRows();
}

void TestLiveScheme::longStanzaEditsAreReadInItsMetre()
{
    QFETCH(bool, textSource);
    const QStringList verse = oneStanza(3 * scansion::LiveScheme::longStanza);
    scansion::ScanCache cache;
    scansion::LiveScheme live(cache);
    QStringList lines = verse;
    if (textSource)
        live.setTextSource([&lines](int line) { return lines.value(line); });
    live.replaceLines(0, 0, lines);
    QVERIFY(live.provisionalLines() > 0);
    live.decideAll();
    compareWithFresh(cache, live, lines);
    QCOMPARE(live.textScan().stanzas.front().metre, scansion::Metre::Iamb);

    // Retyped lines, lines inserted and deleted, a blank line splitting the
    // stanza and the blank taken out again to join it.
    std::mt19937 random(11);
    const auto pick = [&](int n) { return n > 0 ? int(random() % unsigned(n)) : 0; };
    for (int step = 0; step < 60; ++step) {
        const int first = pick(int(lines.size()));
        const int kind = step % 6;
        QStringList inserted;
        int removed = 1;
        if (kind == 4) {
            inserted << lines[first] << QString();
        } else if (kind == 5 && lines.contains(QString())) {
            const int blank = int(lines.indexOf(QString()));
            lines.removeAt(blank);
            live.replaceLines(blank, 1, {});
            compareWithFresh(cache, (live.decideAll(), live), lines);
            continue;
        } else if (kind == 3) {
            removed = 0;
            inserted << verse[pick(int(verse.size()))];
        } else if (kind == 2) {
            removed = 2;
            inserted << lines[first] + lines.value(first + 1);
        } else {
            inserted << lines[first].left(pick(int(lines[first].size()))) + QStringLiteral("ой");
        }
        removed = std::min(removed, int(lines.size()) - first);

        // The metre the edited line is read in: its stanza's, as it stood.
        const scansion::TextScan before = live.textScan();
        scansion::Metre metre = scansion::Metre::None;
        for (const scansion::StanzaScan &stanza : before.stanzas)
            if (stanza.firstLine <= first && first <= stanza.firstLine + int(stanza.lines.size()))
                metre = stanza.metre;

        for (int i = 0; i < removed; ++i)
            lines.removeAt(first);
        for (int i = 0; i < int(inserted.size()); ++i)
            lines.insert(first + i, inserted[i]);
        live.replaceLines(first, removed, inserted);

        // Each edited line as the whole stanza reads it in that metre.
        const scansion::TextScan after = live.textScan();
        for (const scansion::StanzaScan &stanza : after.stanzas) {
            const int end = stanza.firstLine + int(stanza.lines.size());
            if (end <= first || stanza.firstLine > first || int(stanza.lines.size()) < scansion::LiveScheme::longStanza)
                continue;
            QCOMPARE(stanza.metre, metre);
            std::vector<const scansion::LineScan *> scans;
            for (int i = stanza.firstLine; i < end; ++i)
                scans.push_back(live.lineScan(i));
            const scansion::StanzaScan read = scansion::scanStanzaIn(scans, stanza.firstLine, metre);
            const scansion::LineVerdict &mine = stanza.lines[size_t(first - stanza.firstLine)];
            const scansion::LineVerdict &theirs = read.lines[size_t(first - stanza.firstLine)];
            QCOMPARE(mine.pattern, theirs.pattern);
            QCOMPARE(mine.fits, theirs.fits);
            QCOMPARE(mine.off, theirs.off);
            QCOMPARE(mine.line, first);
        }
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after edit %1 at line %2").arg(step).arg(first)));
        if (step % 10 == 9) {
            live.decideAll();
            QCOMPARE(live.provisionalLines(), 0);
            compareWithFresh(cache, live, lines);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("decided after edit %1").arg(step)));
        }
    }
}

void TestLiveScheme::staleDecisionIsDropped()
{
    scansion::ScanCache cache;
    scansion::LiveScheme live(cache);
    QStringList lines = oneStanza(2 * scansion::LiveScheme::longStanza);
    live.replaceLines(0, 0, lines);
    const scansion::LiveScheme::Deferred job = live.nextDeferred();
    QVERIFY(job.stamp != 0);
    QCOMPARE(int(job.lines.size()), int(lines.size()));
    const scansion::StanzaScan decided = scansion::LiveScheme::decide(job);

    // An edit made while the stanza was being decided makes the decision stale.
    lines[7] = QStringList{lines[7], lines[7]}.join(' ');
    live.replaceLines(7, 1, {lines[7]});
    QVERIFY(!live.applyDeferred(job.stamp, decided));
    QCOMPARE(live.provisionalLines(), int(lines.size()));

    const scansion::LiveScheme::Deferred again = live.nextDeferred();
    QVERIFY(again.stamp != job.stamp);
    QVERIFY(live.applyDeferred(again.stamp, scansion::LiveScheme::decide(again)));
    QCOMPARE(live.provisionalLines(), 0);
    compareWithFresh(cache, live, lines);
}

void TestLiveScheme::cacheStaysBoundedWhileTyping()
{
    scansion::ScanCache cache;
    scansion::LiveScheme live(cache);
    live.replaceLines(0, 0, oneginLines().mid(0, 20));
    QString typed;
    for (int i = 0; i < 20000; ++i) {
        typed += QChar(u'а' + i % 32);
        live.replaceLines(5, 1, {typed.right(40)});
    }
    QVERIFY2(cache.size() <= 2 * live.lineCount() + 4096 + 1, qPrintable(QString::number(cache.size())));
    // What the verse holds is still there.
    QVERIFY(live.lineScan(5));
    QCOMPARE(live.lineScan(5)->text, typed.right(40));
}

void TestLiveScheme::longLineIsReadInItsBeginning()
{
    // A paragraph of prose pasted as one line, inside a stanza of verse.
    QStringList lines = oneginLines().mid(0, 8);
    QString prose;
    while (prose.size() < 3 * scansion::ScanCache::longestLine)
        prose += lines.join(QLatin1Char(' ')) + QLatin1Char(' ');
    lines[3] = prose;
    scansion::ScanCache cache;
    scansion::LiveScheme live(cache);
    live.setTextSource([&lines](int line) { return lines.value(line); });
    live.replaceLines(0, 0, lines);
    QCOMPARE(live.cutLines(), 1);
    QCOMPARE(live.firstCutLine(), 3);
    QCOMPARE(live.lineScan(3)->text, prose.left(scansion::ScanCache::longestLine));
    QVERIFY(live.verdict(3));

    // Typing at its end reads nothing new; a short line in its place ends the note.
    const scansion::LineScan *scanned = live.lineScan(3);
    lines[3] = prose + QStringLiteral("ой");
    live.replaceLines(3, 1, {lines[3]});
    QCOMPARE(live.lineScan(3), scanned);
    lines[3] = QStringLiteral("Мой дядя самых честных правил");
    live.replaceLines(3, 1, {lines[3]});
    QCOMPARE(live.cutLines(), 0);
    QCOMPARE(live.firstCutLine(), -1);
}

QTEST_GUILESS_MAIN(TestLiveScheme)
#include "tst_livescheme.moc"
