// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"
#include "pane/Pane.h"
#include "scheme/SchemeController.h"
#include "support/TestSupport.h"
#include "writing/WordListPane.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

// «Рифмы» and «Синонимы» on the real window: from the verse pane's menu and
// from the keyboard, the list beside the verse, and a choice put into the verse.
class TestFinder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void rhymesFromTheMenuGoToTheCaret();
    void keyboardMovesChoosesAndCloses();
    void rhymesAtTheCaretAreCopied();
    void schemeOnPutsWordsThatFitFirst();
    void synonymsKeepTheMetreAndReplaceTheWord();

private:
    Pane &text() { return *m_form->RichEdit1; }
    QListWidget *list() { return m_form->WordList1->list(); }
    // Right-clicks the word's first letter and chooses the item from the menu.
    void chooseFromMenu(int line, const QString &word, QAction *item);
    // The row of the list that offers the word, or -1.
    int rowOf(const QString &word);

    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

namespace {

const QString stanza = QStringLiteral("Мой дядя самых честных правил,\n"
                                      "Когда не в шутку занемог,\n"
                                      "Он уважать себя заставил\n"
                                      "И лучше выдумать не мог.");

} // namespace

void TestFinder::init()
{
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestFinder::cleanup()
{
    m_form.reset();
    m_seams.reset();
}

void TestFinder::chooseFromMenu(int line, const QString &word, QAction *item)
{
    const QTextBlock block = text().document()->findBlockByNumber(line);
    QTextCursor at(block);
    at.setPosition(block.position() + int(block.text().indexOf(word)) + 1);
    const QRect letter = text().cursorRect(at);
    QTest::mouseClick(text().viewport(), Qt::RightButton, {}, QPoint(letter.left(), letter.center().y()));
    QTRY_VERIFY(m_form->PopupMenu1->isVisible());
    m_form->PopupMenu1->setActiveAction(item);
    QTest::keyClick(m_form->PopupMenu1, Qt::Key_Return);
    QTRY_VERIFY(!m_form->PopupMenu1->isVisible());
    QTRY_VERIFY(m_form->WordList1->isVisible());
}

int TestFinder::rowOf(const QString &word)
{
    for (int i = 0; i < list()->count(); ++i)
        if (list()->item(i)->data(Qt::UserRole).toString() == word)
            return i;
    return -1;
}

void TestFinder::rhymesFromTheMenuGoToTheCaret()
{
    text().setPlainText(QStringLiteral("Уж близится ночь\n"));
    QTextCursor end(text().document());
    end.movePosition(QTextCursor::End);
    text().setTextCursor(end);

    chooseFromMenu(0, QStringLiteral("ночь"), m_form->N34);
    QCOMPARE(m_form->WordList1->title(), QStringLiteral("Рифмы к слову «ночь»"));
    // Beside the verse, in groups by degree, each word with its stress.
    QVERIFY(m_form->WordList1->geometry().intersects(text().geometry()));
    const QStringList rows = m_form->WordList1->rows();
    QCOMPARE(rows.first(), QStringLiteral("Точные"));
    const int away = rowOf(QStringLiteral("прочь"));
    QVERIFY2(away > 0 && away <= 10, qPrintable(rows.join(u'|')));
    QCOMPARE(list()->item(away)->text(), QStringLiteral("про\u0301чь — 1 слог"));
    QVERIFY(list()->hasFocus());

    const QPoint row = list()->visualItemRect(list()->item(away)).center();
    // A double click is a click and then its second press, as the view sees it.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, row);
    QTRY_VERIFY(!m_form->WordList1->isVisible());
    QCOMPARE(text().toPlainText(), QStringLiteral("Уж близится ночь\nпрочь"));
    QVERIFY(text().hasFocus());
}

void TestFinder::keyboardMovesChoosesAndCloses()
{
    text().setPlainText(QStringLiteral("Любовь\n"));
    QTextCursor end(text().document());
    end.movePosition(QTextCursor::End);
    text().setTextCursor(end);

    // Escape closes the list and gives the verse its focus back, the text as it was.
    chooseFromMenu(0, QStringLiteral("Любовь"), m_form->N34);
    QVERIFY(list()->hasFocus());
    QTest::keyClick(list(), Qt::Key_Escape);
    QTRY_VERIFY(!m_form->WordList1->isVisible());
    QVERIFY(text().hasFocus());
    QCOMPARE(text().toPlainText(), QStringLiteral("Любовь\n"));

    // Arrows move past the heading, Enter puts the current word at the caret.
    chooseFromMenu(0, QStringLiteral("Любовь"), m_form->N34);
    const int first = list()->currentRow();
    QCOMPARE(first, 1); // the row under «Точные»
    QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(list()->currentRow(), first + 1);
    const QString chosen = list()->currentItem()->data(Qt::UserRole).toString();
    QVERIFY(!chosen.isEmpty());
    QTest::keyClick(list(), Qt::Key_Return);
    QTRY_VERIFY(!m_form->WordList1->isVisible());
    QCOMPARE(text().toPlainText(), QStringLiteral("Любовь\n") + chosen);
}

void TestFinder::rhymesAtTheCaretAreCopied()
{
    text().setPlainText(QStringLiteral("Горит свеча"));
    QTextCursor inWord(text().document());
    inWord.setPosition(int(text().toPlainText().indexOf(u"свеча")) + 2);
    text().setTextCursor(inWord);
    text().setFocus();

    // Ctrl+R at the caret: the caret stands in the word, so a choice is copied.
    QTest::keyClick(&text(), Qt::Key_R, Qt::ControlModifier);
    QTRY_VERIFY(m_form->WordList1->isVisible());
    QCOMPARE(m_form->WordList1->title(), QStringLiteral("Рифмы к слову «свеча»"));
    const QString chosen = list()->currentItem()->data(Qt::UserRole).toString();
    QTest::keyClick(list(), Qt::Key_Return);
    QTRY_VERIFY(!m_form->WordList1->isVisible());
    QCOMPARE(text().toPlainText(), QStringLiteral("Горит свеча"));
    QCOMPARE(QApplication::clipboard()->text(), chosen);
}

void TestFinder::schemeOnPutsWordsThatFitFirst()
{
    text().setPlainText(stanza.section(u'\n', 0, 1) + QStringLiteral("\nОн уважать себя "));
    m_form->N31->trigger();
    QTRY_VERIFY(!m_form->Scheme1->isScanning());
    QTextCursor end(text().document());
    end.movePosition(QTextCursor::End);
    text().setTextCursor(end);

    // «Он уважать себя » has 6 of the 9 syllables of «...правил»: 3 are left.
    chooseFromMenu(0, QStringLiteral("правил"), m_form->N34);
    QVERIFY2(m_form->WordList1->note().contains(QStringLiteral("осталось слогов — 3")),
             qPrintable(m_form->WordList1->note()));
    const QListWidgetItem *first = list()->currentItem();
    QVERIFY2(first->text().contains(QStringLiteral("3 слога, по слогам строки")), qPrintable(first->text()));
}

void TestFinder::synonymsKeepTheMetreAndReplaceTheWord()
{
    text().setPlainText(stanza);
    chooseFromMenu(0, QStringLiteral("честных"), m_form->N35);
    QCOMPARE(m_form->WordList1->title(), QStringLiteral("Синонимы к слову «честных»"));
    QVERIFY(m_form->WordList1->note().contains(QStringLiteral("остаётся в размере")));
    const QStringList rows = m_form->WordList1->rows();
    QCOMPARE(rows.first(), QStringLiteral("В размер"));
    QVERIFY(rows.contains(QStringLiteral("Сбивают размер")));
    // The first is marked; choosing it replaces the word in the line.
    QVERIFY(list()->currentItem()->text().endsWith(QStringLiteral(", в размер")));
    const QString chosen = list()->currentItem()->data(Qt::UserRole).toString();
    QTest::keyClick(list(), Qt::Key_Enter);
    QTRY_VERIFY(!m_form->WordList1->isVisible());
    QCOMPARE(text().document()->firstBlock().text(),
             QStringLiteral("Мой дядя самых %1 правил,").arg(chosen));
    // One step of the history takes it back.
    text().undo();
    QCOMPARE(text().toPlainText(), stanza);
}

QTEST_MAIN(TestFinder)
#include "tst_finder.moc"
