#include "scansion/LiveScheme.h"
#include "scansion/ScanCache.h"
#include "scansion/Verdict.h"
#include "support/TestSupport.h"

#include <QTest>

#include <random>

// The live scheme without a window: edits against a fresh scan, the cache's
// bound, and the verdict in a poet's words.
class TestLiveScheme final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsMatchAFreshScan();
    void cacheStaysBoundedWhileTyping();
    void metreWords_data();
    void metreWords();
    void verdictLine_data();
    void verdictLine();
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

void TestLiveScheme::editsMatchAFreshScan()
{
    const QStringList verse = oneginLines().mid(0, 400);
    scansion::ScanCache cache;
    scansion::LiveScheme live(cache);
    QStringList lines = verse.mid(0, 60);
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
        live.replaceLines(first, removed, inserted);
        for (int i = 0; i < removed; ++i)
            lines.removeAt(first);
        for (int i = 0; i < added; ++i)
            lines.insert(first + i, inserted[i]);

        scansion::LiveScheme fresh(cache);
        fresh.replaceLines(0, 0, lines);
        compareSchemes(live, fresh);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after edit %1 at line %2").arg(step).arg(first)));
    }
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

void TestLiveScheme::metreWords_data()
{
    QTest::addColumn<int>("metre");
    QTest::addColumn<int>("feet");
    QTest::addColumn<bool>("variable");
    QTest::addColumn<QString>("words");
    using scansion::Metre;
    QTest::newRow("iambic tetrameter") << int(Metre::Iamb) << 4 << false << "ямб, 4-стопный";
    QTest::newRow("trochaic pentameter") << int(Metre::Trochee) << 5 << false << "хорей, 5-стопный";
    QTest::newRow("free iambs") << int(Metre::Iamb) << 4 << true << "вольный ямб";
    QTest::newRow("amphibrach, feet unknown") << int(Metre::Amphibrach) << 0 << false << "амфибрахий";
    QTest::newRow("dolnik has no feet") << int(Metre::Dolnik) << 3 << false << "дольник";
    QTest::newRow("taktovik") << int(Metre::Taktovik) << 3 << true << "тактовик";
    QTest::newRow("no metre") << int(Metre::None) << 0 << false << "размер не определён";
}

void TestLiveScheme::metreWords()
{
    QFETCH(int, metre);
    QFETCH(int, feet);
    QFETCH(bool, variable);
    QFETCH(QString, words);
    QCOMPARE(scansion::metreWords(scansion::Metre(metre), feet, variable), words);
}

void TestLiveScheme::verdictLine_data()
{
    QTest::addColumn<QStringList>("schemes");
    QTest::addColumn<int>("offLines");
    QTest::addColumn<QString>("verdict");
    const QString iamb = QStringLiteral("Ямб, 4-стопный; ");
    QTest::newRow("no verse") << QStringList{} << 0 << QString();
    QTest::newRow("every line in the metre") << QStringList{"AbAb", "CCdd"} << 0
                                             << iamb + "рифмовка: AbAb CCdd; вне размера строк нет.";
    QTest::newRow("no rhyme at all") << QStringList{"----"} << 0 << iamb + "рифм нет; вне размера строк нет.";
    QTest::newRow("one line off") << QStringList{"AbAb"} << 1 << iamb + "рифмовка: AbAb; вне размера 1 строка: 1.";
    QTest::newRow("three lines off") << QStringList{"AbAb"} << 3
                                     << iamb + "рифмовка: AbAb; вне размера 3 строки: 1, 2, 3.";
    QTest::newRow("many off, the first five by number")
        << QStringList{"AbAb", "AbAb", "AbAb"} << 11
        << iamb + "рифмовка: AbAb AbAb AbAb; вне размера 11 строк: 1, 2, 3, 4, 6, ….";
    QTest::newRow("long text: the first twelve stanzas")
        << QStringList(13, QStringLiteral("aa")) << 0
        << iamb + "рифмовка: " + QStringList(12, QStringLiteral("aa")).join(' ') + " …; вне размера строк нет.";
}

void TestLiveScheme::verdictLine()
{
    QFETCH(QStringList, schemes);
    QFETCH(int, offLines);
    QFETCH(QString, verdict);

    scansion::TextScan text;
    text.metre = scansion::Metre::Iamb;
    text.feet = 4;
    int line = 0;
    int off = offLines;
    for (const QString &scheme : schemes) {
        scansion::StanzaScan stanza;
        stanza.firstLine = line;
        stanza.rhymeScheme = scheme;
        for (int i = 0; i < scheme.size(); ++i) {
            scansion::LineVerdict verdictOfLine;
            verdictOfLine.line = line++;
            verdictOfLine.fits = off <= 0;
            --off;
            stanza.lines.push_back(verdictOfLine);
        }
        ++line; // the blank line between stanzas
        text.stanzas.push_back(stanza);
    }
    QCOMPARE(scansion::verdictLine(text), verdict);
}

QTEST_GUILESS_MAIN(TestLiveScheme)
#include "tst_livescheme.moc"
