// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Layout.h"
#include "app/Unit1.h"
#include "counting/Syllables.h"
#include "pane/Pane.h"
#include "scheme/SchemeController.h"
#include "pane/PaneAccessible.h"
#include "pane/PaneFont.h"
#include "scheme/SchemePane.h"
#include "scheme/SchemeReading.h"
#include "scansion/Scan.h"
#include "scansion/ScanCache.h"
#include "scheme/LiveScheme.h"
#include "scansion/Verdict.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <functional>
#include <memory>

// The live scheme on the real window: the command, the marks, the scheme panes
// beside their lines, the verdict, and all of it following the poet's edits.
class TestScheme final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each data row as well as each plain test, so a
    // row starts with a new window whose scheme has not been switched on, whatever the row before
    // it did.
    void init();
    void cleanup();

    void menuEntrySwitchesSchemeAndLayout_data();
    void menuEntrySwitchesSchemeAndLayout();
    void marksAreDisplayOnly();
    void marksOnTheStressedVowels();
    void schemeStaysBesideItsLines_data();
    void schemeStaysBesideItsLines();
    void wheelOverSchemeMovesTheBar();
    void verdict_data();
    void verdict();
    void twoWindowsGiveEachPairItsVerdict();
    void helpShowsUntilTheNextEdit();
    void editsKeepCountsBesideTheirLines_data();
    void editsKeepCountsBesideTheirLines();
    void editsRedrawTheScheme();
    void stressCommand_data();
    void stressCommand();
    void stressFromTheContextMenu();
    void stressChangesTheVerdict();
    void longTextIsScannedInSlices();
    void longStanzaFollowsTypingAndSettles();
    void reasonWording_data();
    void reasonWording();
    void breakMarkedAtItsSyllables();
    void readingTheModel_data();
    void readingTheModel();
    void offLineKeysMoveEveryPane();
    void clickOnSchemeRowPutsTheCaret();
    void caretLineDescribed();
    void chosenMetreChangesTheMarks_data();
    void chosenMetreChangesTheMarks();
    void accentKeepsItsLineWidth();
    void legendWhereTheSchemeIs();
    void schemePaneReadAsText();
    void stressAsTextAttributes();
    void wordBeingTypedIsNotJudged();
    void verdictAnnouncedOnceTypingPauses();

private:
    void switchOn();
    // Hands out the pane that most tests type into. It dereferences the window made in init, so it
    // can be used between init and cleanup and at no other time.
    Pane &text() { return *m_form->RichEdit1; }

    // Declared before the window because members are destroyed in reverse order: even if cleanup
    // did not run, the window would go first and this object would outlive it.
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

namespace {

// The sample behind most expectations here. Its lines have 9, 8, 9 and 8 syllables and rhyme first
// with third and second with fourth. Changing a word shifts the syllable numbers, character
// offsets and patterns that later tests spell out.
const QStringList oneginStanza{
    "«Мой дядя самых честных правил,",
    "Когда не в шутку занемог,",
    "Он уважать себя заставил",
    "И лучше выдумать не мог.",
};

// Two long lines without metre or rhyme. The verdict expected for them is that there are too few
// lines to tell the metre, so this sample gives a result that does not depend on what the engine
// knows.
const QString prose = QStringLiteral(
    "Вчера в городе прошло заседание комиссии по вопросам благоустройства территорий\n"
    "На нём обсуждали ремонт дорог и освещение улиц в новых микрорайонах");

// Whether the engine knows the metre of a plain iamb (the window works without it).
bool engineKnowsMetre()
{
    // Asks for the result the metre tests rely on, instead of for a version or a setting. An empty
    // stanza list is checked first because front() on an empty container is undefined.
    const scansion::TextScan scan = scansion::scanText(u"Мой дядя самых честных правил,\nКогда не в шутку занемог,");
    return !scan.stanzas.empty() && scan.stanzas.front().metre == scansion::Metre::Iamb;
}

// Every count line beside its text line holds that line's count.
void compareCountsWithText(Pane &text, Pane &count)
{
    // The loop is bounded by the text pane, so a count pane with further lines below still passes.
    // A failed QCOMPARE returns from this helper alone: the calling test is marked as failed but
    // goes on to its next statement.
    const int lines = text.lineCount();
    for (int i = 0; i < lines; ++i)
        QCOMPARE(count.line(i), countText(text.line(i)));
}

// The rows of the window's client area at which the widget shows dark pixels.
std::vector<bool> inkRows(QWidget *widget, QWidget *client)
{
    // Grabs the widget as drawn and notes, for rows counted from the top of the client area,
    // whether any pixel is dark. Using the client's coordinates lets the caller compare ink in one
    // widget with line positions taken from another.
    const QImage image = widget->grab().toImage();
    std::vector<bool> rows(size_t(client->height()), false);
    const int top = widget->mapTo(client, QPoint(0, 0)).y();
    // The outermost two rows, and three columns in the inner loop, are left out so that a frame or
    // edge line of the widget does not count as ink on a row.
    for (int y = 2; y < image.height() - 2; ++y) {
        const int at = top + y;
        // A widget may reach above or below the client area. Such rows have no slot in the vector,
        // and indexing with them would run outside it.
        if (at < 0 || at >= int(rows.size()))
            continue;
        for (int x = 3; x < image.width() - 3; ++x) {
            // qGray weighs the colours to a value from 0 to 255. A red of (176, 0, 0) comes to
            // about 60 and a blue of (0, 80, 176) to about 67, so both count as ink, while a pale
            // (255, 208, 128) comes to about 211 and does not.
            if (qGray(image.pixel(x, y)) < 140) {
                rows[size_t(at)] = true;
                break;
            }
        }
    }
    return rows;
}

// Each line the text pane shows in full has scheme ink within its own height if
// it is a line of verse, and none if it is blank.
void compareSchemeWithLines(Pane &pane, QWidget *scheme)
{
    // The two widgets have different origins, so both are brought into the coordinates of the text
    // pane's parent. The scheme widget must lie inside that same parent, since mapTo works towards
    // an ancestor.
    QWidget *client = pane.parentWidget();
    const std::vector<bool> ink = inkRows(scheme, client);
    int checked = 0;
    // Starts from the block at the top left of the view and walks down, which keeps the check to
    // lines on screen. cursorRect answers in viewport coordinates, so the scroll position is
    // already in the numbers.
    for (QTextBlock block = pane.cursorForPosition(QPoint(0, 0)).block(); block.isValid(); block = block.next()) {
        const QRect caret = pane.cursorRect(QTextCursor(block));
        // A first line cut by the top edge has only part of its scheme drawn and would give a
        // false answer. The line cut by the bottom edge is dropped below for the same reason, and
        // there the walk can stop because what follows is lower still.
        if (caret.top() < 0)
            continue;
        if (caret.bottom() >= pane.viewport()->height())
            break;
        const int top = pane.viewport()->mapTo(client, caret.topLeft()).y();
        bool inked = false;
        // One inked row within the line's height is enough. A scheme drifting by a whole line is
        // caught at stanza borders, where a blank line would show ink or a verse line would show
        // none.
        for (int y = top; y < top + caret.height(); ++y)
            inked = inked || ink[size_t(y)];
        const bool verse = !block.text().trimmed().isEmpty();
        if (inked != verse)
            QFAIL(qPrintable(QStringLiteral("line %1 (%2) has %3 scheme beside it")
                                 .arg(block.blockNumber())
                                 .arg(block.text(), inked ? QStringLiteral("a") : QStringLiteral("no"))));
        ++checked;
    }
    // Without a lower bound the helper would pass when no line was fully in view and nothing had
    // been compared.
    QVERIFY(checked >= 5);
}

// Stanzas of four lines with blank lines between them.
QString stanzas(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines << oneginStanza;
        lines << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

// Types text as the keyboard would, letter by letter (Cyrillic included).
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // The letter is carried in the event's text and the key code is left unknown, so the
        // editor inserts what it is given whatever the alphabet or keyboard layout. Press and
        // release are sent directly, which means that the text has changed when this returns.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString memoText(TForm1 &form)
{
    return form.Memo1->wholeText();
}

} // namespace

void TestScheme::init()
{
    // Made before the window and released after it, so the object is there for the window's whole
    // life, its constructor and destructor included.
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    // Several tests read the focus or send keys to the focus widget, which needs an active window.
    // A failure inside init makes Qt Test leave out the test body for that row.
    QVERIFY(showAndActivate(*m_form));
}

void TestScheme::cleanup()
{
    m_form.reset();
    m_seams.reset();
}

void TestScheme::switchOn()
{
    // Switches the scheme on and returns once the scans have ended, so callers can read results
    // without waiting. The trigger has to come first: the controllers are null until then, and the
    // next lines dereference them.
    m_form->N31->trigger();
    QTRY_VERIFY(!m_form->Scheme1->isScanning());
    // The second controller is waited for only while two windows are shown. The events processed
    // afterwards let pending layout and painting happen before geometry or pixels are looked at.
    QTRY_VERIFY(!m_form->TwoWindows || !m_form->Scheme2->isScanning());
    QApplication::processEvents();
}

void TestScheme::menuEntrySwitchesSchemeAndLayout_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::newRow("one pair") << false;
    QTest::newRow("two windows") << true;
}

void TestScheme::menuEntrySwitchesSchemeAndLayout()
{
    // Checks the layout with the scheme off, on and off again. The pair count is chosen before
    // switching on, so the second row shows both schemes appearing from one command.
    QFETCH(bool, twoWindows);
    QVERIFY(!m_form->SchemeOn);
    // Nothing of the scheme is made before it is first switched on.
    QVERIFY(!m_form->Scheme1 && !m_form->Scheme2);
    if (twoWindows)
        m_form->N12->trigger();
    text().setPlainText(stanzas(2));
    m_form->RichEdit3->setPlainText(stanzas(1));

    // The order of this list matters, because the results are picked out by index below: 0 and 2
    // are the two text panes, 1 and 3 the two others, 4 the scroll bar and 5 the memo.
    const auto geometries = [this] {
        QList<QRect> all;
        for (QWidget *widget : std::initializer_list<QWidget *>{m_form->RichEdit1, m_form->RichEdit2,
                                                                m_form->RichEdit3, m_form->RichEdit4,
                                                                m_form->ScrollBar1, m_form->Memo1})
            all << widget->geometry();
        return all;
    };
    // Taken after the text and the pair count are set and before the scheme appears, so any later
    // difference comes from the scheme and not from those steps.
    const QList<QRect> off = geometries();

    switchOn();
    m_form->N31->trigger(); // twice is as once
    QVERIFY(m_form->SchemeOn);
    const QList<std::pair<Pane *, SchemeController *>> pairs =
        twoWindows ? QList<std::pair<Pane *, SchemeController *>>{{m_form->RichEdit1, m_form->Scheme1},
                                                                   {m_form->RichEdit3, m_form->Scheme2}}
                   : QList<std::pair<Pane *, SchemeController *>>{{m_form->RichEdit1, m_form->Scheme1}};
    for (const auto &[pane, scheme] : pairs) {
        // The text pane of the second pair is third in the geometry list, hence index 2 and not 1.
        const int index = pane == m_form->RichEdit1 ? 0 : 2;
        const QRect was = off[index];
        SchemePane *schemePane = scheme->pane();
        QTRY_VERIFY(schemePane->isVisible());
        // The scheme pane takes its width out of the text pane's, right of it.
        QCOMPARE(pane->geometry().left(), was.left());
        // QRect::right() is left + width - 1, so a neighbour that touches without a gap starts one
        // further on. A pane at 0 with a width of 100 has its right edge at 99, and the scheme
        // must begin at 100.
        QCOMPARE(schemePane->geometry().left(), pane->geometry().right() + 1);
        QCOMPARE(schemePane->geometry().right(), was.right());
        QCOMPARE(schemePane->geometry().top(), was.top());
        QCOMPARE(schemePane->height(), was.height());
        QVERIFY(schemePane->width() > 10);
        QVERIFY(schemePane->width() <= SchemeController::widthCap());
    }
    // The second controller can be asked even with one pair: the first switch-on makes both, and
    // with one pair the second stays inactive. The same holds for hiding its pane further down.
    QCOMPARE(m_form->Scheme2->isActive(), twoWindows);
    // Everything but the text panes stays where it was.
    QCOMPARE(m_form->RichEdit2->geometry(), off[1]);
    QCOMPARE(m_form->ScrollBar1->geometry(), off[4]);
    QCOMPARE(m_form->Memo1->geometry(), off[5]);

    m_form->N32->trigger();
    QVERIFY(!m_form->SchemeOn);
    // isHidden tells that the pane itself was hidden. Testing for not visible would also pass if
    // one of its parents were merely off screen.
    QVERIFY(m_form->Scheme1->pane()->isHidden());
    QVERIFY(m_form->Scheme2->pane()->isHidden());
    QCOMPARE(geometries(), off);
    QVERIFY(memoText(*m_form).isEmpty());
}

void TestScheme::marksAreDisplayOnly()
{
    const QString verse = stanzas(3);
    text().setPlainText(verse);
    // Read before switching on and compared afterwards. Were the marks written into the document
    // as character formats, they would add undo steps and make the poet's first undo take away
    // colour instead of words.
    const int undoSteps = text().document()->availableUndoSteps();
    switchOn();
    // The marks are kept as extra formats of the block's QTextLayout, which are drawn but are no
    // part of the document's content. This check keeps the rest of the test from passing merely
    // because nothing was marked.
    QVERIFY(!text().document()->firstBlock().layout()->formats().isEmpty());

    // Whatever the marks are, the text, its history, a copy and a count see the verse as typed.
    QCOMPARE(text().toPlainText(), verse);
    QCOMPARE(text().document()->availableUndoSteps(), undoSteps);
    QVERIFY(!text().document()->isModified());
    text().selectAll();
    m_form->N3->trigger();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->text(), verse);
    // Bold and the two colours of the marks are looked for in the HTML, since the plain text of a
    // copy could not show them. Another program would take them over with the paste.
    for (const char *mark : {"font-weight:700", "#b00000", "#0050b0"})
        QVERIFY(!copied->html().contains(QLatin1String(mark)));
    // After this trigger the count pane is compared with the text while the marks are on, and the
    // clipboard is read anew, as the command may have put different content there.
    m_form->N5->trigger();
    compareCountsWithText(text(), *m_form->RichEdit2);
    const QMimeData *snapshot = QApplication::clipboard()->mimeData();
    QVERIFY(snapshot);
    for (const char *mark : {"font-weight:700", "#b00000", "#0050b0"})
        QVERIFY(!snapshot->html().contains(QLatin1String(mark)));

    // Off takes every mark away.
    m_form->N32->trigger();
    // Goes through the whole document and not just the blocks in view, so marks left on a line
    // scrolled away would be found too.
    for (QTextBlock block = text().document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.layout()->formats().isEmpty());
}

void TestScheme::marksOnTheStressedVowels()
{
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    text().setPlainText(oneginStanza.join(QLatin1Char('\n')));
    switchOn();
    const QTextBlock first = text().document()->firstBlock();
    QList<int> marked;
    // Takes only the start of each range. A stressed vowel may be marked together with what
    // follows it, so the length is left open.
    for (const QTextLayout::FormatRange &range : first.layout()->formats())
        marked << range.start;
    // «Мой дя́дя са́мых че́стных пра́вил: the stresses of the iamb's strong places.
    const QString line = first.text();
    // Each search string starts at the stressed vowel, which turns the result into the vowel's own
    // offset. In this line, opening quote included, they are 6, 11, 17 and 26, the second, fourth,
    // sixth and eighth syllables. Marks elsewhere are not ruled out here.
    const QList<int> expected{int(line.indexOf(u"ядя")), int(line.indexOf(u"амых")),
                              int(line.indexOf(u"естных")), int(line.indexOf(u"авил"))};
    for (const int at : expected)
        QVERIFY2(marked.contains(at), qPrintable(QStringLiteral("no mark at %1").arg(at)));
}

void TestScheme::schemeStaysBesideItsLines_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<bool>("mixedSizes");
    // The scroll bar position to go to before comparing, where 0 means that the bar is left alone.
    // The mixed sizes make line heights differ, so a scheme placed by one fixed line height would
    // drift away from the text.
    QTest::addColumn<int>("scrollTo");
    QTest::newRow("first lines") << false << false << 0;
    QTest::newRow("after scrolling") << false << false << 37;
    QTest::newRow("two windows, scrolled") << true << false << 23;
    QTest::newRow("mixed font sizes pasted as rich text") << false << true << 0;
    QTest::newRow("mixed font sizes, scrolled") << false << true << 60;
}

void TestScheme::schemeStaysBesideItsLines()
{
    QFETCH(bool, twoWindows);
    QFETCH(bool, mixedSizes);
    QFETCH(int, scrollTo);

    if (twoWindows)
        m_form->N12->trigger();
    if (mixedSizes) {
        // A line is large when its number in the stanza plus the stanza's number divides by three:
        // the first and fourth in stanza 0, the third in stanza 1, the second in stanza 2. The
        // heights thus change from stanza to stanza and errors cannot settle into a regular step.
        QString html;
        for (int i = 0; i < 20; ++i) {
            for (int l = 0; l < oneginStanza.size(); ++l)
                html += QStringLiteral("<p style=\"font-size:%1pt\">%2</p>")
                            .arg((l + i) % 3 == 0 ? 18 : 8)
                            .arg(oneginStanza[l].toHtmlEscaped());
            html += QStringLiteral("<p></p>");
        }
        // QClipboard takes ownership of the mime object, so it is not deleted here. The text
        // arrives through the clipboard because setPlainText could not carry font sizes.
        auto *mime = new QMimeData;
        mime->setHtml(html);
        QApplication::clipboard()->setMimeData(mime);
        m_form->N4->trigger();
        // Twenty stanzas of four lines make 80. Blank paragraphs come on top, and their exact
        // number is left open. The check shows that the paste took place before anything is
        // measured.
        QVERIFY(text().lineCount() >= 80);
    } else {
        text().setPlainText(stanzas(20));
    }
    m_form->RichEdit3->setPlainText(stanzas(20));
    switchOn();
    if (scrollTo > 0) {
        // Setting the position and then triggering SliderMove imitates a dragged slider: the
        // action takes the position over as the bar's value and emits actionTriggered, to which a
        // handler of user scrolling can react.
        m_form->ScrollBar1->setSliderPosition(scrollTo);
        m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderMove);
    }
    QApplication::processEvents();
    // With a scroll asked for, the first visible line must have moved by at least one, or the row
    // would repeat the unscrolled case.
    QVERIFY(topLine(text()) >= (scrollTo > 0 ? 1 : 0));

    compareSchemeWithLines(text(), m_form->Scheme1->pane());
    if (twoWindows)
        compareSchemeWithLines(*m_form->RichEdit3, m_form->Scheme2->pane());
}

void TestScheme::wheelOverSchemeMovesTheBar()
{
    text().setPlainText(stanzas(20));
    switchOn();
    SchemePane *pane = m_form->Scheme1->pane();
    // The wheel event goes to the scheme pane and not to the text. An angle of -120 is one notch
    // of a common wheel, turned towards the user, which scrolls down. The bar has to follow, and
    // the text and scheme must then still stand side by side.
    const QPoint at = pane->rect().center();
    QWheelEvent wheel(at, pane->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane, &wheel);
    QTRY_VERIFY(m_form->ScrollBar1->value() > 0);
    QApplication::processEvents();
    compareSchemeWithLines(text(), pane);
}

void TestScheme::verdict_data()
{
    QTest::addColumn<QString>("verse");
    QTest::addColumn<QString>("starts");
    // Marks the rows whose text depends on a recognised metre. The prose row runs either way, so
    // the path from scan to memo is tested even when the other row is skipped.
    QTest::addColumn<bool>("needsEngine");
    QTest::newRow("iambic tetrameter") << oneginStanza.join(QLatin1Char('\n'))
                                       << QStringLiteral("Ямб, 4-стопный; перекрёстная рифмовка AbAb;") << true;
    QTest::newRow("prose") << prose << QStringLiteral("Строк слишком мало, чтобы определить размер") << false;
}

void TestScheme::verdict()
{
    QFETCH(QString, verse);
    QFETCH(QString, starts);
    QFETCH(bool, needsEngine);
    if (needsEngine && !engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    text().setPlainText(verse);
    switchOn();
    // The memo may be filled a little after the scan ends, hence the wait. Only the start is
    // compared, because the verdict goes on with details that other tests cover.
    QTRY_VERIFY2(memoText(*m_form).startsWith(starts), qPrintable(memoText(*m_form)));
    // The verdict is the first line, the caret's line and stanza follow it.
    QCOMPARE(m_form->Memo1->line(0), m_form->Scheme1->verdict());
    QVERIFY(m_form->Memo1->line(1).startsWith(QStringLiteral("строка 1: ")));
}

void TestScheme::twoWindowsGiveEachPairItsVerdict()
{
    // The two panes hold different kinds of text, so a verdict shown under the wrong window's
    // label would not match. The third check joins label and verdict exactly, while the first two
    // look at the labels alone.
    m_form->N12->trigger();
    text().setPlainText(stanzas(1));
    m_form->RichEdit3->setPlainText(prose);
    switchOn();
    QTRY_VERIFY(m_form->Memo1->line(1).startsWith(QStringLiteral("Правое окно: ")));
    QVERIFY(m_form->Memo1->line(0).startsWith(QStringLiteral("Левое окно: ")));
    QCOMPARE(m_form->Memo1->line(1), QStringLiteral("Правое окно: ") + m_form->Scheme2->verdict());
    QVERIFY(!m_form->Scheme2->pane()->isHidden());

    // Back to one pair: one scheme and one verdict.
    m_form->N17->trigger();
    QVERIFY(!m_form->Scheme2->isActive());
    QVERIFY(m_form->Scheme2->pane()->isHidden());
    QTRY_COMPARE(m_form->Memo1->line(0), m_form->Scheme1->verdict());
    QVERIFY(!memoText(*m_form).contains(QStringLiteral("Правое окно")));
}

void TestScheme::helpShowsUntilTheNextEdit()
{
    text().setPlainText(stanzas(1));
    switchOn();
    QTRY_VERIFY(!memoText(*m_form).isEmpty());
    // Kept so that the end of the test can show the very same verdict coming back once the help
    // has gone.
    const QString verdict = m_form->Memo1->line(0);

    m_form->N13->trigger();
    QApplication::processEvents();
    QVERIFY(memoText(*m_form).startsWith(QStringLiteral("В правую часть окна")));
    m_form->N14->trigger();
    QApplication::processEvents();
    QVERIFY(memoText(*m_form).startsWith(QStringLiteral("ЛадомеР")));

    text().setFocus();
    text().moveCursor(QTextCursor::End);
    // The text ends in a line break, so Backspace at the end removes just the empty last line.
    // That is an edit, which takes the help away, yet the four lines of verse stay as they are and
    // the verdict cannot change.
    QTest::keyClick(&text(), Qt::Key_Backspace);
    QTRY_VERIFY(!memoText(*m_form).startsWith(QStringLiteral("ЛадомеР")));
    QCOMPARE(m_form->Memo1->line(0), verdict);
}

void TestScheme::editsKeepCountsBesideTheirLines_data()
{
    QTest::addColumn<int>("edit");
    // The enum is local to this function and written out again in the test, with the row carrying
    // a plain int between them. Both lists must keep the same order, or a row would run a
    // different edit from the one it names.
    enum { Type, NewLine, DeleteLine, PasteLines, Undo, JoinStanzas, TypeInPadding };
    QTest::newRow("typing in a line") << int(Type);
    QTest::newRow("a new line in the middle") << int(NewLine);
    QTest::newRow("a line deleted") << int(DeleteLine);
    QTest::newRow("two lines pasted") << int(PasteLines);
    QTest::newRow("an edit undone") << int(Undo);
    QTest::newRow("stanzas joined by deleting a blank line") << int(JoinStanzas);
    QTest::newRow("scrolled, then typing in the padded end") << int(TypeInPadding);
}

void TestScheme::editsKeepCountsBesideTheirLines()
{
    QFETCH(int, edit);
    enum { Type, NewLine, DeleteLine, PasteLines, Undo, JoinStanzas, TypeInPadding };
    text().setPlainText(stanzas(4));
    switchOn();
    m_form->N5->trigger();
    Pane &count = *m_form->RichEdit2;
    // The two panes can differ in length, so their line counts are recorded separately and each
    // edit is measured against its own pane.
    const int countLines = count.lineCount();

    // Block 6 is the second line of the second stanza, which occupies blocks 5 to 8. The caret
    // stands at its start, with text above and below, so counts that fail to move with their lines
    // show up in the final comparison.
    QTextCursor cursor(text().document()->findBlockByNumber(6));
    text().setFocus();
    text().setTextCursor(cursor);
    const int textLines = text().lineCount();
    switch (edit) {
    case Type:
        type(&text(), QStringLiteral("ая "));
        QCOMPARE(text().lineCount(), textLines);
        break;
    case NewLine:
        // Return at the start of a line leaves an empty line behind and carries the old text down.
        // The new words go in front of that text and the second Return cuts them off from it, so
        // two lines are added: the empty one and the new one.
        QTest::keyClick(&text(), Qt::Key_Return);
        type(&text(), QStringLiteral("Вот новая строка"));
        QTest::keyClick(&text(), Qt::Key_Return);
        QCOMPARE(text().lineCount(), textLines + 2);
        QCOMPARE(count.lineCount(), countLines + 2);
        break;
    case DeleteLine:
        // Selecting up to the next block takes the line break along with the words. Deleting the
        // words alone would leave an empty line and the line count unchanged.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        text().setTextCursor(cursor);
        QTest::keyClick(&text(), Qt::Key_Delete);
        QCOMPARE(text().lineCount(), textLines - 1);
        QCOMPARE(count.lineCount(), countLines - 1);
        break;
    case PasteLines: {
        auto *mime = new QMimeData;
        // The pasted text ends in a line break, so the old line moves down whole instead of being
        // joined to the second pasted one. That makes the growth exactly two lines.
        mime->setText(QStringLiteral("Первая вставленная\nи вторая, подлиннее, строка\n"));
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(&text(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text().lineCount(), textLines + 2);
        break;
    }
    case Undo:
        QTest::keyClick(&text(), Qt::Key_Return);
        type(&text(), QStringLiteral("строка"));
        // Two undo steps must be enough to take back the typed word and the Return. The marks add
        // no steps of their own in between, and the count pane has to shrink back with the text.
        QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text().toPlainText(), stanzas(4));
        QCOMPARE(count.lineCount(), countLines);
        break;
    case JoinStanzas:
        // The caret moves to block 4, the blank line between the first two stanzas. Delete there
        // removes its line break, which leaves one line fewer and brings the two stanzas together.
        text().setTextCursor(QTextCursor(text().document()->findBlockByNumber(4)));
        QTest::keyClick(&text(), Qt::Key_Delete);
        QCOMPARE(text().lineCount(), textLines - 1);
        break;
    case TypeInPadding:
        m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // Stepping the scroll bar has brought the text to the count pane's length, and the blank
        // lines this added are the padding that is typed into next.
        QCOMPARE(text().lineCount(), countLines);
        text().setFocus();
        text().moveCursor(QTextCursor::End);
        type(&text(), QStringLiteral("Строка в конце"));
        // Scrolling again after the edit gives the padding another chance to act. If each pane
        // were filled up to the other's new length in turn, both would keep growing; the limit is
        // one line more than before.
        m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // Padding the text to the count pane's length makes neither grow beyond the new line.
        QCOMPARE(text().lineCount(), countLines + 1);
        QCOMPARE(count.lineCount(), countLines + 1);
        break;
    }
    compareCountsWithText(text(), count);
}

void TestScheme::editsRedrawTheScheme()
{
    text().setPlainText(stanzas(2));
    switchOn();
    const int width = m_form->Scheme1->pane()->width();
    const int verdictLines = int(m_form->Scheme1->scheme().textScan().stanzas.size());
    QCOMPARE(verdictLines, 2);

    // A new stanza typed below: its lines get their scheme, and a long line a wider pane.
    text().setFocus();
    text().moveCursor(QTextCursor::End);
    QTest::keyClick(&text(), Qt::Key_Return);
    type(&text(), QStringLiteral("Ещё одна строфа, и в ней очень-очень длинная строка без конца и без края"));
    // Read straight after the last key without waiting, so a short text must be rescanned within
    // the keystroke itself.
    QCOMPARE(m_form->Scheme1->scheme().textScan().stanzas.size(), size_t(3));
    const std::vector<SchemePane::Row> rows = m_form->Scheme1->pane()->rows();
    QVERIFY(!rows.empty());
    // Rows carry the number of their text line, counted from zero. The last row in the pane must
    // belong to the line just typed, which also shows that typing at the end scrolled it into
    // view.
    QCOMPARE(rows.back().line, text().lineCount() - 1);
    // A wider scheme needs the syllable pattern of the long line, hence the condition. Whether or
    // not the width has changed, the pane must still touch the text's right edge, as checked next.
    if (engineKnowsMetre())
        QTRY_VERIFY(m_form->Scheme1->pane()->width() > width);
    QCOMPARE(m_form->Scheme1->pane()->geometry().left(), text().geometry().right() + 1);
    QApplication::processEvents();
    compareSchemeWithLines(text(), m_form->Scheme1->pane());
}

void TestScheme::stressCommand_data()
{
    QTest::addColumn<QString>("line");
    // Carets are character offsets, and a stress mark counts as one character. In «замок», 3 is
    // before the о and 2 just after the а, where no vowel follows, so the vowel behind is taken.
    // With a mark after the о, 5 is the place behind that mark.
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    const QString acute(QChar(0x0301));
    QTest::newRow("caret before a vowel") << "замок на горе" << 3 << "замо" + acute + "к на горе";
    QTest::newRow("caret just after a vowel") << "замок на горе" << 2 << "за" + acute + "мок на горе";
    QTest::newRow("another mark in the word goes") << "за" + acute + "мок" << 4 << "замо" + acute + "к";
    QTest::newRow("a marked vowel is unmarked") << "замо" + acute + "к" << 3 << "замок";
    QTest::newRow("caret after the mark unmarks too") << "замо" + acute + "к" << 5 << "замок";
    // The word «горы» starts at 9 and its last vowel is at 12, with the earlier mark counted in.
    // The mark in the first word stays, since only the word at the caret may hold just one.
    QTest::newRow("other words keep their marks")
        << "за" + acute + "мок и горы" << 12 << "за" + acute + "мок и горы" + acute;
    QTest::newRow("ё takes the mark after its dots")
        << QString::fromUtf8("\xd0\xb5\xcc\x88\xd0\xb6") << 0
        << QString::fromUtf8("\xd0\xb5\xcc\x88\xcc\x81\xd0\xb6");
    QTest::newRow("no vowel: nothing") << "в лвл" << 3 << "в лвл";
}

void TestScheme::stressCommand()
{
    QFETCH(QString, line);
    QFETCH(int, caret);
    QFETCH(QString, expected);

    text().setPlainText(line);
    text().setFocus();
    QTextCursor cursor(text().document());
    cursor.setPosition(caret);
    text().setTextCursor(cursor);
    // Sent as a shortcut to the text pane, which has been given the focus because the command acts
    // on its caret.
    QTest::keyClick(&text(), Qt::Key_Apostrophe, Qt::ControlModifier);
    QCOMPARE(text().toPlainText(), expected);
    // Undo is tried only where the command changed something. For a word with a mark already,
    // taking that mark out and putting the new one in must form a single step, or one undo would
    // leave the word half changed.
    if (expected != line) {
        // One step of the history takes it back.
        text().undo();
        QCOMPARE(text().toPlainText(), line);
    }
}

void TestScheme::stressFromTheContextMenu()
{
    const QString acute(QChar(0x0301));
    text().setPlainText(QStringLiteral("Прими собранье пёстрых глав"));
    // The caret is put at the very start, so that a command working from the caret and not from
    // the clicked letter would mark «Прими» and fail the comparison.
    text().setTextCursor(QTextCursor(text().document())); // the caret is elsewhere
    const QTextBlock block = text().document()->firstBlock();
    QTextCursor atVowel(block);
    atVowel.setPosition(int(block.text().indexOf(u"ранье")) + 1); // the а of «ранье»
    const QRect letter = text().cursorRect(atVowel);
    // The caret rectangle stands at the letter's left edge. Two pixels further right is inside the
    // letter, so the click does not fall on the border with the one before.
    const QPoint point(letter.left() + 2, letter.center().y());

    // A right click opens the program's menu; «Ударение» is chosen there.
    QTest::mouseClick(text().viewport(), Qt::RightButton, {}, point);
    QTRY_VERIFY(m_form->PopupMenu1->isVisible());
    // The entry is made current and confirmed with Return, which goes through the open menu as a
    // user does. Triggering the action directly would not show that the menu passes the clicked
    // place on.
    m_form->PopupMenu1->setActiveAction(m_form->N33);
    QTest::keyClick(m_form->PopupMenu1, Qt::Key_Return);
    QTRY_COMPARE(text().toPlainText(), QStringLiteral("Прими собра") + acute + QStringLiteral("нье пёстрых глав"));
    QTRY_VERIFY(!m_form->PopupMenu1->isVisible());
}

void TestScheme::stressChangesTheVerdict()
{
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    // «правил» stressed by the poet on its last syllable breaks the iamb.
    text().setPlainText(oneginStanza.join(QLatin1Char('\n')));
    switchOn();
    QTRY_VERIFY(memoText(*m_form).contains(QStringLiteral("вне размера строк нет")));
    const QString first = text().document()->firstBlock().text();
    QTextCursor cursor(text().document());
    // The last и of the line is the vowel of its ninth syllable. An iamb has its strong places on
    // even syllables, so a stress there is off the metre and the first line alone gets reported.
    cursor.setPosition(int(first.lastIndexOf(u'и')));
    text().setFocus();
    text().setTextCursor(cursor);
    QTest::keyClick(&text(), Qt::Key_Apostrophe, Qt::ControlModifier);
    QTRY_VERIFY2(memoText(*m_form).contains(QStringLiteral("вне размера 1 строка: 1")), qPrintable(memoText(*m_form)));

    // The same command on the same vowel takes the mark away, and the verdict back.
    QTest::keyClick(&text(), Qt::Key_Apostrophe, Qt::ControlModifier);
    QTRY_VERIFY(memoText(*m_form).contains(QStringLiteral("вне размера строк нет")));
}

void TestScheme::longTextIsScannedInSlices()
{
    text().setPlainText(oneginText(60000));
    bool answered = false;
    // The timer is queued before the trigger and can fire only when events are processed. By then
    // the controller exists, and what the callback records is whether the scan was still under
    // way. A scan finished in one go would leave the flag false.
    QTimer::singleShot(0, this, [&] { answered = m_form->Scheme1->isScanning(); });
    m_form->N31->trigger();
    // The window answers while the scan goes on: the timer fired before it ended.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Scheme1->isScanning(), 60000);
    QVERIFY(answered);
    QCOMPARE(m_form->Scheme1->scheme().lineCount(), text().document()->blockCount());
    QTRY_VERIFY(!memoText(*m_form).isEmpty());
    // The memo may show a progress message during a scan. It must have given way to the verdict
    // once the scan is over.
    QVERIFY(!memoText(*m_form).startsWith(QStringLiteral("Размер определяется")));

    // An edit during a fresh scan is seen in the end.
    m_form->N32->trigger();
    // Off and on again starts a new scan, and the insertion follows before events have been
    // processed here. The scan therefore has to take in a text that changes under it.
    m_form->N31->trigger();
    QTextCursor cursor(text().document());
    cursor.insertText(QStringLiteral("Строка\n\n"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Scheme1->isScanning(), 60000);
    QCOMPARE(m_form->Scheme1->scheme().lineCount(), text().document()->blockCount());
    QVERIFY(m_form->Scheme1->scheme().verdict(0));
    QVERIFY(!m_form->Scheme1->scheme().verdict(1));
}

namespace {

// Whether the window's scheme is the one a fresh scan of its text gives.
void compareWithFreshScan(const SchemeController &scheme, const QString &text)
{
    // The reference is computed from the text alone, so it carries no trace of the edits that led
    // to it. The live scheme must reach the same result through its step-by-step updates. Call
    // this once no line is provisional, because until then the two may differ.
    const scansion::TextScan fresh = scansion::scanText(text);
    int lines = 0;
    for (const scansion::StanzaScan &stanza : fresh.stanzas) {
        for (const scansion::LineVerdict &line : stanza.lines) {
            // A null pointer means that the live scheme has no verdict for the line, as with blank
            // ones. It is checked before use, and the line number goes into the failure message.
            const scansion::LineVerdict *live = scheme.scheme().verdict(line.line);
            QVERIFY2(live, qPrintable(QString::number(line.line)));
            QCOMPARE(scansion::schemeText(*live), scansion::schemeText(line));
            ++lines;
        }
    }
    // A fresh scan without any stanza would skip both loops and prove nothing, so at least one
    // line must have been compared.
    QVERIFY(lines > 0);
    QCOMPARE(scheme.verdict(), scansion::verdictLine(fresh));
}

} // namespace

void TestScheme::longStanzaFollowsTypingAndSettles()
{
    // A poem pasted without its blank lines: one stanza far too long to decide on every keystroke.
    QStringList verse = oneginLines();
    // Blank lines are recognised by the engine's own test and not by an empty string, so that a
    // line the engine treats as a stanza border cannot survive and split the text.
    verse.removeIf([](const QString &line) { return scansion::scanLine(line).blank; });
    text().setPlainText(verse.mid(0, 2000).join(QLatin1Char('\n')));
    switchOn();
    compareWithFreshScan(*m_form->Scheme1, text().toPlainText());
    QTRY_COMPARE(m_form->Memo1->line(0), m_form->Scheme1->verdict());
    // The metre is remembered because the keystroke checks below read the line in it, and not in
    // one found anew from the changed text.
    const scansion::Metre metre = m_form->Scheme1->scheme().textScan().stanzas.front().metre;
    QCOMPARE(metre, scansion::Metre::Iamb);

    // Each keystroke reads its line in the stanza's metre at once.
    QSignalSpy decided(m_form->Scheme1, &SchemeController::decided);
    text().setFocus();
    QTextCursor cursor(text().document()->findBlockByNumber(1000));
    cursor.movePosition(QTextCursor::EndOfBlock);
    text().setTextCursor(cursor);
    for (const QChar letter : QStringLiteral(" и свет,")) {
        type(&text(), QString(letter));
        const SchemeController &scheme = *m_form->Scheme1;
        std::vector<const scansion::LineScan *> lines;
        for (int i = 0; i < scheme.scheme().lineCount(); ++i)
            lines.push_back(scheme.scheme().lineScan(i));
        const scansion::StanzaScan read = scansion::scanStanzaIn(lines, 0, metre);
        // The pattern and the breaks; rhyme letters are the stanza's own only once it is decided.
        const scansion::LineVerdict *live = scheme.scheme().verdict(1000);
        QVERIFY(live);
        QCOMPARE(live->pattern, read.lines[1000].pattern);
        QCOMPARE(live->off, read.lines[1000].off);
        QCOMPARE(live->fits, read.lines[1000].fits);
    }
    QCOMPARE(text().document()->findBlockByNumber(1000).text(), verse[1000] + QStringLiteral(" и свет,"));

    // Once typing pauses the stanza's own decision comes in: a fresh scan's.
    QTRY_VERIFY(decided.count() > 0 && m_form->Scheme1->scheme().provisionalLines() == 0);
    compareWithFreshScan(*m_form->Scheme1, text().toPlainText());
    QTRY_COMPARE(m_form->Memo1->line(0), m_form->Scheme1->verdict());

    // A blank line splits the stanza, and taking it away joins it again.
    QTest::keyClick(&text(), Qt::Key_Return);
    QTRY_VERIFY(m_form->Scheme1->scheme().provisionalLines() == 0);
    QCOMPARE(m_form->Scheme1->scheme().stanzaCount(), 2);
    compareWithFreshScan(*m_form->Scheme1, text().toPlainText());
    QTest::keyClick(&text(), Qt::Key_Backspace);
    QTRY_VERIFY(m_form->Scheme1->scheme().provisionalLines() == 0);
    QCOMPARE(m_form->Scheme1->scheme().stanzaCount(), 1);
    compareWithFreshScan(*m_form->Scheme1, text().toPlainText());
}

namespace {

const QString acute(QChar(0x0301));

// The Onegin stanza with the poet's stress on the last syllable of «правил»: off the iamb there.
QStringList markedStanza()
{
    // Works on a copy, leaving the shared sample as it is. The mark is a character of its own
    // after the и, so the line is one character longer while its syllable count stays at nine.
    QStringList lines = oneginStanza;
    lines[0].replace(QStringLiteral("правил"), QStringLiteral("прави") + acute + QStringLiteral("л"));
    return lines;
}

// A line of the window's text, given to the pointer as the toolkit would.
void showToolTip(QWidget *widget, const QPoint &at)
{
    // The event is sent straight to the widget, so the tests neither move the real pointer nor
    // wait for the hover delay.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
}

} // namespace

void TestScheme::reasonWording_data()
{
    QTest::addColumn<int>("metre");
    // Syllables are counted from zero in the data and from one in the wording, so 2 is told as the
    // third syllable.
    QTest::addColumn<QList<int>>("off");
    QTest::addColumn<int>("feet");
    // 0 stands for no expected number of feet: the rows with 4 feet against 0 say nothing of feet.
    // Where a number is given and differs, the wording names both, and the word for feet has to
    // agree with the number, as in 1 against 5.
    QTest::addColumn<int>("expectedFeet");
    QTest::addColumn<QString>("reason");
    const int iamb = int(scansion::Metre::Iamb);
    QTest::newRow("one stress off an iamb") << iamb << QList<int>{2} << 4 << 0
                                            << "ударение на 3-м слоге, по размеру безударном";
    QTest::newRow("two stresses") << iamb << QList<int>{2, 7} << 4 << 0
                                  << "ударения на 3-м и 8-м слогах, по размеру безударных";
    QTest::newRow("feet") << iamb << QList<int>{} << 5 << 4 << "5 стоп вместо 4";
    QTest::newRow("one foot") << iamb << QList<int>{} << 1 << 2 << "1 стопа вместо 2";
    QTest::newRow("both") << iamb << QList<int>{0} << 3 << 4
                          << "ударение на 1-м слоге, по размеру безударном; 3 стопы вместо 4";
    // A dolnik row uses a shorter wording that says only that the stress is off the metre. The
    // longer one, which says that the metre leaves the syllable unstressed, is expected for the
    // iamb.
    QTest::newRow("dolnik") << int(scansion::Metre::Dolnik) << QList<int>{5} << 3 << 0
                            << "ударение на 6-м слоге не по размеру";
}

void TestScheme::reasonWording()
{
    QFETCH(int, metre);
    QFETCH(QList<int>, off);
    QFETCH(int, feet);
    QFETCH(int, expectedFeet);
    QFETCH(QString, reason);
    // The verdict is filled in by hand, so the wording is tested apart from the engine and runs
    // even if no metre can be recognised.
    scansion::LineVerdict line;
    line.off.assign(off.begin(), off.end());
    line.feet = feet;
    line.expectedFeet = expectedFeet;
    line.fits = false;
    QCOMPARE(scansion::offReason(line, scansion::Metre(metre)), reason);
}

void TestScheme::breakMarkedAtItsSyllables()
{
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    text().setPlainText(markedStanza().join(QLatin1Char('\n')));
    switchOn();
    const scansion::LineVerdict *verdict = m_form->Scheme1->scheme().verdict(0);
    QVERIFY(verdict && !verdict->fits);
    // Counted from zero: the ninth syllable, where the mark was put. The other stresses of the
    // line fall on strong places and are missing from the list.
    QCOMPARE(verdict->off, std::vector<int>{8});
    const QString reason = QStringLiteral("ударение на 9-м слоге, по размеру безударном");
    QCOMPARE(SchemeReading::reasonAt(m_form->Scheme1->scheme(), 0), reason);

    // In the verse: the и of «прави́л», under the accent, on the break's own background.
    const QTextBlock block = text().document()->firstBlock();
    // The mark follows its vowel directly, so one place before it is the letter that must carry
    // the background.
    const int vowel = int(block.text().indexOf(acute)) - 1;
    bool marked = false;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        const bool there = range.start == vowel;
        // The flag remembers that the right range with the right colour was seen at least once.
        // The comparison below covers the reverse: a range starting anywhere else must have no
        // background at all.
        marked = marked || (there && range.format.background().color() == SchemePane::offBackground());
        // Only that vowel; the stresses that keep the metre have none.
        QCOMPARE(range.format.background().style() != Qt::NoBrush, there);
    }
    QVERIFY(marked);

    // In the scheme: the same syllable of the row, and the line's mark.
    SchemePane *pane = m_form->Scheme1->pane();
    const std::vector<SchemePane::Row> rows = pane->rows();
    QCOMPARE(rows.front().offSyllables, std::vector<int>{8});
    QVERIFY(rows.front().text.endsWith(SchemePane::offMark()));

    // Pointing at the line, in the verse or in the scheme, tells why.
    const QRect caret = text().cursorRect(QTextCursor(block));
    showToolTip(text().viewport(), QPoint(caret.left() + 20, caret.center().y()));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), reason);
    // Taken down before the next pointer event. Both places give the same sentence, so a tip left
    // standing could let the second check pass without the scheme pane having answered.
    QToolTip::hideText();
    showToolTip(pane, QPoint(pane->width() / 2, rows.front().rect.center().y()));
    QTRY_COMPARE(QToolTip::text(), reason);
    QToolTip::hideText();
    // And so does the caret's line in the information pane.
    text().setFocus();
    text().setTextCursor(QTextCursor(block));
    QTRY_VERIFY2(memoText(*m_form).contains(QStringLiteral("вне размера: ") + reason), qPrintable(memoText(*m_form)));
}

void TestScheme::readingTheModel_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("next");     // the next line off the metre from line, forward
    QTest::addColumn<int>("previous"); // and back
    QTest::addColumn<int>("partner");
    QTest::addColumn<QString>("described");
    const QStringList marked = markedStanza();
    QStringList two = oneginStanza + QStringList{QString()} + marked;
    QTest::newRow("nothing off the metre") << oneginStanza << 1 << -1 << -1 << 3
                                           << "строка 2: 8 слогов, ∪—∪—∪∪∪—, 4 стопы, рифма со строкой 4";
    QTest::newRow("round past the end") << two << 2 << 5 << 5 << 0
                                        << "строка 3: 9 слогов, ∪∪∪—∪—∪—∪, 4 стопы, рифма со строкой 1";
    QTest::newRow("from the blank line") << two << 4 << 5 << 5 << -1 << "строка 5: пустая, между строфами";
    QTest::newRow("the line itself is off") << two << 5 << 5 << 5 << -1
                                            << "строка 6: 9 слогов, ∪—∪—∪—∪∪—, 4 стопы; "
                                               "вне размера: ударение на 9-м слоге, по размеру безударном";
}

void TestScheme::readingTheModel()
{
    QFETCH(QStringList, lines);
    QFETCH(int, line);
    QFETCH(int, next);
    QFETCH(int, previous);
    QFETCH(int, partner);
    QFETCH(QString, described);
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    // The model alone, as the window's scheme holds it.
    scansion::ScanCache cache;
    scansion::LiveScheme scheme(cache);
    // Replaces no lines at position 0 with the whole list, which amounts to filling an empty
    // scheme. No window, timer or event loop takes part, so the results can be read at once.
    scheme.replaceLines(0, 0, lines);
    QCOMPARE(SchemeReading::nextOffLine(scheme, line, true), next);
    QCOMPARE(SchemeReading::nextOffLine(scheme, line, false), previous);
    QCOMPARE(SchemeReading::rhymePartner(scheme, line), partner);
    const QStringList caret = SchemeReading::caretLines(scheme, line);
    QVERIFY(!caret.isEmpty());
    QCOMPARE(caret.front(), described);
    // A blank line has a single description line and no stanza to tell of. For a line of verse,
    // the last entry describes its stanza.
    QVERIFY(caret.size() == 1 || caret.back().startsWith(QStringLiteral("строфа ")));
    // The number of lines is the first index past the end. It must give an empty answer and not a
    // description of something beyond the text.
    QVERIFY(SchemeReading::caretLines(scheme, int(lines.size())).isEmpty());
}

void TestScheme::offLineKeysMoveEveryPane()
{
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    // Twenty stanzas, three of them with a line off the metre far apart.
    QStringList lines;
    // Each round adds five lines, so the breaks are at 3 × 5 = 15, 50 and 85. The memo counts from
    // one and lists them as 16, 51 and 86.
    for (int i = 0; i < 20; ++i) {
        lines << (i == 3 || i == 10 || i == 17 ? markedStanza() : oneginStanza);
        lines << QString();
    }
    text().setPlainText(lines.join(QLatin1Char('\n')));
    switchOn();
    m_form->N5->trigger();
    text().setFocus();
    text().setTextCursor(QTextCursor(text().document()));
    QTRY_VERIFY(memoText(*m_form).contains(QStringLiteral("вне размера 3 строки: 16, 51, 86")));

    // Presses F8, with Shift to go back, and checks that caret, panes, memo and accessible
    // description arrive at the same line. The key goes to the widget that has the focus, so a
    // jump that lost the focus would break the next press.
    const auto press = [&](Qt::KeyboardModifiers modifiers, int expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8, modifiers);
        QCOMPARE(text().textCursor().blockNumber(), expected);
        QApplication::processEvents();
        // Every pane shows the line, each beside the other.
        QCOMPARE(topLine(*m_form->RichEdit2), topLine(text()));
        const std::vector<SchemePane::Row> rows = m_form->Scheme1->pane()->rows();
        // The line must have a row in the scheme pane that ends above its bottom edge. A row that
        // exists but is cut off would leave the reader without the line they jumped to.
        QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const SchemePane::Row &row) {
            return row.line == expected && row.rect.bottom() <= m_form->Scheme1->pane()->height();
        }));
        QTRY_VERIFY(memoText(*m_form).contains(QStringLiteral("строка %1: ").arg(expected + 1)));
        // What a screen reader is told: the line and why it breaks the metre.
        QVERIFY2(text().accessibleDescription().startsWith(QStringLiteral("строка %1: ").arg(expected + 1))
                     && text().accessibleDescription().contains(QStringLiteral("вне размера: ударение на 9-м слоге")),
                 qPrintable(text().accessibleDescription()));
    };
    press(Qt::NoModifier, 15);
    press(Qt::NoModifier, 50);
    press(Qt::NoModifier, 85);
    // Shows that the panes really scrolled. With a text that fits the window, the caret could move
    // and the panes stay where they are.
    QVERIFY(topLine(text()) > 50);
    press(Qt::NoModifier, 15); // round past the end
    press(Qt::ShiftModifier, 85);
    press(Qt::ShiftModifier, 50);
    QVERIFY(text().hasFocus());
    QVERIFY(memoText(*m_form).contains(QStringLiteral("строфа 11 из 20")));
}

void TestScheme::clickOnSchemeRowPutsTheCaret()
{
    text().setPlainText(stanzas(3));
    switchOn();
    SchemePane *pane = m_form->Scheme1->pane();
    const std::vector<SchemePane::Row> rows = pane->rows();
    QVERIFY(rows.size() > 8);
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(pane->width() / 2, rows[7].rect.center().y()));
    QCOMPARE(text().textCursor().blockNumber(), 7);
    QCOMPARE(text().textCursor().positionInBlock(), 0);
    QTRY_VERIFY(text().hasFocus());
    QTRY_VERIFY(memoText(*m_form).contains(QStringLiteral("строка 8: ")));
}

void TestScheme::caretLineDescribed()
{
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    text().setPlainText(oneginStanza.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + oneginStanza.join(QLatin1Char('\n')));
    switchOn();
    text().setFocus();
    text().setTextCursor(QTextCursor(text().document()));
    QTRY_COMPARE(m_form->Memo1->line(1), QStringLiteral("строка 1: 9 слогов, ∪—∪—∪—∪—∪, 4 стопы, рифма со строкой 3"));
    QCOMPARE(m_form->Memo1->line(2),
             QStringLiteral("строфа 1 из 2, строки 1–4: ямб, 4-стопный; перекрёстная рифмовка AbAb; вне размера строк нет"));
    // The description follows the caret, line by line and into the next stanza.
    QTest::keyClick(&text(), Qt::Key_Down);
    QTRY_COMPARE(m_form->Memo1->line(1), QStringLiteral("строка 2: 8 слогов, ∪—∪—∪∪∪—, 4 стопы, рифма со строкой 4"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&text(), Qt::Key_Down);
    QTRY_COMPARE(m_form->Memo1->line(1), QStringLiteral("строка 5: пустая, между строфами"));
    QTest::keyClick(&text(), Qt::Key_Down);
    QTRY_VERIFY(m_form->Memo1->line(2).startsWith(QStringLiteral("строфа 2 из 2, строки 6–9: ")));
}

void TestScheme::chosenMetreChangesTheMarks_data()
{
    // The object name under which the menu entry is looked up. A renamed action would make the
    // lookup return null and the test stop there.
    QTest::addColumn<QString>("choice");
    // Given in lower case, since the memo line is lowered before the search. The metre's name is
    // capitalised when it opens the sentence.
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<bool>("firstLineFits");
    QTest::addColumn<QString>("reason");
    QTest::newRow("trochee") << "MetreTrochee0" << "хорей" << false << "";
    // The stanza has four feet, so asking for five makes all four lines too short, although no
    // stress is out of place. The trochee is the opposite case, where the metre itself does not
    // suit the line.
    QTest::newRow("iamb of five feet") << "MetreIamb5" << "вне размера 4 строки: 1, 2, 3, 4" << false
                                       << "4 стопы вместо 5";
    QTest::newRow("iamb of four feet") << "MetreIamb4" << "вне размера строк нет" << true << "";
}

void TestScheme::chosenMetreChangesTheMarks()
{
    QFETCH(QString, choice);
    QFETCH(QString, verdict);
    QFETCH(bool, firstLineFits);
    QFETCH(QString, reason);
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    text().setPlainText(oneginStanza.join(QLatin1Char('\n')));
    QVERIFY(m_form->MetreOwn->isChecked());
    // Chosen with the scheme off, the metre switches it on.
    QAction *item = m_form->findChild<QAction *>(choice);
    QVERIFY(item);
    // The command is triggered by itself, without switchOn, because choosing a metre is expected
    // to switch the scheme on. The scan it starts still has to be waited for.
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(m_form->SchemeOn);
    QTRY_VERIFY(!m_form->Scheme1->isScanning());
    QTRY_VERIFY2(m_form->Memo1->line(0).toLower().contains(verdict), qPrintable(memoText(*m_form)));
    const scansion::LineVerdict *line = m_form->Scheme1->scheme().verdict(0);
    QVERIFY(line);
    QCOMPARE(line->fits, firstLineFits);
    if (!reason.isEmpty())
        QCOMPARE(SchemeReading::reasonAt(m_form->Scheme1->scheme(), 0), reason);
    // Kept to compare with the marks after the metre is found automatically again. Only the
    // trochee row makes that comparison: in the five-foot row the stresses fit the iamb either
    // way, so the marks need not change.
    const QList<QTextLayout::FormatRange> held = text().document()->firstBlock().layout()->formats();

    // «Определять сам» gives the stanza its own metre again.
    m_form->MetreOwn->trigger();
    QTRY_VERIFY(m_form->Memo1->line(0).startsWith(QStringLiteral("Ямб, 4-стопный;"))
                && m_form->Memo1->line(0).contains(QStringLiteral("вне размера строк нет")));
    QVERIFY(m_form->Scheme1->scheme().verdict(0)->fits);
    if (!firstLineFits && reason.isEmpty())
        QVERIFY(text().document()->firstBlock().layout()->formats() != held);
}

void TestScheme::accentKeepsItsLineWidth()
{
    const QString plain = oneginStanza[0];
    // The offset of the stressed vowel in the plain line. The mark goes in right after it, so from
    // there on each character of the second line is one place further than in the first.
    const int vowel = int(plain.indexOf(u"ядя"));
    QString accented = plain;
    accented.insert(vowel + 1, acute);
    text().setPlainText(plain + QLatin1Char('\n') + accented);
    // With the scheme on, where the accent marks a stress; at any zoom.
    switchOn();
    for (const int zoom : {0, 12}) {
        m_form->zoomPanes(zoom);
        QApplication::processEvents();
        const QTextBlock first = text().document()->firstBlock();
        const QTextBlock second = first.next();
        // The natural width is that of the text itself, not of the space offered to it. A
        // combining mark should take no room of its own, so the accented line may not come out
        // wider.
        const qreal without = first.layout()->lineAt(0).naturalTextWidth();
        const qreal with = second.layout()->lineAt(0).naturalTextWidth();
        QVERIFY2(with <= without, qPrintable(QStringLiteral("%1 against %2").arg(with).arg(without)));
        // The words after the accent start where they did.
        const int space = int(plain.indexOf(QLatin1Char(' '), vowel));
        QTextCursor a(first);
        a.setPosition(first.position() + space);
        QTextCursor b(second);
        b.setPosition(second.position() + space + 1);
        QCOMPARE(text().cursorRect(b).left(), text().cursorRect(a).left());

        // The accent is drawn above its own vowel's cell, and nothing above the next letter's.
        const QImage image = text().viewport()->grab().toImage();
        // Counts darker pixels in the top three tenths of the line between two character
        // positions; with a height of 20 that is 6 rows. Small letters stay below that zone, so
        // what is found there is the accent. One pixel is left out at each side to keep neighbours
        // from spilling in.
        const auto inkAbove = [&](int from, int to) {
            QTextCursor left(second);
            left.setPosition(second.position() + from);
            QTextCursor right(second);
            right.setPosition(second.position() + to);
            const QRect cell = text().cursorRect(left);
            const int x1 = cell.left() + 1;
            const int x2 = text().cursorRect(right).left() - 1;
            int ink = 0;
            // Positions are in widget units while the grab may have more pixels on a dense screen,
            // so x and y are scaled: with an image twice as wide, 10 becomes 20. The limit of 200
            // is lenient because a thin, smoothed accent is seldom fully dark.
            for (int y = cell.top(); y < cell.top() + cell.height() * 3 / 10; ++y)
                for (int x = x1; x <= x2; ++x)
                    ink += qGray(image.pixel(x * image.width() / text().viewport()->width(),
                                             y * image.height() / text().viewport()->height()))
                        < 200;
            return ink;
        };
        // The first range covers the vowel and its mark, two characters. The second is the next
        // letter alone, over which an accent drawn too far right would appear. The font's name
        // goes into the message, as the result depends on its glyphs.
        QVERIFY2(inkAbove(vowel, vowel + 2) > 0, qPrintable(QFontInfo(text().font()).family()));
        QVERIFY2(inkAbove(vowel + 2, vowel + 3) == 0, qPrintable(QFontInfo(text().font()).family()));
    }
}

void TestScheme::legendWhereTheSchemeIs()
{
    text().setPlainText(stanzas(1));
    switchOn();
    // Only the first line of the legend is looked for in the memo, which may break or join longer
    // text differently. The tip further down is compared whole.
    const QString first = SchemePane::legend().split(QLatin1Char('\n')).front();
    QVERIFY(memoText(*m_form).contains(first));
    SchemePane *pane = m_form->Scheme1->pane();
    // One short stanza does not fill the pane, so a point near the bottom is below the rows. There
    // the tip explains the signs instead of giving a reason for a line.
    showToolTip(pane, QPoint(pane->width() / 2, pane->height() - 5));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), SchemePane::legend());
    QToolTip::hideText();

    // The first edit takes it away, and it is shown only the first time.
    text().setFocus();
    text().moveCursor(QTextCursor::End);
    // A single space is enough of an edit to clear the legend. Switching off and on afterwards
    // shows that it does not come back within the same window.
    type(&text(), QStringLiteral(" "));
    QTRY_VERIFY(!memoText(*m_form).contains(first));
    m_form->N32->trigger();
    switchOn();
    QVERIFY(!memoText(*m_form).contains(first));
    // «Помощь» keeps its own text.
    m_form->N13->trigger();
    QVERIFY(memoText(*m_form).startsWith(QStringLiteral("В правую часть окна")));
}

void TestScheme::schemePaneReadAsText()
{
    text().setPlainText(stanzas(30));
    switchOn();
    SchemePane *pane = m_form->Scheme1->pane();
    QAccessibleInterface *scheme = QAccessible::queryAccessibleInterface(pane);
    QVERIFY(scheme && scheme->textInterface());
    QCOMPARE(scheme->text(QAccessible::Name), QStringLiteral("Схема"));
    QVERIFY(scheme->state().readOnly);
    // The whole scheme, one row per line of the verse, not only the rows in view.
    QStringList expected;
    // Builds the expected text from the verdicts: the pattern, followed by the sign for a break if
    // the line does not fit, and an empty row for a blank line. Keeping the empty rows makes row
    // numbers equal line numbers.
    for (int line = 0; line < text().document()->blockCount(); ++line) {
        const scansion::LineVerdict *verdict = m_form->Scheme1->scheme().verdict(line);
        expected << (verdict ? scansion::schemeText(*verdict) + (verdict->fits ? QString() : SchemePane::offMark())
                             : QString());
    }
    QAccessibleTextInterface *rows = scheme->textInterface();
    QCOMPARE(rows->text(0, rows->characterCount()), expected.join(QLatin1Char('\n')));
    QVERIFY(expected.size() > 100 && !expected[130].isEmpty());

    // Tab reaches it after the counts; its caret moves by line, the text pane's with it.
    m_form->RichEdit2->setFocus();
    QTest::keyClick(m_form->RichEdit2, Qt::Key_Tab);
    QTRY_VERIFY(pane->hasFocus());
    for (int i = 0; i < 130; ++i)
        QTest::keyClick(pane, Qt::Key_Down);
    QCOMPARE(pane->caretLine(), 130);
    QCOMPARE(text().textCursor().blockNumber(), 130);
    QApplication::processEvents();
    QVERIFY(topLine(text()) > 100);
    int start = 0;
    int end = 0;
    QCOMPARE(rows->cursorPosition(), pane->offsetOf(130, 0));
    // A line taken by boundary may include its closing line break, which trimmed() removes before
    // the comparison.
    QCOMPARE(rows->textAtOffset(rows->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed(),
             expected[130]);
    // Its characters are where they are drawn, beside the line.
    const QRect box = rows->characterRect(rows->cursorPosition());
    const QRect line = text().cursorRect();
    QCOMPARE(box.center().y(), text().viewport()->mapToGlobal(line.center()).y());
    QCOMPARE(rows->offsetAtPoint(box.center()), rows->cursorPosition());
    // Moving the caret as a screen reader does moves the panes too.
    rows->setCursorPosition(pane->offsetOf(12, 2));
    QCOMPARE(text().textCursor().blockNumber(), 12);
    QCOMPARE(pane->caretLine(), 12);
    QTest::keyClick(pane, Qt::Key_Tab);
    QTRY_VERIFY(m_form->Memo1->hasFocus());
}

void TestScheme::stressAsTextAttributes()
{
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    text().setPlainText(markedStanza().join(QLatin1Char('\n')));
    switchOn();
    QAccessibleInterface *verse = QAccessible::queryAccessibleInterface(&text());
    QVERIFY(verse && verse->textInterface() && verse->editableTextInterface());
    QAccessibleTextInterface *texts = verse->textInterface();
    QCOMPARE(texts->text(0, texts->characterCount()), text().toPlainText());
    const QString line = text().document()->firstBlock().text();
    // The attributes at an offset, and whether the run they are given for holds it.
    bool runHolds = true;
    const auto at = [&](int offset) {
        int start = 0;
        int end = 0;
        const QString attributes = texts->attributes(offset, &start, &end);
        runHolds = runHolds && start <= offset && offset < end;
        return attributes;
    };
    // A stress is bold and red (certain) or blue (guessed), as drawn.
    const QString stressed = at(int(line.indexOf(u"ядя")));
    QVERIFY2(stressed.contains(QStringLiteral(";color:rgb(176,0,0);")), qPrintable(stressed));
    QVERIFY(stressed.contains(QStringLiteral("font-weight:bold;")));
    QVERIFY(!stressed.contains(QStringLiteral("invalid:")));
    // Two characters further is the second я of «дядя», which carries no stress. It shows that the
    // bold run ends in time and does not cover the whole word.
    const QString unstressed = at(int(line.indexOf(u"ядя")) + 2);
    QVERIFY2(unstressed.contains(QStringLiteral("font-weight:normal;")), qPrintable(unstressed));
    QVERIFY(!unstressed.contains(QStringLiteral("color:rgb(176,0,0)")));
    // A break is an error of grammar on its own background.
    const QString off = at(int(line.indexOf(acute)) - 1);
    QVERIFY2(off.contains(QStringLiteral("invalid:grammar;")), qPrintable(off));
    QVERIFY(off.contains(QStringLiteral("background-color:rgb(255,208,128);")));
    QVERIFY(runHolds);
    // The scheme pane tells the same syllable.
    QAccessibleTextInterface *rows = QAccessible::queryAccessibleInterface(m_form->Scheme1->pane())->textInterface();
    int start = 0;
    int end = 0;
    // The first row starts at offset 0 with one sign per syllable, so offset 8 is the ninth
    // syllable. Offset 7 is the regular stress just before it and must not be reported as an
    // error.
    QVERIFY(rows->attributes(8, &start, &end).contains(QStringLiteral("invalid:grammar;")));
    QVERIFY(!rows->attributes(7, &start, &end).contains(QStringLiteral("invalid:")));
}

void TestScheme::wordBeingTypedIsNotJudged()
{
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    text().setPlainText(oneginStanza.join(QLatin1Char('\n')));
    switchOn();
    text().setFocus();
    text().moveCursor(QTextCursor::End);
    QTest::keyClick(&text(), Qt::Key_Return);
    // Each keystroke: does a stress of the new line break the metre, as the
    // window shows it? (A line short of its stanza's feet is off until it is
    // long enough, word by finished word; that is no stress of a word being typed.)
    int flips = 0;
    bool off = false;
    QStringList verdicts;
    for (const QChar letter : QStringLiteral("Но вот в окно глядит луна")) {
        type(&text(), QString(letter));
        QApplication::processEvents();
        const scansion::LineVerdict *verdict = m_form->Scheme1->scheme().verdict(4);
        // Its first letter made the blank line one of verse, judged at once.
        QVERIFY(verdict);
        const bool nowOff = !verdict->off.empty();
        // Counts changes between a line with and without a misplaced stress. The state starts as
        // without, so a count of 0 means that no stress was found off the metre after any letter.
        flips += nowOff != off;
        off = nowOff;
        // Records a verdict only when it differs from the one before, which gives the number of
        // changes and not the number of keystrokes.
        if (verdicts.isEmpty() || verdicts.back() != m_form->Scheme1->verdict())
            verdicts << m_form->Scheme1->verdict();
    }
    QCOMPARE(flips, 0);
    // The last word is still being typed: its line is judged without it...
    QCOMPARE(m_form->Scheme1->heldLine(), 4);
    // «Но вот в окно глядит» has 1 + 1 + 0 + 2 + 2 = 6 syllables. The two of «луна» are held back
    // while the caret stands at the end of that word, and after Home the line has 8.
    QCOMPARE(m_form->Scheme1->scheme().verdict(4)->syllables, 6);
    // ...until the caret leaves it.
    QTest::keyClick(&text(), Qt::Key_Home);
    QCOMPARE(m_form->Scheme1->heldLine(), -1);
    QCOMPARE(m_form->Scheme1->scheme().verdict(4)->syllables, 8);
    QVERIFY(m_form->Scheme1->scheme().verdict(4)->fits);
    // A word finished by a stop is judged at once.
    text().moveCursor(QTextCursor::End);
    // The comma ends the word, so no line is held although the caret is still right behind it.
    type(&text(), QStringLiteral(","));
    QCOMPARE(m_form->Scheme1->heldLine(), -1);
    QCOMPARE(text().document()->lastBlock().text(), QStringLiteral("Но вот в окно глядит луна,"));
    // Twenty-five letters and spaces are typed for six words. The limit lets the verdict change
    // about once per finished word, where a verdict for each letter would exceed it.
    QVERIFY2(verdicts.size() <= 7, qPrintable(verdicts.join(QLatin1Char('\n'))));
}

void TestScheme::verdictAnnouncedOnceTypingPauses()
{
    if (!engineKnowsMetre())
        QSKIP("the engine knows no metre yet");
    // A screen reader speaks the text pane's new description (the AT-SPI
    // test counts the events it is sent); here, when the description changes.
    text().setPlainText(oneginStanza.join(QLatin1Char('\n')));
    switchOn();
    // The description is waited for before typing starts. Otherwise the first announcement could
    // arrive during the typing and look like one caused by it.
    QTRY_COMPARE(text().accessibleDescription(), m_form->Scheme1->verdict());
    const QString before = text().accessibleDescription();

    // A line typed that breaks the metre: nothing while typing, the new verdict after.
    text().setFocus();
    text().moveCursor(QTextCursor::End);
    QTest::keyClick(&text(), Qt::Key_Return);
    QStringList heard;
    for (const QChar letter : QStringLiteral("Рассвет навстречу торопил")) {
        type(&text(), QString(letter));
        // The wait lets timers run between letters but is shorter than the pause that brings the
        // announcement. Without it the events would not be processed and silence would prove
        // nothing.
        QTest::qWait(30);
        heard << text().accessibleDescription();
    }
    QTest::keyClick(&text(), Qt::Key_Home);
    // After doubles are removed, one entry equal to the old description must remain, so the
    // description did not change even for a moment between letters.
    heard.removeDuplicates();
    QCOMPARE(heard, QStringList{before});
    // The controller already has the new verdict here while the description may still hold the old
    // one. This shows that the quiet came from the delay in announcing and not from an unchanged
    // verdict.
    QVERIFY(m_form->Scheme1->verdict() != before);
    QTRY_COMPARE(text().accessibleDescription(), m_form->Scheme1->verdict());
}

// Supplies a main function with a QApplication, which the widgets need. The include after it
// brings in the moc output, required because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestScheme)
#include "tst_scheme.moc"
