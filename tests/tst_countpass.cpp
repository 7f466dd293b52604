// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "counting/Syllables.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

// The count pass as the poet meets it: "Подсчитать слоги" on the real window.
class TestCountPass final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every data row, so counts, scroll positions and the two-window mode
    // do not carry over from one row to the next.
    void init();
    void cleanup();

    void countsEachLine_data();
    void countsEachLine();
    void oneginStanzaCountsItsMetre();
    void leavesPanesReadyToRead();
    void rebuildsCountPaneEachTime();
    void countCarriesTheLineFormat();
    void countLinesStandBesideMixedSizes_data();
    void countLinesStandBesideMixedSizes();
    void clipboardHoldsTheCountedVerse();
    void emptyTextPaneLeavesClipboardAndShowsNoNumber();
    void secondPairCountedOnlyInTwoWindowMode();
    void typedBreaksCountAsLines_data();
    void typedBreaksCountAsLines();
    void hostileText_data();
    void hostileText();
    void showsBusyCursorWhileCounting();

private:
    // The tests read the panes as soon as this returns, so the whole pass has to be done inside
    // trigger().
    void count() { m_form->N5->trigger(); }
    // The count pane whole, with the empty lines that follow the counts. Tests that want just the
    // counts cut them off with mid().
    QStringList countLines() const;

    // Declared before the window so that it is destroyed after it, the same order that cleanup()
    // follows.
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

namespace {

// An emptied pane has no lines and gives an empty list, while an empty line inside the text gives
// an empty string. Tests can tell the two apart.
QStringList paneLines(const Pane &pane)
{
    QStringList out;
    for (int i = 0; i < pane.lineCount(); ++i)
        out << pane.line(i);
    return out;
}

// Types the text key by key, as a Russian keyboard layout sends it.
void typeText(QWidget *widget, const QString &text)
{
    // The key code is unknown and the letter travels as the event's text, so the pane has to take
    // the text and not go by the key.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

void TestCountPass::init()
{
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestCountPass::cleanup()
{
    m_form.reset();
    m_seams.reset();
}

QStringList TestCountPass::countLines() const
{
    return paneLines(*m_form->RichEdit2);
}

void TestCountPass::countsEachLine_data()
{
    QTest::addColumn<QString>("verse");
    QTest::addColumn<QStringList>("counts"); // one a text line; as many empty lines follow

    // Мо-роз и сол-нце день чу-дес-ный: 2 + 1 + 2 + 1 + 3 = 9.
    QTest::newRow("Pushkin's line") << QStringLiteral("Мороз и солнце; день чудесный!")
                                    << QStringList{"9"};
    // The break at the very end starts no fourth line, so three counts are expected. A line with
    // nothing on it shows nothing, whereas a line with characters but no vowel shows 0.
    QTest::newRow("empty line between stanzas stays empty")
        << QStringLiteral("Ель\n\nЮла\n") << QStringList{"1", "", "2"};
    QTest::newRow("blanks and tabs give an empty count line")
        << QStringLiteral("Ёж\n \t \nда") << QStringList{"1", "", "1"};
    QTest::newRow("consonants, digits, punctuation give 0")
        << QStringLiteral("Брр\n2026\n...") << QStringList{"0", "0", "0"};
    QTest::newRow("leading blanks do not change the count")
        << QStringLiteral("Мой дядя\n      Мой дядя") << QStringList{"3", "3"};
    QTest::newRow("Latin letters never count") << QStringLiteral("Mama") << QStringList{"0"};
    QTest::newRow("a line longer than 4096 characters counts whole")
        << QString(5000, QChar(u'а')) << QStringList{"5000"};
    // и with U+0306 is й, which is no syllable: counted without composing, the first line would
    // give 4 instead of 3.
    QTest::newRow("decomposed text counts as composed")
        << QStringLiteral("Мои\u0306 дядя\nе\u0308лка") << QStringList{"3", "2"};
    // \r\n is one break, so four lines come out; taken as two, it would put an empty count between
    // 1 and 2.
    QTest::newRow("Windows, Mac and Unix line ends mixed")
        << QStringLiteral("а\r\nоо\rу\nыыы") << QStringList{"1", "2", "1", "3"};
}

void TestCountPass::countsEachLine()
{
    QFETCH(QString, verse);
    QFETCH(QStringList, counts);

    m_form->RichEdit1->setPlainText(verse);
    count();

    QStringList expected = counts;
    // The pass adds as many empty lines as the text has: two verse lines make a count pane of
    // four.
    for (int i = 0; i < counts.size(); ++i)
        expected << QString();
    QCOMPARE(countLines(), expected);
    QCOMPARE(m_form->RichEdit2->lineCount(), 2 * m_form->RichEdit1->lineCount());
}

void TestCountPass::oneginStanzaCountsItsMetre()
{
    const QStringList verse = oneginLines();
    const int first = int(verse.indexOf(QStringLiteral("«Мой дядя самых честных правил,")));
    QVERIFY(first >= 0);
    // The 14 lines of the stanza are cut out by the place of its first line. The check above stops
    // the test if that line is not found, since mid() with -1 would quietly give other lines.
    m_form->RichEdit1->setPlainText(verse.mid(first, 14).join(QLatin1Char('\n')));

    count();

    // Iambic tetrameter has 8 syllables, and a 9th where the rhyme ends on an unstressed one. The
    // rhyme scheme AbAbCCddEffEgg gives this row, capitals being the nines.
    const QStringList metre{"9", "8", "9", "8", "9", "9", "8", "8", "9", "8", "8", "9", "8", "8"};
    QCOMPARE(countLines().mid(0, 14), metre);
}

void TestCountPass::leavesPanesReadyToRead()
{
    m_form->RichEdit1->setPlainText(oneginText(500));
    // The pane and the bar are moved away from their start, so that the zeros below show what the
    // pass did and not where they happened to be.
    m_form->RichEdit1->scrollToLine(400);
    m_form->ScrollBar1->setValue(37);

    count();

    Pane &text = *m_form->RichEdit1;
    Pane &counts = *m_form->RichEdit2;
    QVERIFY(counts.isReadOnly());
    QVERIFY(counts.isEnabled());
    QCOMPARE(m_form->ScrollBar1->value(), 0);
    QCOMPARE(text.textCursor().position(), 0);
    QCOMPARE(counts.textCursor().position(), 0);
    QCOMPARE(topLine(text), 0);
    QCOMPARE(topLine(counts), 0);
    // The window system may hand over the focus a little later, so this check is repeated for a
    // while instead of made once.
    QTRY_COMPARE(QApplication::focusWidget(), &counts);
    QCOMPARE(text.wholeText(), oneginText(500));
}

void TestCountPass::rebuildsCountPaneEachTime()
{
    m_form->RichEdit1->setPlainText(QStringLiteral("а\nа\nа\nа"));
    count();
    m_form->RichEdit1->setPlainText(QStringLiteral("оо"));
    count();
    // Four counts are followed by a verse of one line. Counts left from the first pass would show
    // up as extra lines here.
    QCOMPARE(countLines(), (QStringList{"2", ""}));
}

void TestCountPass::countCarriesTheLineFormat()
{
    Pane &text = *m_form->RichEdit1;
    text.setPlainText(QStringLiteral("Мой дядя\n\nсамых честных"));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat large;
    large.setFontPointSize(20);
    QTextCursor cursor(text.document()->findBlockByNumber(0));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.setCharFormat(bold);
    // An empty line has no letters to carry a format. Its size lives in the block's own character
    // format, so the pass has to copy that as well.
    QTextCursor(text.document()->findBlockByNumber(1)).setBlockCharFormat(large);

    count();

    const QTextDocument &counts = *m_form->RichEdit2->document();
    const QTextBlock boldLine = counts.findBlockByNumber(0);
    QCOMPARE(boldLine.text(), QStringLiteral("3"));
    QCOMPARE(boldLine.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(counts.findBlockByNumber(1).charFormat().fontPointSize(), 20.0);
    const QTextBlock plainLine = counts.findBlockByNumber(2);
    QCOMPARE(plainLine.text(), QStringLiteral("4"));
    QVERIFY(plainLine.begin().fragment().charFormat().fontWeight() != int(QFont::Bold));
    // A count line is as high as its text line.
    const auto height = [](const QTextDocument &document, int line) {
        // The height comes from the layout and not from the font size, because it is the drawn
        // height that keeps the two panes level.
        return document.documentLayout()->blockBoundingRect(document.findBlockByNumber(line)).height();
    };
    QCOMPARE(height(counts, 1), height(*text.document(), 1));
    // Guards the check above: if the size had no effect, both panes would agree on an ordinary
    // height and the test would still pass.
    QVERIFY(height(counts, 1) > height(counts, 2));
}

void TestCountPass::countLinesStandBesideMixedSizes_data()
{
    QTest::addColumn<QList<int>>("sizes"); // point sizes of the words of line 2; 0 is the pane's font
    QTest::addColumn<bool>("twoWindows");

    QTest::newRow("small first word, large words after it") << QList<int>{6, 24, 24} << false;
    QTest::newRow("large first word, small words after it") << QList<int>{24, 6, 6} << false;
    QTest::newRow("the pane's font first, one large word") << QList<int>{0, 0, 30} << false;
    QTest::newRow("second pair: small first word, large after") << QList<int>{6, 24, 24} << true;
}

// Whatever sizes a verse line mixes, its count line is exactly as high, so that
// no count below it drifts from its line.
void TestCountPass::countLinesStandBesideMixedSizes()
{
    QFETCH(QList<int>, sizes);
    QFETCH(bool, twoWindows);

    if (twoWindows)
        m_form->N12->trigger();
    Pane &text = twoWindows ? *m_form->RichEdit3 : *m_form->RichEdit1;
    Pane &counts = twoWindows ? *m_form->RichEdit4 : *m_form->RichEdit2;
    // The lines below the mixed one matter as much as the line itself, since a wrong height there
    // would shift them.
    text.setPlainText(QStringLiteral("Мой дядя\nсамых честных\nмелко КРУПНО КРУПНО\nправил\nКогда\nне в шутку"));
    // The words of line 2, as a rich paste leaves them.
    QTextCursor cursor(text.document()->findBlockByNumber(2));
    for (const int size : sizes) {
        // Each step takes a word with the space after it. Clearing the selection leaves the caret
        // at its end, where the next word begins. A size of 0 skips the word and leaves it in the
        // pane's font.
        cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        if (size > 0) {
            QTextCharFormat format;
            format.setFontPointSize(size);
            cursor.mergeCharFormat(format);
        }
        cursor.clearSelection();
    }

    count();

    // Two syllables in each of the three words; capitals count like small letters.
    QCOMPARE(counts.line(2), QStringLiteral("6"));
    const auto top = [](Pane &pane, int line) {
        // The rectangle is measured from the top of the viewport. The two panes can be compared
        // because the pass leaves both scrolled to their first line.
        return pane.cursorRect(QTextCursor(pane.document()->findBlockByNumber(line))).top();
    };
    QVERIFY(top(text, 3) - top(text, 2) > top(text, 2) - top(text, 1));
    for (int line = 0; line < 6; ++line)
        QVERIFY2(top(counts, line) == top(text, line),
                 qPrintable(QStringLiteral("line %1: count at %2, verse at %3")
                                .arg(line).arg(top(counts, line)).arg(top(text, line))));
}

void TestCountPass::clipboardHoldsTheCountedVerse()
{
    // Something else is on the clipboard first, so that finding the verse there proves that the
    // pass put it there.
    QApplication::clipboard()->setText(QStringLiteral("what the poet copied before"));
    Pane &text = *m_form->RichEdit1;
    text.setPlainText(QStringLiteral("Мой дядя самых честных правил,\nКогда не в шутку занемог"));
    QTextCursor cursor(text.document());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.setCharFormat(bold);

    count();

    const QString verse = text.wholeText();
    QCOMPARE(QApplication::clipboard()->text(), verse);

    // Another program reads both kinds of text from the real X clipboard.
    QCOMPARE(QString::fromUtf8(pasteInOtherProgram(QStringLiteral("UTF8_STRING"))), verse);
    const QString html = QString::fromUtf8(pasteInOtherProgram(QStringLiteral("text/html")));
    QVERIFY2(html.contains(QStringLiteral("Мой дядя самых честных правил,")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("font-weight")), qPrintable(html));

    // Pasting elsewhere brings the verse just counted, with its formats.
    Pane &elsewhere = *m_form->RichEdit3;
    // Pasted while this program still owns the clipboard, unlike the two reads above, which go
    // through another program.
    elsewhere.paste();
    QCOMPARE(elsewhere.wholeText(), verse);
    QCOMPARE(elsewhere.document()->begin().begin().fragment().charFormat().fontWeight(),
             int(QFont::Bold));
}

void TestCountPass::emptyTextPaneLeavesClipboardAndShowsNoNumber()
{
    QApplication::clipboard()->setText(QStringLiteral("а\nо\nу"));
    // Counts of an earlier verse. They must go although there is nothing to count now, or they
    // would stand beside an empty pane.
    m_form->RichEdit2->setPlainText(QStringLiteral("7\n8"));

    count();

    QCOMPARE(m_form->RichEdit2->lineCount(), 0);
    // An empty verse must not replace what the poet copied before.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("а\nо\nу"));
}

void TestCountPass::secondPairCountedOnlyInTwoWindowMode()
{
    m_form->RichEdit1->setPlainText(QStringLiteral("ааа\nо"));
    m_form->RichEdit3->setPlainText(QStringLiteral("Ель"));
    m_form->RichEdit4->setPlainText(QStringLiteral("left alone"));

    count();
    // Outside the two-window mode the pass touches neither the text nor the read-only state of the
    // second count pane, although its verse is not empty.
    QCOMPARE(paneLines(*m_form->RichEdit4), QStringList{"left alone"});
    QVERIFY(!m_form->RichEdit4->isReadOnly());

    m_form->N12->trigger();
    count();
    QCOMPARE(countLines(), (QStringList{"3", "1", "", ""}));
    QCOMPARE(paneLines(*m_form->RichEdit4), (QStringList{"1", ""}));
    QVERIFY(m_form->RichEdit4->isReadOnly());
    // The focus ends on the count pane of the last pair, here the second, where a single pair
    // leaves it on RichEdit2.
    QTRY_COMPARE(QApplication::focusWidget(), m_form->RichEdit4);
    // The last pair counted leaves its text on the clipboard.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Ель"));
}

void TestCountPass::typedBreaksCountAsLines_data()
{
    // A keyword for typedBreaksCountAsLines(), which picks the kind of event to send by it; an
    // unknown one would fall through to the last input method case.
    QTest::addColumn<QString>("way");

    QTest::newRow("Shift+Enter") << "shift-return";
    QTest::newRow("Shift+Enter on the keypad") << "shift-enter";
    QTest::newRow("a key that types a line separator") << "key-u2028";
    QTest::newRow("an input method that commits a paragraph separator") << "im-u2029";
    QTest::newRow("an input method that commits a vertical tab") << "im-vt";
    QTest::newRow("an input method that commits next line") << "im-nel";
}

// However the break between the two lines was typed, each gets its own count
// and the counts below stay on their lines.
void TestCountPass::typedBreaksCountAsLines()
{
    QFETCH(QString, way);

    Pane &text = *m_form->RichEdit1;
    text.setFocus();
    // Typing starts only once the pane has the focus.
    QTRY_VERIFY(text.hasFocus());
    typeText(&text, QStringLiteral("Ель"));
    if (way == QLatin1String("shift-return")) {
        // Qt's text widgets by default make Shift+Enter a U+2028 inside the same block. The pane
        // has to start a new line instead, or "Ель" and "Юла" would share one count.
        QTest::keyClick(&text, Qt::Key_Return, Qt::ShiftModifier);
    } else if (way == QLatin1String("shift-enter")) {
        QTest::keyClick(&text, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    } else if (way == QLatin1String("key-u2028")) {
        // A key press whose only content is the separator as text, so that the ordinary insertion
        // of typed characters is tested too.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar::LineSeparator));
        QApplication::sendEvent(&text, &press);
    } else {
        const QChar breakChar = way == QLatin1String("im-u2029") ? QChar(QChar::ParagraphSeparator)
            : way == QLatin1String("im-vt")                    ? QChar(u'\v')
                                                               : QChar(u'\u0085');
        // A commit reaches the pane as an input method event and not as a key, so handling breaks
        // in key presses alone would miss it.
        QInputMethodEvent commit;
        commit.setCommitString(QString(breakChar));
        QApplication::sendEvent(&text, &commit);
    }
    // An ordinary Enter follows the break under test, so that a missed break would also move the
    // count of the third line.
    typeText(&text, QStringLiteral("Юла"));
    QTest::keyClick(&text, Qt::Key_Return);
    typeText(&text, QStringLiteral("ааа"));

    QCOMPARE(text.lineCount(), 3);
    QCOMPARE(text.wholeText(), QStringLiteral("Ель\nЮла\nааа"));
    count();
    QCOMPARE(countLines().mid(0, 3), (QStringList{"1", "2", "3"}));
}

void TestCountPass::hostileText_data()
{
    QTest::addColumn<QString>("verse");
    QTest::addColumn<QString>("expectedFirstCount");

    QTest::newRow("10 MB of verse") << oneginText(260000) << "9";
    // 1 << 20 is 1048576 letters, every one a syllable, so a limit on line length or a cut of the
    // line would change the number.
    QTest::newRow("one 1 MB line") << QString(1 << 20, QChar(u'е')) << QString::number(1 << 20);
    // The NUL must not end the line: а before it and я after it give 2.
    QTest::newRow("NUL characters") << (QStringLiteral("а") + QChar(0) + QStringLiteral("я\nо")) << "2";
    // A lone high surrogate, ю and a lone low surrogate; the halves count for nothing and must not
    // swallow the letter between them.
    QTest::newRow("lone surrogates")
        << (QString(QChar(0xD800)) + QStringLiteral("ю") + QChar(0xDFFF)) << "1";
    // The vowel of мир is the one syllable; the Hebrew words add none.
    QTest::newRow("right-to-left and Russian mixed") << QStringLiteral("שלום мир עולם") << "1";
    QTest::newRow("combining marks") << QStringLiteral("за\u0301мок е\u0308") << "3";
    // Counted composed, kept as pasted.
    QTest::newRow("decomposed й") << QStringLiteral("Мои\u0306 дядя") << "3";
    QTest::newRow("emoji") << QStringLiteral("🌙 луна 🌙") << "2";
    // Such a line shows an empty count like a line of blanks, not a 0.
    QTest::newRow("only control characters") << QStringLiteral("\x01\x02\x1f") << "";
}

void TestCountPass::hostileText()
{
    QFETCH(QString, verse);
    QFETCH(QString, expectedFirstCount);

    Pane &text = *m_form->RichEdit1;
    text.setPlainText(verse);
    // Taken from the pane and not from the table, because the pane may already change some
    // characters when it takes the text in. What is checked is that the pass changes nothing.
    const QString before = text.wholeText();

    count();

    QCOMPARE(text.wholeText(), before);
    const Pane &counts = *m_form->RichEdit2;
    const int lines = text.lineCount();
    QCOMPARE(counts.lineCount(), 2 * lines);
    QCOMPARE(counts.line(0), expectedFirstCount);
    // Every count stands on its own line, however long the verse.
    for (int i = 0; i < lines; ++i) {
        // A plain comparison, so that the message is put together just for a line that differs;
        // the largest verse here runs to hundreds of thousands of lines.
        if (counts.line(i) != countText(text.line(i)))
            QFAIL(qPrintable(QStringLiteral("line %1 counts %2").arg(i).arg(counts.line(i))));
    }
}

void TestCountPass::showsBusyCursorWhileCounting()
{
    m_form->RichEdit1->setPlainText(QStringLiteral("а"));
    bool busyDuringPass = false;
    // The pass runs inside one call, so the cursor can be seen from within it only when the count
    // pane is written to. The signal arrives during that writing.
    connect(m_form->RichEdit2->document(), &QTextDocument::contentsChanged, this, [&] {
        const QCursor *cursor = QApplication::overrideCursor();
        // Once seen, the busy cursor stays noted, even if a later change comes after the cursor
        // has been put back.
        busyDuringPass = busyDuringPass || (cursor && cursor->shape() == Qt::WaitCursor);
    });
    count();
    QVERIFY(busyDuringPass);
    // The override has to be taken off again, or the window would go on looking busy.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestCountPass)
#include "tst_countpass.moc"
