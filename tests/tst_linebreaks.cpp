// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"
#include "pane/Pane.h"
#include "scheme/SchemeController.h"
#include "scansion/Scan.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A verse pasted into the window with any kind of line break, or with Latin
// look-alikes, gets from the scheme the verdict the scanner gives the same text.
class TestLineBreaks final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init and cleanup around every data row, so each kind of line break starts with a
    // new window.
    void init();
    void cleanup();
    void windowAndScannerAgree_data();
    void windowAndScannerAgree();

private:
    // Declared before the form, so the form is destroyed first even without cleanup.
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

namespace {

// Some letters are Latin on purpose, such as both letters of the first word. Retyping them in
// Cyrillic would leave the look-alikes untested.
const QString dedication = u"He мысля гордый свет забавить,\n"
                           "Вниманье дружбы возлюбя,\n"
                           "Хотел бы я тебе представить\n"
                           "Залог достойнее тебя,\n"
                           "\n"
                           "Moй дядя caмыx честных правил,\n"
                           "Когда не в шутку занемог,\n"
                           "Он уважать себя заставил\n"
                           "И лучше выдумать не мог.\n"_s;

struct Scanned
{
    QString metre;
    int feet = 0;
    QStringList patterns; // a line's pattern and rhyme letter, "" for a blank line
};

// Runs the scanner on the bytes and turns its JSON into one entry per line. On a timeout or a
// non-zero exit code the result is empty, which the test's size check then reports.
Scanned scannerReads(const QByteArray &bytes)
{
    QProcess process;
    process.start(QStringLiteral(LADOMER_SCAN_BINARY), {u"--json"_s});
    process.write(bytes);
    // Closing the channel gives the scanner its end of input; without it, a program reading to the
    // end would wait until the timeout.
    process.closeWriteChannel();
    Scanned scanned;
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return scanned;
    const QJsonObject text = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    scanned.metre = text.value("metre"_L1).toString();
    scanned.feet = text.value("feet"_L1).toInt();
    for (const QJsonValue &stanza : text.value("stanzas"_L1).toArray()) {
        for (const QJsonValue &line : stanza[u"lines"_s].toArray()) {
            const int number = line[u"line"_s].toInt();
            while (scanned.patterns.size() < number)
                scanned.patterns += QString();
            scanned.patterns += line[u"pattern"_s].toString() + u' ' + line[u"rhyme"_s].toString();
        }
    }
    return scanned;
}

} // namespace

void TestLineBreaks::init()
{
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestLineBreaks::cleanup()
{
    m_form.reset();
    m_seams.reset();
}

void TestLineBreaks::windowAndScannerAgree_data()
{
    QTest::addColumn<QString>("lineBreak");
    // Text added after the verse. Its leading break makes a blank line, which sets the prose apart
    // as its own stanza.
    QTest::addColumn<QString>("more");
    QTest::newRow("LF") << u"\n"_s << QString();
    QTest::newRow("CR") << u"\r"_s << QString();
    QTest::newRow("CR LF") << u"\r\n"_s << QString();
    QTest::newRow("line separator") << u"\u2028"_s << QString();
    QTest::newRow("paragraph separator") << u"\u2029"_s << QString();
    // Longer than either reads of a line: both read the same first part.
    QTest::newRow("a paragraph of prose on one line")
        << u"\n"_s << u"\n"_s + u"Когда же черт возьмет тебя, "_s.repeated(120) + u"\n"_s;
}

void TestLineBreaks::windowAndScannerAgree()
{
    QFETCH(QString, lineBreak);
    QFETCH(QString, more);
    QString verse = dedication + more;
    // Replaced after joining, so the verse and the added text use the same break.
    verse.replace(u'\n', lineBreak);
    const Scanned scanned = scannerReads(verse.toUtf8());
    // Four lines, a blank and four lines make 9; the added blank and prose line make 11.
    QCOMPARE(scanned.patterns.size(), more.isEmpty() ? 9 : 11);
    // The 2 is the space and the rhyme letter after the pattern.
    QCOMPARE(scanned.patterns.at(0).size(), 9 + 2); // «He мысля»: nine syllables, as «Не мысля»
    QCOMPARE(scanned.patterns.at(5).size(), 9 + 2);

    QApplication::clipboard()->setText(verse);
    Pane &text = *m_form->RichEdit1;
    QCOMPARE(text.pasteClipboard(), Pane::PasteOutcome::Pasted);
    m_form->N31->trigger();
    // The scan goes on after trigger() returns, and the scheme is complete only when it ends.
    QTRY_VERIFY(!m_form->Scheme1->isScanning());
    const scansion::LiveScheme &scheme = m_form->Scheme1->scheme();
    QStringList patterns;
    for (int i = 0; i < scheme.lineCount(); ++i) {
        // Null for a line without a verdict, such as a blank one, which becomes the empty entry
        // that scannerReads pads with.
        const scansion::LineVerdict *line = scheme.verdict(i);
        patterns += line ? line->pattern + u' ' + line->rhyme : QString();
    }
    // The pane's last block, after the text's last break, is no line.
    if (!patterns.isEmpty() && patterns.last().isEmpty())
        patterns.removeLast();
    QCOMPARE(patterns, scanned.patterns);
    const scansion::TextScan whole = scheme.textScan();
    QCOMPARE(QString::fromLatin1(scansion::metreName(whole.metre)), scanned.metre);
    QCOMPARE(whole.feet, scanned.feet);
}

// A full QApplication is needed for the widgets and the clipboard.
QTEST_MAIN(TestLineBreaks)
#include "tst_linebreaks.moc"
