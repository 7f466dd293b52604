// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "pane/FormattedText.h"
#include "pane/HtmlSanitizer.h"
#include "counting/Syllables.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <memory>

namespace {

// The lines carry no line end. Tests join them with '\n', so stanza[i] is text block i of the
// pane, and a test can say what must stand before and after a change by index.
const QStringList stanza{
    QStringLiteral("Мой дядя самых честных правил,"),
    QStringLiteral("Когда не в шутку занемог,"),
    QStringLiteral("Он уважать себя заставил"),
    QStringLiteral("И лучше выдумать не мог."),
};

// X selection targets, the names by which one program asks another for a kind of content. The same
// two names serve for offering text to the window and for reading what it put on the clipboard.
const QString plainTarget = QStringLiteral("UTF8_STRING");
const QString htmlTarget = QStringLiteral("text/html");

// The buffer writes straight into bytes, so the array holds the encoded picture as soon as save()
// returns.
QByteArray pngPicture()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pieces of a pane's text that are bold, in order.
QStringList boldPieces(const QTextDocument &document)
{
    QStringList pieces;
    // A fragment is a stretch of one format inside one block. Bold text that runs over a line
    // break therefore comes out as one piece per line, and two bold neighbours that differ in some
    // other property come out as two.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Compared with >= so that weights heavier than Bold are found too.
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                pieces << it.fragment().text();
        }
    }
    return pieces;
}

// Tells whether a link, picture or other embedded object got into the pane. Paste has to leave
// plain lines of formatted letters, so a true result fails the test.
bool hasLinkOrObject(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Qt keeps an embedded object as one U+FFFC character in the block's text, so this finds
        // objects whose format the loop below does not look for.
        if (block.text().contains(QChar::ObjectReplacementCharacter))
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // The anchor flag and the address are separate properties of a format; either one left
            // behind would still make the text a link.
            if (format.isAnchor() || !format.anchorHref().isEmpty() || format.isImageFormat())
                return true;
        }
    }
    return false;
}

// Selects the line's text without the break that ends it, anchor at the start and caret at the
// end. What replaces the selection therefore leaves the lines above and below whole.
void selectLine(Pane &pane, int line)
{
    QTextCursor cursor(pane.document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
}

} // namespace

// Copy and paste of the first text pane through the system clipboard, shared
// with other programs.
class TestClipboard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every data row, not just around each function, so a
    // row starts with a new window and empty panes.
    void init();
    void cleanup();

    void richTextFlattensToLines_data();
    void richTextFlattensToLines();
    void longRichTextImportsInParts_data();
    void longRichTextImportsInParts();
    void copyReachesOtherPrograms();
    void pasteReplacesTheSelection_data();
    void pasteReplacesTheSelection();
    void pasteShowsTheTopsWithoutRecounting();
    void nonTextPastesNothing_data();
    void nonTextPastesNothing();
    void silentOwnerLeavesTheText_data();
    void silentOwnerLeavesTheText();
    void closingWhileTheClipboardIsSilent();
    void commandsWaitForARunningPaste_data();
    void commandsWaitForARunningPaste();
    void typingDuringAPasteIsKept_data();
    void typingDuringAPasteIsKept();
    void charactersSurviveCopyAndPaste_data();
    void charactersSurviveCopyAndPaste();
    void longCountLeavesTheWholeVerseAsRichText();
    void longLinesBreak_data();
    void longLinesBreak();
    void longLinePastesAsLines_data();
    void longLinePastesAsLines();

private:
    // Another program takes the clipboard and never answers for it.
    bool startSilentOwner();

    // Declared before the window because members are destroyed in reverse order: the window goes
    // first even if cleanup() has not run.
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
    // Null except in the tests that call startSilentOwner().
    std::unique_ptr<QProcess> m_silentOwner;
};

void TestClipboard::init()
{
    // The seams are in place before the window is built and stay until it is gone. Tests ask them
    // through boxes() whether a message box was shown.
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestClipboard::cleanup()
{
    m_form.reset();
    m_seams.reset();
    // Runs after failed tests as well, so the process has to be ended here and not at the end of a
    // test. Waiting for it to finish keeps it from still holding the clipboard when the next row
    // begins.
    if (m_silentOwner) {
        m_silentOwner->kill();
        m_silentOwner->waitForFinished();
        m_silentOwner.reset();
    }
}

// Returns true once the other program has printed the line "owner", which is the sign to go on. A
// program that does not start within 5 seconds, prints something else or stays quiet for 10
// seconds gives false.
bool TestClipboard::startSilentOwner()
{
    m_silentOwner = std::make_unique<QProcess>();
    m_silentOwner->start(QStringLiteral(LADOMER_SILENT_OWNER));
    if (!m_silentOwner->waitForStarted(5000))
        return false;
    QSignalSpy said(m_silentOwner.get(), &QProcess::readyReadStandardOutput);
    // The line may have arrived before the spy was set up, and then no further signal would come
    // for it. So the buffer is looked at first, and the wait is entered only if no full line is
    // there. The wait serves events, which matters to callers that queue a call: they queue it
    // after this returns.
    return (m_silentOwner->canReadLine() || said.wait(10000)) && m_silentOwner->readLine() == "owner\n";
}

void TestClipboard::richTextFlattensToLines_data()
{
    // Columns: the markup, and the lines it must become, joined by '\n'.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("paragraphs and line breaks") << "<p>Мой дядя<br>самых</p><p>честных</p>"
                                                << "Мой дядя\nсамых\nчестных";
    // Two paragraphs, each with a break before its end, give two lines and not four: the break and
    // the paragraph end count once.
    QTest::newRow("break that ends a paragraph adds no line")
        << "<p>Мой дядя<br></p><p>самых<br></p>" << "Мой дядя\nсамых";
    // By the same rule a paragraph that holds nothing but a break is one empty line, so three
    // paragraphs give three lines.
    QTest::newRow("empty line written as a paragraph with a break")
        << "<p>Мой дядя</p><p><br></p><p>самых</p>" << "Мой дядя\n\nсамых";
    QTest::newRow("table: each cell a line, no margins")
        << "<table><tr><td>Мой</td><td>дядя</td></tr><tr><td>самых</td><td>честных</td></tr></table>"
        << "Мой\nдядя\nсамых\nчестных";
    QTest::newRow("table between paragraphs")
        << "<p>до</p><table><tr><td>в</td></tr></table><p>после</p>" << "до\nв\nпосле";
    QTest::newRow("empty cell is an empty line")
        << "<table><tr><td>Мой</td><td></td><td>дядя</td></tr></table>" << "Мой\n\nдядя";
    // The outer cell that holds the inner table adds no empty line of its own before or after it.
    QTest::newRow("table in a table")
        << "<table><tr><td><table><tr><td>внутри</td></tr></table></td><td>рядом</td></tr></table>"
        << "внутри\nрядом";
    QTest::newRow("link keeps its text") << "Мой <a href=\"https://example.org/\">дядя</a> самых"
                                         << "Мой дядя самых";
    QTest::newRow("picture inside a line is dropped") << "Мой <img src=\"a.png\">дядя" << "Мой дядя";
    // Unlike the paragraph with a lone break, a paragraph that held only pictures leaves no empty
    // line: three paragraphs give two lines.
    QTest::newRow("line of pictures goes with them")
        << "<p>Мой</p><p><img src=\"a.png\"><img src=\"b.png\"></p><p>дядя</p>" << "Мой\nдядя";
    QTest::newRow("only a picture") << "<img src=\"a.png\">" << "";
    // A no-break space is not trimmed from a line, so it must stay what it was.
    QTest::newRow("no-break spaces stay no-break") << "Мой&nbsp;дядя&nbsp;" << u"Мой\u00A0дядя\u00A0"_qs;
    QTest::newRow("browser fragment")
        << "<html><body><!--StartFragment--><span style=\"color: rgb(0, 0, 0);\">Мой дядя</span>"
           "<!--EndFragment--></body></html>"
        << "Мой дядя";
}

void TestClipboard::richTextFlattensToLines()
{
    QFETCH(QString, html);
    QFETCH(QString, text);

    // Works on the import alone, without the pane or the clipboard, so a failure here points to
    // fromHtml() and not to the paste around it.
    const FormattedText flat = FormattedText::fromHtml(html);
    QCOMPARE(flat.text(), text);
    for (const FormattedText::Run &run : flat.runs()) {
        QVERIFY(!run.format.isAnchor());
        QVERIFY(run.format.anchorHref().isEmpty());
        QVERIFY(!run.format.isImageFormat());
        // A run that carries nothing would cost without showing.
        QVERIFY(!run.format.properties().isEmpty());
    }
}

void TestClipboard::longRichTextImportsInParts_data()
{
    QTest::addColumn<QString>("html");

    // The rule for p.v stands in the head, away from the paragraphs it styles. A part cut further
    // down must give the same formats as it gives inside the whole.
    QTest::newRow("office suite: paragraphs in the body, a style sheet")
        << "<html><head><style>p.v { font-style: italic; }</style></head><body style=\"font-size:12pt\">"
           "<p class=\"v\">Мой дядя <b>самых</b></p>\n<p><br></p>\n<p>честных правил,</p>"
           "<p></p><h2>Глава</h2><p>Когда не в шутку</p></body></html>";
    // Colour and weight sit on the outer block, while the lines are blocks inside it. A cut
    // between two lines must not lose what they inherit.
    QTest::newRow("browser: a wrapping block and spans")
        << "<meta charset=\"utf-8\"><div style=\"color: rgb(10, 20, 30); font-weight: 700\">"
           "<div>Мой дядя</div><div><span style=\"font-style: italic\">самых</span> честных</div>"
           "<div><br></div><div>правил,</div></div>";
    QTest::newRow("word processor: an inline wrapper around paragraphs")
        << "<b style=\"font-weight:normal\"><p dir=\"ltr\"><span style=\"font-size:14pt\">Мой</span></p>"
           "<br><p dir=\"ltr\">дядя</p><p dir=\"ltr\"><i>самых</i></p></b>";
    // The spaces and line ends inside pre are text, while between the other blocks they are not; a
    // cut near them must not change which is which.
    QTest::newRow("tables, lists and preformatted text between paragraphs")
        << "<p>до</p><table><tr><td>в</td><td>таблице</td></tr></table><p>между</p>"
           "<ul><li>список</li></ul><pre>  как\n  есть</pre><p>после</p>";
}

void TestClipboard::longRichTextImportsInParts()
{
    QFETCH(QString, html);

    // Split wherever it may be, the import gives what the whole gives.
    const QString longHtml = html.repeated(20);
    // The last argument sets how large a part may grow. The length of the markup keeps everything
    // in one part, and 1 asks for a split at each place that allows one.
    const FormattedText whole = FormattedText::fromHtml(longHtml, nullptr, nullptr, longHtml.size());
    const FormattedText parts = FormattedText::fromHtml(longHtml, nullptr, nullptr, 1);
    QCOMPARE(parts.text(), whole.text());
    // The counts are compared first because the loop indexes both lists with i; a failed QCOMPARE
    // leaves the function before an index can run past the shorter list.
    QCOMPARE(parts.runs().size(), whole.runs().size());
    for (size_t i = 0; i < whole.runs().size(); ++i) {
        QCOMPARE(parts.runs()[i].start, whole.runs()[i].start);
        QCOMPARE(parts.runs()[i].length, whole.runs()[i].length);
        QCOMPARE(parts.runs()[i].format, whole.runs()[i].format);
    }
    // Without this the test would also pass if nothing had been split. The markup is 20 copies
    // with 19 joins between them, so more than 20 parts means that a cut fell inside a copy too.
    QVERIFY(HtmlSanitizer::flatten(longHtml, 1).parts.size() > 20);
}

void TestClipboard::copyReachesOtherPrograms()
{
    Pane &text = *m_form->RichEdit1;
    text.setPlainText(stanza.join(QLatin1Char('\n')));
    QTextCursor bold(text.document()->findBlockByNumber(1));
    // NextWord goes to the start of the following word, so the bold stretch is "Когда " with its
    // trailing space. That space is part of boldWord and must survive the trip as well.
    bold.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    QTextCharFormat heavy;
    heavy.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(heavy);
    const QString boldWord = bold.selectedText();
    QTextCursor selection(text.document()->findBlockByNumber(1));
    selection.setPosition(text.document()->findBlockByNumber(2).position() + 5, QTextCursor::KeepAnchor);
    text.setTextCursor(selection);
    const QString selected = stanza[1] + QLatin1Char('\n') + stanza[2].left(5);

    m_form->N3->trigger();

    // Makes sure that the reads below are answered by this program and not by an earlier owner of
    // the clipboard.
    QVERIFY(QApplication::clipboard()->ownsClipboard());
    QCOMPARE(QString::fromUtf8(pasteInOtherProgram(plainTarget)), selected);
    const QString html = QString::fromUtf8(pasteInOtherProgram(htmlTarget));
    QVERIFY2(html.contains(QStringLiteral("font-weight:700")), qPrintable(html));

    // Pasted back as rich text, as the other program hands it over, the copy is
    // the same lines with the same bold word.
    QVERIFY(copyInOtherProgram(htmlTarget, html.toUtf8()));
    text.clear();
    m_form->N4->trigger();
    // The pane was emptied, and its own copy has been replaced by the other program's, so the text
    // can have come only through the rich text import.
    QCOMPARE(text.wholeText(), selected);
    QCOMPARE(boldPieces(*text.document()), QStringList{boldWord});
}

void TestClipboard::pasteReplacesTheSelection_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("pasted");
    QTest::addColumn<QStringList>("bold");

    QTest::newRow("plain text") << plainTarget
                                << QByteArray("Я помню чудное мгновенье:\nПередо мной явилась ты")
                                << QStringList{"Я помню чудное мгновенье:", "Передо мной явилась ты"}
                                << QStringList{};
    // The pair \r\n is one break. In the row after this one the tail "ж\r\r\nз" shows it next to a
    // lone \r: "ж", an empty line, "з".
    QTest::newRow("plain text with Windows line ends")
        << plainTarget << QByteArray("Я помню\r\nчудное мгновенье") << QStringList{"Я помню", "чудное мгновенье"}
        << QStringList{};
    // Each kind of break another program may write starts a line of its own.
    QTest::newRow("plain text with every kind of line break")
        << plainTarget
        << QStringLiteral("а\r\nб\rв\u2028г\u2029д\vе\fё\u0085ж\r\r\nз").toUtf8()
        << QStringList{"а", "б", "в", "г", "д", "е", "ё", "ж", "", "з"} << QStringList{};
    // Bold given by a style of weight 700 must be found just like bold given by a tag, which is
    // why two pieces are expected. The br splits the paragraph into two lines.
    QTest::newRow("rich text from a browser: bold stays bold")
        << htmlTarget
        << QByteArray("<meta charset=\"utf-8\"><p><b>Я помню</b> чудное мгновенье:<br>"
                      "Передо <span style=\"font-weight: 700;\">мной</span> явилась ты</p>")
        << QStringList{"Я помню чудное мгновенье:", "Передо мной явилась ты"}
        << QStringList{"Я помню", "мной"};
    // Two cells and a paragraph make three lines. The link leaves its words and the picture leaves
    // nothing, which hasLinkOrObject() checks afterwards.
    QTest::newRow("rich text: table, link and picture as lines of text")
        << htmlTarget
        << QByteArray("<meta charset=\"utf-8\"><table><tr><td>Я помню</td><td><b>чудное</b></td></tr></table>"
                      "<p><a href=\"https://example.org/\">мгновенье</a><img src=\"file:///nowhere.png\"></p>")
        << QStringList{"Я помню", "чудное", "мгновенье"} << QStringList{"чудное"};
}

void TestClipboard::pasteReplacesTheSelection()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, pasted);
    QFETCH(QStringList, bold);

    Pane &text = *m_form->RichEdit1;
    text.setPlainText(stanza.join(QLatin1Char('\n')));
    selectLine(text, 2);
    QVERIFY(copyInOtherProgram(target, content));

    m_form->N4->trigger();

    QStringList expected{stanza[0], stanza[1]};
    expected << pasted << stanza[3];
    QStringList lines;
    // Read line by line through the pane, so that a break kept as a character inside one line
    // would show as a wrong number of lines.
    for (int i = 0; i < text.lineCount(); ++i)
        lines << text.line(i);
    QCOMPARE(lines, expected);
    QCOMPARE(boldPieces(*text.document()), bold);
    QVERIFY(!hasLinkOrObject(*text.document()));
}

void TestClipboard::pasteShowsTheTopsWithoutRecounting()
{
    TForm1 &form = *m_form;
    Pane &text = *form.RichEdit1;
    Pane &count = *form.RichEdit2;
    text.setPlainText(oneginText(200));
    form.N5->trigger();
    // Kept to prove later that the paste did not count again: the text is about to change, and a
    // new count would change this pane with it.
    const QString counts = count.wholeText();
    // Both panes scrolled far down, the shared scroll bar with them.
    count.scrollToLine(150);
    text.scrollToLine(150);
    form.ScrollBar1->setValue(700);
    const int maximum = form.ScrollBar1->maximum();
    // If either pane were still at its top, the zeros checked at the end would prove nothing.
    QVERIFY(topLine(text) > 0 && topLine(count) > 0);
    selectLine(text, 150);
    QVERIFY(copyInOtherProgram(plainTarget, QByteArray("Я помню\nчудное мгновенье")));
    // The bar sends actionTriggered for steps and drags and not for setValue(). An empty spy with
    // the bar at 0 means that the bar was set back without acting as if the user had moved it.
    QSignalSpy scrolled(form.ScrollBar1, &QScrollBar::actionTriggered);

    form.N4->trigger();

    // One selected line of the 200 gave way to two: 200 - 1 + 2 = 201.
    QCOMPARE(text.lineCount(), 201);
    QCOMPARE(text.line(150), QStringLiteral("Я помню"));
    QCOMPARE(text.line(151), QStringLiteral("чудное мгновенье"));
    QCOMPARE(form.ScrollBar1->value(), 0);
    QCOMPARE(scrolled.count(), 0);
    QCOMPARE(form.ScrollBar1->maximum(), maximum); // the scroll handler did not run
    QCOMPARE(count.wholeText(), counts);           // nor the count pass
    QCOMPARE(topLine(text), 0);
    QCOMPARE(topLine(count), 0);
    // The caret goes to the very start of the verse, not to the end of what was pasted, in keeping
    // with both panes showing their tops.
    QCOMPARE(text.textCursor().position(), 0);
    QVERIFY(!text.textCursor().hasSelection());
    QCOMPARE(QApplication::focusWidget(), &text);
}

void TestClipboard::nonTextPastesNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("picture") << QStringLiteral("image/png") << pngPicture();
    // Here the clipboard does offer rich text, but it flattens to nothing, so the decision has to
    // rest on the resulting text and not on the kinds on offer.
    QTest::newRow("rich text of a picture only")
        << htmlTarget << QByteArray("<meta charset=\"utf-8\"><img src=\"file:///nowhere.png\">");
    QTest::newRow("empty text") << plainTarget << QByteArray();
}

void TestClipboard::nonTextPastesNothing()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, content);

    TForm1 &form = *m_form;
    Pane &text = *form.RichEdit1;
    text.setPlainText(oneginText(100));
    // Filled directly and not by a count, which would have moved both panes and the scroll bar.
    form.RichEdit2->setPlainText(oneginText(100));
    form.RichEdit2->scrollToLine(60);
    text.scrollToLine(60);
    selectLine(text, 60);
    form.ScrollBar1->setValue(50);
    // Read back, since a scroll bar clamps what it is given to its range. The tops are taken after
    // this too, so that they show the state just before the paste.
    const int barPosition = form.ScrollBar1->value();
    const QString before = text.wholeText();
    const QTextCursor caret = text.textCursor();
    const int top = topLine(text);
    const int countTop = topLine(*form.RichEdit2);
    // Replacing the selection with nothing, or taking it out and putting it back, could leave the
    // same text but would add an undo step. This number catches that.
    const int undoSteps = text.document()->availableUndoSteps();
    QVERIFY(copyInOtherProgram(target, content));

    form.N4->trigger();

    QCOMPARE(text.wholeText(), before);
    // Anchor and position are compared separately, so that a selection dropped or turned round is
    // noticed as well.
    QCOMPARE(text.textCursor().anchor(), caret.anchor());
    QCOMPARE(text.textCursor().position(), caret.position());
    QCOMPARE(topLine(text), top);
    QCOMPARE(topLine(*form.RichEdit2), countTop);
    QCOMPARE(form.ScrollBar1->value(), barPosition);
    QCOMPARE(text.document()->availableUndoSteps(), undoSteps);
}

void TestClipboard::silentOwnerLeavesTheText_data()
{
    QTest::addColumn<bool>("keyboard");

    QTest::newRow("«Вставить»") << false;
    QTest::newRow("Ctrl+V") << true;
}

void TestClipboard::silentOwnerLeavesTheText()
{
    QFETCH(bool, keyboard);

    Pane &text = *m_form->RichEdit1;
    text.setPlainText(stanza.join(QLatin1Char('\n')));
    selectLine(text, 2);
    const QString before = text.wholeText();
    QVERIFY(startSilentOwner());
    bool served = false;
    // Queued only after startSilentOwner() has returned, because the wait in there serves events
    // and would set the flag too early. From here on it is the paste that has to let the call run.
    QMetaObject::invokeMethod(this, [&served] { served = true; }, Qt::QueuedConnection);

    if (keyboard)
        QTest::keyClick(&text, Qt::Key_V, Qt::ControlModifier);
    else
        m_form->N4->trigger();

    QVERIFY(served); // the window went on with its events while it waited
    QCOMPARE(text.wholeText(), before);
    // The poet is told in the memo, and the check on boxes() below makes sure that no message box
    // came up as well.
    QVERIFY2(m_form->Memo1->line(0).startsWith(QStringLiteral("Буфер обмена не ответил")),
             qPrintable(m_form->Memo1->line(0)));
    QVERIFY(m_seams->boxes().empty());
}

void TestClipboard::closingWhileTheClipboardIsSilent()
{
    Pane &text = *m_form->RichEdit1;
    text.setPlainText(stanza.join(QLatin1Char('\n')));
    const QString before = text.wholeText();
    QVERIFY(startSilentOwner());
    // «Выход» while the paste waits.
    QMetaObject::invokeMethod(m_form.get(), [this] { m_form->N2->trigger(); }, Qt::QueuedConnection);

    // The queued exit command runs inside this call, while the paste waits. The paste then has to
    // return to a window that has been closed but still exists, as m_form owns it.
    m_form->N4->trigger();

    QVERIFY(!m_form->isVisible());
    QCOMPARE(text.wholeText(), before);
    // Leaving during the wait is not the same as an unanswered paste: the notice that the
    // clipboard did not answer must not appear.
    QVERIFY(m_form->Memo1->wholeText().isEmpty());
    QVERIFY(m_seams->boxes().empty());
}

void TestClipboard::commandsWaitForARunningPaste_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("«Очистить»") << QStringLiteral("N7");
    QTest::newRow("«Подсчитать слоги»") << QStringLiteral("N5");
    QTest::newRow("«Два окна» → «Вкл»") << QStringLiteral("N12");
}

// A paste serves events while it waits for the clipboard; a command given
// meanwhile must not empty or count the panes under it.
void TestClipboard::commandsWaitForARunningPaste()
{
    QFETCH(QString, command);

    Pane &text = *m_form->RichEdit1;
    text.setPlainText(stanza.join(QLatin1Char('\n')));
    const QString before = text.wholeText();
    QAction *action = m_form->findChild<QAction *>(command);
    // The command is looked up by object name, so a misspelt name in the table would otherwise be
    // used as a null pointer in the queued call.
    QVERIFY(action);
    QVERIFY(startSilentOwner());
    bool triggered = false;
    // The flag is set after trigger() has returned, so it shows that the command was given during
    // the paste and came back instead of waiting inside it.
    QMetaObject::invokeMethod(
        this, [&] { action->trigger(); triggered = true; }, Qt::QueuedConnection);

    m_form->N4->trigger();

    QVERIFY(triggered);
    QCOMPARE(text.wholeText(), before);
    // A count would have filled this pane, as it writes two lines for each line of text.
    QCOMPARE(m_form->RichEdit2->lineCount(), 0);
    QVERIFY(!m_form->TwoWindows);
    QVERIFY(m_seams->boxes().empty());
}

void TestClipboard::typingDuringAPasteIsKept_data()
{
    QTest::addColumn<bool>("silentOwner");
    QTest::newRow("a long paste goes in, the letters after it") << false;
    QTest::newRow("the clipboard does not answer, the letters still go in") << true;
}

void TestClipboard::typingDuringAPasteIsKept()
{
    QFETCH(bool, silentOwner);

    Pane &text = *m_form->RichEdit1;
    text.setPlainText(QStringLiteral("начало\n"));
    text.moveCursor(QTextCursor::End);
    text.setFocus();
    QString pasted;
    // A paste of 20000 lines, the verse repeated by i % 4, is long enough to serve events on its
    // way. Each line ends with a break, so letters typed after the paste begin a line of their
    // own.
    for (int i = 0; i < 20000; ++i)
        pasted += stanza[i % stanza.size()] + QLatin1Char('\n');
    if (silentOwner)
        QVERIFY(startSilentOwner());
    else
        QGuiApplication::clipboard()->setText(pasted);
    QSignalSpy notices(&text, &Pane::notice);
    // Typed once the paste serves events, while the pane is read-only.
    bool typed = false;
    QString said;
    // A zero timer fires the first time events are served, which is inside the paste.
    QTimer::singleShot(0, this, [&] {
        // A failed check in here leaves only the lambda. The flag then stays false, and the check
        // on it after the paste stops the test.
        QVERIFY(text.isReadOnly());
        for (const QChar letter : QStringLiteral("абв"))
            QTest::sendKeyEvent(QTest::Click, &text, Qt::Key_unknown, letter, Qt::NoModifier);
        // The keys have to be kept in order and played back as keys. The letters а, б, в, then
        // Backspace, then г give "абг"; played too early or out of order, Backspace would take
        // away something else.
        QTest::keyClick(&text, Qt::Key_Backspace);
        QTest::sendKeyEvent(QTest::Click, &text, Qt::Key_unknown, QChar(u'г'), Qt::NoModifier);
        // Read during the paste, since the notice must be there while the typing waits and not
        // only afterwards.
        said = m_form->Memo1->wholeText();
        typed = true;
    });

    m_form->N4->trigger();

    QVERIFY(typed);
    // The window says at once that the typing waits, and the keys go in after the paste.
    QVERIFY2(said.contains(QStringLiteral("набранное")), qPrintable(said));
    QVERIFY(!notices.isEmpty());
    QCOMPARE(text.wholeText(), QStringLiteral("начало\n") + (silentOwner ? QString() : pasted) + QStringLiteral("абг"));
    QVERIFY(!text.isReadOnly());
}

void TestClipboard::charactersSurviveCopyAndPaste_data()
{
    // Columns: the kind of content offered, the text as the other program gives it, and the text
    // the pane must hold. The last also has to come back unchanged from a second trip.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("pane");

    // The pane's document keeps U+FDD0 and U+FDD1 for itself as frame marks;
    // they come in as U+FFFD, which trims and counts the same.
    QTest::newRow("frame marks inside a line")
        << plainTarget << QStringLiteral("Мой\uFDD0дядя\uFDD1самых") << QStringLiteral("Мой\uFFFDдядя\uFFFDсамых");
    const QString nul = QStringLiteral("Мой") + QChar(0) + QStringLiteral("дядя самых");
    QTest::newRow("NUL inside a line") << plainTarget << nul << nul;
    // The second line is a lone no-break space. It must not be taken for an empty line, nor may
    // the spaces at the ends of the first line be trimmed.
    const QString noBreak = QStringLiteral("\u00A0Мой\u00A0дядя\u00A0\n\u00A0");
    QTest::newRow("no-break spaces, leading, inner and alone") << plainTarget << noBreak << noBreak;
    QTest::newRow("paragraph separator inside a line")
        << plainTarget << QStringLiteral("Мой дядя\u2029самых") << QStringLiteral("Мой дядя\nсамых");
    // Qt's importer turns a character reference beyond Unicode into half a
    // surrogate pair, which no encoding writes out, and one for a surrogate
    // into a lone surrogate: copied out and back, the line would change.
    QTest::newRow("rich text: references beyond Unicode and to surrogates")
        << htmlTarget << QStringLiteral("<p>луна &#x110000; и &#x397542;&#1114112 &#xD800;!</p>")
        << QStringLiteral("луна \uFFFD и \uFFFD\uFFFD \uFFFD!");
}

void TestClipboard::charactersSurviveCopyAndPaste()
{
    QFETCH(QString, target);
    QFETCH(QString, copied);
    QFETCH(QString, pane);

    Pane &text = *m_form->RichEdit1;
    QVERIFY(copyInOtherProgram(target, copied.toUtf8()));
    m_form->N4->trigger();
    // In the rich text row 1114112 is 0x110000 in decimal, one past the last code point, so the
    // reference without a semicolon ends as U+FFFD like the others.
    QCOMPARE(text.wholeText(), pane);

    // Copied out again, as plain text and as rich text, and the rich text pasted back.
    text.selectAll();
    m_form->N3->trigger();
    QCOMPARE(QString::fromUtf8(pasteInOtherProgram(plainTarget)), pane);
    const QByteArray html = pasteInOtherProgram(htmlTarget);
    QVERIFY(copyInOtherProgram(htmlTarget, html));
    // Emptied first, so that the second paste alone makes up the text that is compared.
    text.clear();
    m_form->N4->trigger();
    QCOMPARE(text.wholeText(), pane);
    m_form->N5->trigger();
    // The count pane must agree with countText() on the same line even for NUL, U+FFFD and
    // no-break spaces.
    for (int i = 0; i < text.lineCount(); ++i)
        QCOMPARE(m_form->RichEdit2->line(i), countText(text.line(i)));
}

void TestClipboard::longCountLeavesTheWholeVerseAsRichText()
{
    // A clipboard manager asks for the rich text as soon as a count has put it there.
    const QString verse = oneginText(100000);
    m_form->RichEdit1->setPlainText(verse);
    m_form->N5->trigger();

    const QByteArray html = pasteInOtherProgram(htmlTarget);
    // The markup is read back to text and compared whole, so a clipboard that held just a part of
    // the 100000 lines would fail. No wait is allowed for: the request comes straight after the
    // count.
    QCOMPARE(FormattedText::fromHtml(QString::fromUtf8(html)).text(), verse);
    QCOMPARE(QString::fromUtf8(pasteInOtherProgram(plainTarget)), verse);
}


void TestClipboard::longLinesBreak_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("boldRuns"); // start and length of each bold run
    QTest::addColumn<QString>("broken");      // with the longest line 10 characters
    QTest::addColumn<QStringList>("boldAfter");
    QTest::addColumn<int>("longLines");

    // Exactly 10 characters is the longest allowed and not yet too long, so nothing breaks and the
    // result is 0.
    QTest::newRow("lines no longer stay as they are")
        << QStringLiteral("0123456789\nмой дядя\n") << QList<int>{} << QStringLiteral("0123456789\nмой дядя\n")
        << QStringList{} << 0;
    // "мой дядя самых честных" breaks after "мой дядя", and the remaining 13 characters break
    // again after "самых". A space turns into a break one for one, so the runs at 3 and 12 keep
    // their places. The result is 1, as it counts long lines and not breaks.
    QTest::newRow("prose breaks at the last space of each piece, the space becoming the break")
        << QStringLiteral("ок\nмой дядя самых честных\nок") << QList<int>{3, 3, 12, 5}
        << QStringLiteral("ок\nмой дядя\nсамых\nчестных\nок") << QStringList{"мой", "самых"} << 1;
    // No space in the second half of the piece: a break between letters, the run across it keeping both halves.
    QTest::newRow("a long word breaks between letters, formats on the same letters")
        << QStringLiteral("аааааааааабббб жир") << QList<int>{8, 4, 15, 3}
        << QStringLiteral("аааааааааа\nбббб жир") << QStringList{"аа\nбб", "жир"} << 1;
    // A cut after 10 characters would fall between о and its accent, so the break moves back one
    // place and leaves 9 letters on the first line.
    QTest::newRow("never between a letter and its accent")
        << QStringLiteral("ааааааааао\u0301ббб") << QList<int>{} << QStringLiteral("ааааааааа\nо\u0301ббб")
        << QStringList{} << 1;
    // The moon takes two UTF-16 units, the tenth and the eleventh, so here too the break goes
    // before it.
    QTest::newRow("never inside a surrogate pair")
        << QStringLiteral("ааааааааа🌙бб") << QList<int>{} << QStringLiteral("ааааааааа\n🌙бб") << QStringList{} << 1;
}

void TestClipboard::longLinesBreak()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, boldRuns);
    QFETCH(QString, broken);
    QFETCH(QStringList, boldAfter);
    QFETCH(int, longLines);

    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    std::vector<FormattedText::Run> runs;
    // The list is read in pairs of start and length.
    for (int i = 0; i + 1 < boldRuns.size(); i += 2)
        runs.push_back({boldRuns[i], boldRuns[i + 1], bold});
    FormattedText formatted(text, runs);
    QCOMPARE(formatted.breakLongLines(10), longLines);
    QCOMPARE(formatted.text(), broken);
    // Collected from the new text by the new runs. A break between letters adds a character: in
    // the row with the long word the run 8, 4 becomes 8, 5 across the break, and 15, 3 moves to
    // 16, 3.
    QStringList boldPieces;
    for (const FormattedText::Run &run : formatted.runs())
        boldPieces << formatted.text().mid(run.start, run.length);
    QCOMPARE(boldPieces, boldAfter);
}

void TestClipboard::longLinePastesAsLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("breakIs"); // what each break stands for in the line

    QString prose;
    // Joined with spaces and without a single line break, to at least three times the longest
    // line, so it has to be broken more than once.
    while (prose.size() < 3 * Pane::longestLine)
        prose += stanza.join(QLatin1Char(' ')) + QLatin1Char(' ');
    // A break in prose replaces a space, so joining the pieces with a space must give the line
    // back. In the next row breaks stand between letters and replace nothing, hence the empty
    // string.
    QTest::newRow("prose pasted as one line breaks at spaces") << prose << QStringLiteral(" ");
    QTest::newRow("one word of a million letters breaks between them")
        << QString(1'000'000, QChar(u'ю')) << QString();
}

// With the scheme on, a line longer than a pane holds goes in as several, the
// poet is told so, the verse around it is as it was, and one undo takes the
// paste back.
void TestClipboard::longLinePastesAsLines()
{
    QFETCH(QString, line);
    QFETCH(QString, breakIs);

    m_form->N31->trigger();
    Pane &text = *m_form->RichEdit1;
    const QString before = stanza.join(QLatin1Char('\n'));
    text.setPlainText(before);
    text.moveCursor(QTextCursor::End);
    // The break in front and the known line behind keep the long line apart from the verse on both
    // sides, so its pieces can be cut out of the result by position.
    const QString pasted = QLatin1Char('\n') + line + QLatin1Char('\n') + stanza[0];
    QVERIFY(copyInOtherProgram(plainTarget, pasted.toUtf8()));

    m_form->N4->trigger();

    const QStringList lines = text.wholeText().split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, stanza.size()), stanza);
    QCOMPARE(lines.last(), stanza[0]);
    // What is left without the four lines before and the one after: from index 4, size - 5 lines.
    const QStringList pieces = lines.mid(stanza.size(), lines.size() - stanza.size() - 1);
    QVERIFY(pieces.size() > 1);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QVERIFY2(pieces[i].size() <= Pane::longestLine, qPrintable(QString::number(pieces[i].size())));
        // Broken where a piece is long, never into crumbs.
        QVERIFY2(i + 1 == pieces.size() || pieces[i].size() >= Pane::longestLine / 2,
                 qPrintable(QString::number(pieces[i].size())));
    }
    // Nothing may be lost, doubled or moved by the breaking.
    QCOMPARE(pieces.join(breakIs), line);
    const QString said = m_form->Memo1->wholeText();
    QVERIFY2(said.contains(QStringLiteral("длиннее")), qPrintable(said));

    // The insertion and its added breaks must form a single undo step; otherwise one undo would
    // leave part of the paste behind.
    text.undo();
    QCOMPARE(text.wholeText(), before);
}

// The class is declared in a source file, so moc's output for it has to be included here, after
// the class, for Qt Test to find its slots.
QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
