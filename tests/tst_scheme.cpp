// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Layout.h"
#include "app/Unit1.h"
#include "counting/Syllables.h"
#include "pane/Pane.h"
#include "scheme/SchemeController.h"
#include "scheme/SchemePane.h"
#include "scansion/Scan.h"
#include "scansion/Verdict.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <memory>

// The live scheme on the real window: the command, the marks, the scheme panes
// beside their lines, the verdict, and all of it following the poet's edits.
class TestScheme final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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

private:
    void switchOn();
    Pane &text() { return *m_form->RichEdit1; }

    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

namespace {

const QStringList oneginStanza{
    "«Мой дядя самых честных правил,",
    "Когда не в шутку занемог,",
    "Он уважать себя заставил",
    "И лучше выдумать не мог.",
};

const QString prose = QStringLiteral(
    "Вчера в городе прошло заседание комиссии по вопросам благоустройства территорий\n"
    "На нём обсуждали ремонт дорог и освещение улиц в новых микрорайонах");

// Whether the engine knows the metre of a plain iamb (the window works without it).
bool engineKnowsMetre()
{
    const scansion::TextScan scan = scansion::scanText(u"Мой дядя самых честных правил,\nКогда не в шутку занемог,");
    return !scan.stanzas.empty() && scan.stanzas.front().metre == scansion::Metre::Iamb;
}

// Every count line beside its text line holds that line's count.
void compareCountsWithText(Pane &text, Pane &count)
{
    const int lines = text.lineCount();
    for (int i = 0; i < lines; ++i)
        QCOMPARE(count.line(i), countText(text.line(i)));
}

// The rows of the window's client area at which the widget shows dark pixels.
std::vector<bool> inkRows(QWidget *widget, QWidget *client)
{
    const QImage image = widget->grab().toImage();
    std::vector<bool> rows(size_t(client->height()), false);
    const int top = widget->mapTo(client, QPoint(0, 0)).y();
    for (int y = 2; y < image.height() - 2; ++y) {
        const int at = top + y;
        if (at < 0 || at >= int(rows.size()))
            continue;
        for (int x = 3; x < image.width() - 3; ++x) {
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
    QWidget *client = pane.parentWidget();
    const std::vector<bool> ink = inkRows(scheme, client);
    int checked = 0;
    for (QTextBlock block = pane.cursorForPosition(QPoint(0, 0)).block(); block.isValid(); block = block.next()) {
        const QRect caret = pane.cursorRect(QTextCursor(block));
        if (caret.top() < 0)
            continue;
        if (caret.bottom() >= pane.viewport()->height())
            break;
        const int top = pane.viewport()->mapTo(client, caret.topLeft()).y();
        bool inked = false;
        for (int y = top; y < top + caret.height(); ++y)
            inked = inked || ink[size_t(y)];
        const bool verse = !block.text().trimmed().isEmpty();
        if (inked != verse)
            QFAIL(qPrintable(QStringLiteral("line %1 (%2) has %3 scheme beside it")
                                 .arg(block.blockNumber())
                                 .arg(block.text(), inked ? QStringLiteral("a") : QStringLiteral("no"))));
        ++checked;
    }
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
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestScheme::cleanup()
{
    m_form.reset();
    m_seams.reset();
}

void TestScheme::switchOn()
{
    m_form->N31->trigger();
    QTRY_VERIFY(!m_form->Scheme1->isScanning());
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
    QFETCH(bool, twoWindows);
    QVERIFY(!m_form->SchemeOn);
    // Nothing of the scheme is made before it is first switched on.
    QVERIFY(!m_form->Scheme1 && !m_form->Scheme2);
    if (twoWindows)
        m_form->N12->trigger();
    text().setPlainText(stanzas(2));
    m_form->RichEdit3->setPlainText(stanzas(1));

    const auto geometries = [this] {
        QList<QRect> all;
        for (QWidget *widget : std::initializer_list<QWidget *>{m_form->RichEdit1, m_form->RichEdit2,
                                                                m_form->RichEdit3, m_form->RichEdit4,
                                                                m_form->ScrollBar1, m_form->Memo1})
            all << widget->geometry();
        return all;
    };
    const QList<QRect> off = geometries();

    switchOn();
    m_form->N31->trigger(); // twice is as once
    QVERIFY(m_form->SchemeOn);
    const QList<std::pair<Pane *, SchemeController *>> pairs =
        twoWindows ? QList<std::pair<Pane *, SchemeController *>>{{m_form->RichEdit1, m_form->Scheme1},
                                                                   {m_form->RichEdit3, m_form->Scheme2}}
                   : QList<std::pair<Pane *, SchemeController *>>{{m_form->RichEdit1, m_form->Scheme1}};
    for (const auto &[pane, scheme] : pairs) {
        const int index = pane == m_form->RichEdit1 ? 0 : 2;
        const QRect was = off[index];
        SchemePane *schemePane = scheme->pane();
        QTRY_VERIFY(schemePane->isVisible());
        // The scheme pane takes its width out of the text pane's, right of it.
        QCOMPARE(pane->geometry().left(), was.left());
        QCOMPARE(schemePane->geometry().left(), pane->geometry().right() + 1);
        QCOMPARE(schemePane->geometry().right(), was.right());
        QCOMPARE(schemePane->geometry().top(), was.top());
        QCOMPARE(schemePane->height(), was.height());
        QVERIFY(schemePane->width() > 10);
        QVERIFY(schemePane->width() <= SchemeController::widthCap());
    }
    QCOMPARE(m_form->Scheme2->isActive(), twoWindows);
    // Everything but the text panes stays where it was.
    QCOMPARE(m_form->RichEdit2->geometry(), off[1]);
    QCOMPARE(m_form->ScrollBar1->geometry(), off[4]);
    QCOMPARE(m_form->Memo1->geometry(), off[5]);

    m_form->N32->trigger();
    QVERIFY(!m_form->SchemeOn);
    QVERIFY(m_form->Scheme1->pane()->isHidden());
    QVERIFY(m_form->Scheme2->pane()->isHidden());
    QCOMPARE(geometries(), off);
    QVERIFY(memoText(*m_form).isEmpty());
}

void TestScheme::marksAreDisplayOnly()
{
    const QString verse = stanzas(3);
    text().setPlainText(verse);
    const int undoSteps = text().document()->availableUndoSteps();
    switchOn();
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
    for (const char *mark : {"font-weight:700", "#b00000", "#0050b0"})
        QVERIFY(!copied->html().contains(QLatin1String(mark)));
    m_form->N5->trigger();
    compareCountsWithText(text(), *m_form->RichEdit2);
    const QMimeData *snapshot = QApplication::clipboard()->mimeData();
    QVERIFY(snapshot);
    for (const char *mark : {"font-weight:700", "#b00000", "#0050b0"})
        QVERIFY(!snapshot->html().contains(QLatin1String(mark)));

    // Off takes every mark away.
    m_form->N32->trigger();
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
    for (const QTextLayout::FormatRange &range : first.layout()->formats())
        marked << range.start;
    // «Мой дя́дя са́мых че́стных пра́вил: the stresses of the iamb's strong places.
    const QString line = first.text();
    const QList<int> expected{int(line.indexOf(u"ядя")), int(line.indexOf(u"амых")),
                              int(line.indexOf(u"естных")), int(line.indexOf(u"авил"))};
    for (const int at : expected)
        QVERIFY2(marked.contains(at), qPrintable(QStringLiteral("no mark at %1").arg(at)));
}

void TestScheme::schemeStaysBesideItsLines_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<bool>("mixedSizes");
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
        QString html;
        for (int i = 0; i < 20; ++i) {
            for (int l = 0; l < oneginStanza.size(); ++l)
                html += QStringLiteral("<p style=\"font-size:%1pt\">%2</p>")
                            .arg((l + i) % 3 == 0 ? 18 : 8)
                            .arg(oneginStanza[l].toHtmlEscaped());
            html += QStringLiteral("<p></p>");
        }
        auto *mime = new QMimeData;
        mime->setHtml(html);
        QApplication::clipboard()->setMimeData(mime);
        m_form->N4->trigger();
        QVERIFY(text().lineCount() >= 80);
    } else {
        text().setPlainText(stanzas(20));
    }
    m_form->RichEdit3->setPlainText(stanzas(20));
    switchOn();
    if (scrollTo > 0) {
        m_form->ScrollBar1->setSliderPosition(scrollTo);
        m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderMove);
    }
    QApplication::processEvents();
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
    QTRY_VERIFY2(memoText(*m_form).startsWith(starts), qPrintable(memoText(*m_form)));
    QCOMPARE(m_form->Memo1->lineCount(), 1);
}

void TestScheme::twoWindowsGiveEachPairItsVerdict()
{
    m_form->N12->trigger();
    text().setPlainText(stanzas(1));
    m_form->RichEdit3->setPlainText(prose);
    switchOn();
    QTRY_COMPARE(m_form->Memo1->lineCount(), 2);
    QVERIFY(m_form->Memo1->line(0).startsWith(QStringLiteral("Левое окно: ")));
    QCOMPARE(m_form->Memo1->line(1), QStringLiteral("Правое окно: ") + m_form->Scheme2->verdict());
    QVERIFY(!m_form->Scheme2->pane()->isHidden());

    // Back to one pair: one scheme and one verdict.
    m_form->N17->trigger();
    QVERIFY(!m_form->Scheme2->isActive());
    QVERIFY(m_form->Scheme2->pane()->isHidden());
    QTRY_COMPARE(m_form->Memo1->lineCount(), 1);
    QCOMPARE(m_form->Memo1->line(0), m_form->Scheme1->verdict());
}

void TestScheme::helpShowsUntilTheNextEdit()
{
    text().setPlainText(stanzas(1));
    switchOn();
    QTRY_VERIFY(!memoText(*m_form).isEmpty());
    const QString verdict = memoText(*m_form);

    m_form->N13->trigger();
    QApplication::processEvents();
    QVERIFY(memoText(*m_form).startsWith(QStringLiteral("В правую часть окна")));
    m_form->N14->trigger();
    QApplication::processEvents();
    QVERIFY(memoText(*m_form).startsWith(QStringLiteral("ЛадомеР")));

    text().setFocus();
    text().moveCursor(QTextCursor::End);
    QTest::keyClick(&text(), Qt::Key_Backspace);
    QTRY_VERIFY(!memoText(*m_form).startsWith(QStringLiteral("ЛадомеР")));
    QCOMPARE(memoText(*m_form), verdict);
}

void TestScheme::editsKeepCountsBesideTheirLines_data()
{
    QTest::addColumn<int>("edit");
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
    const int countLines = count.lineCount();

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
        QTest::keyClick(&text(), Qt::Key_Return);
        type(&text(), QStringLiteral("Вот новая строка"));
        QTest::keyClick(&text(), Qt::Key_Return);
        QCOMPARE(text().lineCount(), textLines + 2);
        QCOMPARE(count.lineCount(), countLines + 2);
        break;
    case DeleteLine:
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        text().setTextCursor(cursor);
        QTest::keyClick(&text(), Qt::Key_Delete);
        QCOMPARE(text().lineCount(), textLines - 1);
        QCOMPARE(count.lineCount(), countLines - 1);
        break;
    case PasteLines: {
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("Первая вставленная\nи вторая, подлиннее, строка\n"));
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(&text(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text().lineCount(), textLines + 2);
        break;
    }
    case Undo:
        QTest::keyClick(&text(), Qt::Key_Return);
        type(&text(), QStringLiteral("строка"));
        QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&text(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text().toPlainText(), stanzas(4));
        QCOMPARE(count.lineCount(), countLines);
        break;
    case JoinStanzas:
        text().setTextCursor(QTextCursor(text().document()->findBlockByNumber(4)));
        QTest::keyClick(&text(), Qt::Key_Delete);
        QCOMPARE(text().lineCount(), textLines - 1);
        break;
    case TypeInPadding:
        m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(text().lineCount(), countLines);
        text().setFocus();
        text().moveCursor(QTextCursor::End);
        type(&text(), QStringLiteral("Строка в конце"));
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
    QCOMPARE(m_form->Scheme1->scheme().textScan().stanzas.size(), size_t(3));
    const std::vector<SchemePane::Row> rows = m_form->Scheme1->pane()->rows();
    QVERIFY(!rows.empty());
    QCOMPARE(rows.back().line, text().lineCount() - 1);
    if (engineKnowsMetre())
        QTRY_VERIFY(m_form->Scheme1->pane()->width() > width);
    QCOMPARE(m_form->Scheme1->pane()->geometry().left(), text().geometry().right() + 1);
    QApplication::processEvents();
    compareSchemeWithLines(text(), m_form->Scheme1->pane());
}

void TestScheme::stressCommand_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    const QString acute(QChar(0x0301));
    QTest::newRow("caret before a vowel") << "замок на горе" << 3 << "замо" + acute + "к на горе";
    QTest::newRow("caret just after a vowel") << "замок на горе" << 2 << "за" + acute + "мок на горе";
    QTest::newRow("another mark in the word goes") << "за" + acute + "мок" << 4 << "замо" + acute + "к";
    QTest::newRow("a marked vowel is unmarked") << "замо" + acute + "к" << 3 << "замок";
    QTest::newRow("caret after the mark unmarks too") << "замо" + acute + "к" << 5 << "замок";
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
    QTest::keyClick(&text(), Qt::Key_Apostrophe, Qt::ControlModifier);
    QCOMPARE(text().toPlainText(), expected);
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
    text().setTextCursor(QTextCursor(text().document())); // the caret is elsewhere
    const QTextBlock block = text().document()->firstBlock();
    QTextCursor atVowel(block);
    atVowel.setPosition(int(block.text().indexOf(u"ранье")) + 1); // the а of «ранье»
    const QRect letter = text().cursorRect(atVowel);
    const QPoint point(letter.left() + 2, letter.center().y());

    // A right click opens the program's menu; «Ударение» is chosen there.
    QTest::mouseClick(text().viewport(), Qt::RightButton, {}, point);
    QTRY_VERIFY(m_form->PopupMenu1->isVisible());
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
    QTimer::singleShot(0, this, [&] { answered = m_form->Scheme1->isScanning(); });
    m_form->N31->trigger();
    // The window answers while the scan goes on: the timer fired before it ended.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->Scheme1->isScanning(), 60000);
    QVERIFY(answered);
    QCOMPARE(m_form->Scheme1->scheme().lineCount(), text().document()->blockCount());
    QTRY_VERIFY(!memoText(*m_form).isEmpty());
    QVERIFY(!memoText(*m_form).startsWith(QStringLiteral("Размер определяется")));

    // An edit during a fresh scan is seen in the end.
    m_form->N32->trigger();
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
    const scansion::TextScan fresh = scansion::scanText(text);
    int lines = 0;
    for (const scansion::StanzaScan &stanza : fresh.stanzas) {
        for (const scansion::LineVerdict &line : stanza.lines) {
            const scansion::LineVerdict *live = scheme.scheme().verdict(line.line);
            QVERIFY2(live, qPrintable(QString::number(line.line)));
            QCOMPARE(scansion::schemeText(*live), scansion::schemeText(line));
            ++lines;
        }
    }
    QVERIFY(lines > 0);
    QCOMPARE(scheme.verdict(), scansion::verdictLine(fresh));
}

} // namespace

void TestScheme::longStanzaFollowsTypingAndSettles()
{
    // A poem pasted without its blank lines: one stanza far too long to decide on every keystroke.
    QStringList verse = oneginLines();
    verse.removeIf([](const QString &line) { return scansion::scanLine(line).blank; });
    text().setPlainText(verse.mid(0, 2000).join(QLatin1Char('\n')));
    switchOn();
    compareWithFreshScan(*m_form->Scheme1, text().toPlainText());
    QTRY_COMPARE(memoText(*m_form), m_form->Scheme1->verdict() + QLatin1Char('\n'));
    const scansion::Metre metre = m_form->Scheme1->scheme().textScan().stanzas.front().metre;
    QCOMPARE(metre, scansion::Metre::Iamb);

    // Each keystroke reads its line in the stanza's metre at once.
    QSignalSpy decided(m_form->Scheme1, &SchemeController::decided);
    text().setFocus();
    QTextCursor cursor(text().document()->findBlockByNumber(1000));
    cursor.movePosition(QTextCursor::EndOfBlock);
    text().setTextCursor(cursor);
    for (const QChar letter : QStringLiteral(" и свет")) {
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
    QCOMPARE(text().document()->findBlockByNumber(1000).text(), verse[1000] + QStringLiteral(" и свет"));

    // Once typing pauses the stanza's own decision comes in: a fresh scan's.
    QTRY_VERIFY(decided.count() > 0 && m_form->Scheme1->scheme().provisionalLines() == 0);
    compareWithFreshScan(*m_form->Scheme1, text().toPlainText());
    QTRY_COMPARE(memoText(*m_form), m_form->Scheme1->verdict() + QLatin1Char('\n'));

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

QTEST_MAIN(TestScheme)
#include "tst_scheme.moc"
