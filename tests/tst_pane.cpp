// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Pane.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

// The line operations every pane offers, on a real pane.
class TestPane final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as test functions. One whose name ends in _data is not a test
    // itself: it fills the table of the function that shares its name, which then runs once per
    // row with a fresh Pane.
    void lineOperations_data();
    void lineOperations();
    void readOnlyStopsOnlyTypingAndPaste();
    void linesAreReadWhole();
    void wholeTextKeepsEveryCharacter();
    void scrollToLinePlacesCaretAndKeepsText_data();
    void scrollToLinePlacesCaretAndKeepsText();
    void scrollToLineScrollsOnlyAsFarAsNeeded();
    void scrollToLineFocus();
    void longLineTypedOrJoinedBreaks_data();
    void longLineTypedOrJoinedBreaks();
};

namespace {

// A pane with no lines and a pane with one empty line both come out as an empty string here, so a
// caller that must tell them apart has to check lineCount() too.
QString lines(const Pane &pane)
{
    QStringList out;
    for (int i = 0; i < pane.lineCount(); ++i)
        out << pane.line(i);
    return out.join(QLatin1Char('|'));
}

} // namespace

void TestPane::lineOperations_data()
{
    QTest::addColumn<QString>("initial");
    // The operation is matched by its text in lineOperations(). "none" matches no branch there, so
    // such a row tests only how the initial text is counted and read.
    QTest::addColumn<QString>("operation");
    // A line number for replace, insert and delete, but the number of lines to add for
    // appendEmpty. Append, clear and none ignore it.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expectedLines"); // joined by '|'
    QTest::addColumn<int>("expectedCount");

    QTest::newRow("empty pane has no lines") << "" << "none" << 0 << "" << "" << 0;
    QTest::newRow("final line break starts no line") << "a\nb\n" << "none" << 0 << "" << "a|b" << 2;
    QTest::newRow("unterminated last line counts") << "a\nb" << "none" << 0 << "" << "a|b" << 2;
    QTest::newRow("empty line between stanzas counts") << "a\n\nb\n" << "none" << 0 << "" << "a||b" << 3;

    QTest::newRow("append to empty pane") << "" << "append" << 0 << "x" << "x" << 1;
    // Differs from the untouched empty pane only in its count: the joined text is "" in both, but
    // here there is one line.
    QTest::newRow("append empty line to empty pane") << "" << "append" << 0 << "" << "" << 1;
    QTest::newRow("append after unterminated line") << "a" << "append" << 0 << "x" << "a|x" << 2;
    QTest::newRow("append after terminated line") << "a\n" << "append" << 0 << "x" << "a|x" << 2;

    QTest::newRow("replace middle line") << "a\nb\nc\n" << "replace" << 1 << "X" << "a|X|c" << 3;
    QTest::newRow("replace by empty keeps the line") << "a\nb\nc\n" << "replace" << 1 << "" << "a||c" << 3;
    // The kept line needs a line break of its own. The text "a\n" would count as one line, since a
    // final break starts none, so the result has to be "a\n\n" to give two.
    QTest::newRow("replace unterminated last line by empty keeps it")
        << "a\nb" << "replace" << 1 << "" << "a|" << 2;
    QTest::newRow("replace at line count changes nothing") << "a\nb" << "replace" << 2 << "X" << "a|b" << 2;
    QTest::newRow("replace far beyond changes nothing") << "a\nb" << "replace" << 99 << "X" << "a|b" << 2;
    QTest::newRow("replace negative changes nothing") << "a\nb" << "replace" << -1 << "X" << "a|b" << 2;

    QTest::newRow("insert before first line") << "a\nb" << "insert" << 0 << "X" << "X|a|b" << 3;
    QTest::newRow("insert before last line") << "a\nb" << "insert" << 1 << "X" << "a|X|b" << 3;
    // The line count itself is a valid index for insert, where it means the end, but not for
    // replace or delete, whose rows with that index expect no change.
    QTest::newRow("insert at line count appends") << "a\nb" << "insert" << 2 << "X" << "a|b|X" << 3;
    QTest::newRow("insert into empty pane at 0 appends") << "" << "insert" << 0 << "X" << "X" << 1;
    QTest::newRow("insert beyond line count changes nothing") << "a\nb" << "insert" << 3 << "X" << "a|b" << 2;

    QTest::newRow("delete first line") << "a\nb\nc" << "delete" << 0 << "" << "b|c" << 2;
    QTest::newRow("delete unterminated last line") << "a\nb\nc" << "delete" << 2 << "" << "a|b" << 2;
    QTest::newRow("delete the only line") << "a" << "delete" << 0 << "" << "" << 0;
    QTest::newRow("delete at line count changes nothing") << "a\nb" << "delete" << 2 << "" << "a|b" << 2;

    QTest::newRow("append three empty lines in one edit") << "a" << "appendEmpty" << 3 << "" << "a|||" << 4;
    QTest::newRow("append no empty lines") << "a\n" << "appendEmpty" << 0 << "" << "a" << 1;
    // Two empty lines join to a single "|", just as "a" with three more gives "a|||": there is one
    // separator fewer than there are lines.
    QTest::newRow("append empty lines to empty pane") << "" << "appendEmpty" << 2 << "" << "|" << 2;

    QTest::newRow("clear") << "a\nb\n" << "clear" << 0 << "" << "" << 0;
}

void TestPane::lineOperations()
{
    QFETCH(QString, initial);
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(QString, argument);
    QFETCH(QString, expectedLines);
    QFETCH(int, expectedCount);

    Pane pane;
    pane.setPlainText(initial);
    if (operation == QLatin1String("append"))
        pane.appendLine(argument);
    else if (operation == QLatin1String("replace"))
        pane.replaceLine(index, argument);
    else if (operation == QLatin1String("insert"))
        pane.insertLine(index, argument);
    else if (operation == QLatin1String("delete"))
        pane.deleteLine(index);
    else if (operation == QLatin1String("appendEmpty"))
        pane.appendEmptyLines(index);
    else if (operation == QLatin1String("clear"))
        pane.clearLines();

    // The count is compared as well as the text because lines() gives "" both for no lines and for
    // one empty line.
    QCOMPARE(pane.lineCount(), expectedCount);
    QCOMPARE(lines(pane), expectedLines);
    QCOMPARE(pane.line(expectedCount), QString()); // reading past the end gives nothing
}

// Read-only mode must hold back the user's input only. The pane's own line operations are called
// before and after the blocked input and have to work all the same.
void TestPane::readOnlyStopsOnlyTypingAndPaste()
{
    Pane pane;
    pane.setPlainText(QStringLiteral("a\nb"));
    pane.setReadOnly(true);

    pane.replaceLine(0, QStringLiteral("X"));
    pane.appendLine(QStringLiteral("c"));
    QCOMPARE(lines(pane), QStringLiteral("X|b|c"));

    // The clipboard must hold text, or the paste below would change nothing even in a writable
    // pane and the check would prove nothing.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    pane.moveCursor(QTextCursor::End);
    pane.paste();
    QTest::keyClicks(&pane, QStringLiteral("typed"));
    QCOMPARE(lines(pane), QStringLiteral("X|b|c"));

    pane.clearLines();
    QCOMPARE(pane.lineCount(), 0);
}

void TestPane::linesAreReadWhole()
{
    Pane pane;
    // 1 << 20 is 1,048,576 characters. Long-line breaking is not switched on for this pane, so the
    // line must stay in one piece and "b" must still be found at index 2.
    const QString longLine(1 << 20, QChar(u'ю'));
    pane.setPlainText(QStringLiteral("a\n") + longLine + QStringLiteral("\nb"));
    QCOMPARE(pane.lineCount(), 3);
    QCOMPARE(pane.line(1).size(), longLine.size());
    QCOMPARE(pane.line(2), QStringLiteral("b"));
}

void TestPane::wholeTextKeepsEveryCharacter()
{
    Pane pane;
    // Characters that are easily lost on the way: a no-break space, which
    // QPlainTextEdit::toPlainText() turns into a plain space, right-to-left letters, a combining
    // accent that must not be merged with its "e", a null character that must not end the text,
    // and an emoji stored as two QChars.
    const QString text = QStringLiteral("a\u00a0b\nשלום e\u0301\n") + QChar(0) + QStringLiteral("x😀");
    pane.setPlainText(text);
    QCOMPARE(pane.wholeText(), text);
}

void TestPane::scrollToLinePlacesCaretAndKeepsText_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("expectedPosition"); // -1: the caret stays where it was

    // "first\nsecond\nthird\n": lines start at 0, 6 and 13; the text ends at 19.
    QTest::newRow("first line") << 0 << 0;
    QTest::newRow("middle line") << 1 << 6;
    QTest::newRow("last line") << 2 << 13;
    // "first\n" takes 6 characters, "second\n" 7 and "third\n" 6, so index 3 is the empty block
    // after the final break, at 6 + 7 + 6 = 19. It is accepted as a target although lineCount()
    // does not count it.
    QTest::newRow("line count: end of text") << 3 << 19;
    QTest::newRow("beyond the line count: nothing changes") << 4 << -1;
    QTest::newRow("negative: nothing changes") << -1 << -1;
}

void TestPane::scrollToLinePlacesCaretAndKeepsText()
{
    QFETCH(int, line);
    QFETCH(int, expectedPosition);

    Pane pane;
    pane.setPlainText(QStringLiteral("first\nsecond\nthird\n"));
    QTextCursor caret = pane.textCursor();
    // Position 3 lies inside "first" and equals none of the expected targets 0, 6, 13 and 19, so a
    // caret that stayed put cannot be mistaken for one that moved.
    caret.setPosition(3);
    pane.setTextCursor(caret);
    // setPlainText() leaves no undo history, so an undo step found after the call could only come
    // from scrollToLine() editing the document.
    QVERIFY(!pane.document()->isUndoAvailable());

    pane.scrollToLine(line);

    QCOMPARE(pane.toPlainText(), QStringLiteral("first\nsecond\nthird\n"));
    QCOMPARE(pane.textCursor().position(), expectedPosition < 0 ? 3 : expectedPosition);
    QVERIFY(!pane.textCursor().hasSelection());
    QVERIFY(!pane.document()->isUndoAvailable());
}

void TestPane::scrollToLineScrollsOnlyAsFarAsNeeded()
{
    Pane pane;
    // Without wrapping each block takes one row, so block numbers can be used as row numbers
    // below.
    pane.setLineWrapMode(QPlainTextEdit::NoWrap);
    pane.resize(200, 120);
    QStringList text;
    for (int i = 0; i < 100; ++i)
        text << QString::number(i);
    pane.setPlainText(text.join(QLatin1Char('\n')));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));

    // cursorForPosition() takes viewport coordinates; two pixels in from the edge falls within the
    // first row.
    const auto firstVisible = [&] { return pane.cursorForPosition({2, 2}).blockNumber(); };
    const auto lastVisible = [&] {
        return pane.cursorForPosition({2, pane.viewport()->height() - 2}).blockNumber();
    };
    QCOMPARE(firstVisible(), 0);
    const int visible = lastVisible() + 1;
    QVERIFY(visible > 2 && visible < 50);

    // Moving down brings the line in at the bottom.
    pane.scrollToLine(50);
    QTRY_VERIFY(lastVisible() >= 50 && lastVisible() <= 51);
    const int top = firstVisible();
    QVERIFY(top > 0);

    // A line already in view moves nothing.
    pane.scrollToLine(top + 1);
    QCOMPARE(firstVisible(), top);

    // Moving up brings the line in at the top.
    pane.scrollToLine(10);
    QTRY_COMPARE(firstVisible(), 10);
}

void TestPane::scrollToLineFocus()
{
    QWidget window;
    // Both panes belong to the window, which deletes them when it goes out of scope.
    auto *first = new Pane(&window);
    auto *memo = new Pane(&window);
    memo->move(0, 150);
    first->setPlainText(QStringLiteral("a\nb"));
    memo->setPlainText(QStringLiteral("a\nb"));
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() reports a widget only while one of the application's windows is
    // active, so the focus checks must wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    first->scrollToLine(1);
    QTRY_COMPARE(QApplication::focusWidget(), first);

    // With false the caret still moves, here to position 2 after "a\n", while the focus stays with
    // the other pane.
    memo->scrollToLine(1, false);
    QCOMPARE(memo->textCursor().position(), 2);
    QCOMPARE(QApplication::focusWidget(), first);

    // The focus is given even where the line is out of range.
    memo->scrollToLine(9);
    QTRY_COMPARE(QApplication::focusWidget(), memo);
}

namespace {

// Prose of words and spaces, cut to a length, ending in a letter.
QString prose(int length)
{
    QString text;
    while (text.size() < length + 1)
        text += QStringLiteral("мой дядя самых честных правил ");
    text.truncate(length);
    // The phrase is 30 characters long with its final space, so a length of 6000 cuts exactly
    // after 200 repeats, on a space. That space becomes a letter, and text joined on behind it
    // continues the word instead of starting a new one.
    if (text.endsWith(QLatin1Char(' ')))
        text[length - 1] = QChar(u'ы');
    return text;
}

} // namespace

void TestPane::longLineTypedOrJoinedBreaks_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<bool>("atLineEnd");
    // Key_unknown stands for typing the letter "я". A non-empty clipboard takes precedence over
    // the key, so for the paste row this value does not choose the branch.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("line"); // the one line the keystroke makes, before any breaking
    QTest::addColumn<QString>("clipboard"); // pasted with Ctrl+V where not empty

    const QString full = prose(Pane::longestLine);
    const QString first = prose(6000);
    // Starts with a letter, so the join falls inside a word, with the nearest space after it two
    // letters on. Joined to the first text it makes 6000 + 3 + 6000 = 12,003 characters.
    const QString second = QStringLiteral("ах ") + prose(6000);
    QTest::newRow("a letter typed at the end of a line as long as a pane holds")
        << full << 0 << true << int(Qt::Key_unknown) << full + QStringLiteral("я") << QString();
    QTest::newRow("two long lines joined by Delete")
        << first + QLatin1Char('\n') + second << 0 << true << int(Qt::Key_Delete) << first + second << QString();
    QTest::newRow("two long lines joined by Backspace")
        << first + QLatin1Char('\n') + second << 1 << false << int(Qt::Key_Backspace) << first + second
        << QString();
    // Each pasted line is short enough; the one it joins at the caret is not.
    QTest::newRow("a paste joined to a long line at the caret")
        << first << 0 << true << int(Qt::Key_V) << first + second << second;
    QTest::newRow("short lines joined stay one line")
        << QStringLiteral("мой дядя\nсамых") << 0 << true << int(Qt::Key_Delete) << QStringLiteral("мой дядясамых")
        << QString();
}

// A keystroke (a letter, Backspace, Delete, Ctrl+V) that leaves a line longer
// than a pane holds breaks it at its spaces, says so, and one undo takes both back.
void TestPane::longLineTypedOrJoinedBreaks()
{
    QFETCH(QString, initial);
    QFETCH(int, caretLine);
    QFETCH(bool, atLineEnd);
    QFETCH(int, key);
    QFETCH(QString, line);
    QFETCH(QString, clipboard);

    Pane pane;
    pane.setBreaksLongLines(true); // as while the scheme reads it
    pane.setLineWrapMode(QPlainTextEdit::NoWrap);
    pane.show();
    pane.setPlainText(initial);
    // A cursor made from a block stands at its start, which is where Backspace removes the break
    // before the line. Delete needs the caret at the end of the line above instead.
    QTextCursor caret(pane.document()->findBlockByNumber(caretLine));
    if (atLineEnd)
        caret.movePosition(QTextCursor::EndOfBlock);
    pane.setTextCursor(caret);
    // Set up after the text is loaded, so it counts only the notices caused by the keystroke.
    QSignalSpy notices(&pane, &Pane::notice);

    if (!clipboard.isEmpty()) {
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
    } else if (key == Qt::Key_unknown) {
        // The letter travels as the text of the event, because the key code does not identify it.
        QTest::sendKeyEvent(QTest::Click, &pane, Qt::Key_unknown, QChar(u'я'), Qt::NoModifier);
    } else {
        QTest::keyClick(&pane, Qt::Key(key));
    }

    QStringList pieces;
    for (int i = 0; i < pane.lineCount(); ++i) {
        QVERIFY2(pane.line(i).size() <= Pane::longestLine, qPrintable(QString::number(pane.line(i).size())));
        pieces << pane.line(i);
    }
    const bool long_ = line.size() > Pane::longestLine;
    QCOMPARE(pieces.size() > 1, long_);
    // Putting one space back between the pieces must restore the line exactly, so each break
    // replaces a single space and no other character is lost, added or moved.
    QCOMPARE(pieces.join(QLatin1Char(' ')), line);
    // One keystroke gives one notice, however many pieces the line falls into, and none where the
    // line fits.
    QCOMPARE(notices.size(), long_ ? 1 : 0);
    // The caret stays after the character the key put in or took out.
    QCOMPARE(pane.textCursor().block().text().endsWith(QStringLiteral("я")), key == Qt::Key_unknown);

    pane.undo();
    // wholeText() is compared rather than lines() so that the line breaks of the initial text are
    // checked too.
    QCOMPARE(pane.wholeText(), initial);
}

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPane)
#include "tst_pane.moc"
