// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "pane/Pane.h"
#include "speech/axControl.h"

#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>

#include <vector>

namespace {

const QStringList helpLines{
    QStringLiteral("В правую часть окна скопируйте текст, щелкните \"Подсчитать\". В левой части"),
    QStringLiteral("появится количество слогов в каждой строке."),
    QStringLiteral("Для прослушивания стиха выберите соответствующий режим в меню."),
};

const QStringList aboutLines{
    QStringLiteral("ЛадомеР"),
    QStringLiteral("Программа в помощь поэту"),
    QStringLiteral("Мастерская «Ладомер», выпуск от 30.12.2026"),
};

void showInformation(Pane &memo, const QStringList &lines)
{
    memo.clearLines();
    for (const QString &line : lines)
        memo.appendLine(line);
    memo.scrollToLine(0, false);
}

} // namespace

void TForm1::N1Click()
{
    showInformation(*Memo1, helpLines);
}

void TForm1::N14Click()
{
    showInformation(*Memo1, aboutLines);
}

void TForm1::N7Click()
{
    // The reading of a text that is gone stops with it.
    if (SpeechControl)
        SpeechControl->Stop();
    // A slip must not lose a verse: each pane is emptied as an edit its undo takes
    // back, and a later «Очистить» of panes already empty keeps what the last one took.
    std::vector<ClearedPane> cleared;
    for (Pane *pane : {RichEdit1, RichEdit2, RichEdit3, RichEdit4}) {
        if (pane->clearUndoably())
            cleared.push_back({pane, pane->document()->availableUndoSteps()});
    }
    if (cleared.empty())
        return;
    m_cleared = std::move(cleared);
    m_undoStepsOfRichEdit1AfterClear = RichEdit1->document()->availableUndoSteps();
}

bool TForm1::restoreCleared()
{
    // Only while RichEdit1 stands as «Очистить» left it; once the poet has typed
    // there, Ctrl+Z is the pane's own again.
    if (m_cleared.empty() || !RichEdit1->document()->isEmpty()
        || RichEdit1->document()->availableUndoSteps() != m_undoStepsOfRichEdit1AfterClear)
        return false;
    for (const ClearedPane &cleared : m_cleared) {
        // A pane written to since keeps what was written.
        Pane &pane = *cleared.pane;
        if (pane.document()->isEmpty() && pane.document()->availableUndoSteps() == cleared.undoSteps)
            pane.document()->undo();
    }
    m_cleared.clear();
    m_undoStepsOfRichEdit1AfterClear = -1;
    ScrollBar1->setValue(0);
    for (Pane *pane : {RichEdit4, RichEdit3, RichEdit2})
        pane->scrollToLine(0, false);
    RichEdit1->scrollToLine(0);
    return true;
}

void TForm1::N2Click()
{
    close();
}

void TForm1::RichEdit1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &position)
{
    Q_UNUSED(shift);
    if (button != Qt::RightButton)
        return;
    // Opens where the pointer was released, wherever the window stands.
    PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(position));
}

void TForm1::N3Click()
{
    RichEdit1->copy();
}

void TForm1::N4Click()
{
    // A picture or other content without text pastes nothing and leaves the
    // panes, the caret and the scroll bar as they are; so does a clipboard that
    // does not answer (the pane says so in Memo1).
    // The view goes to the top below, not to the end of the pasted text first.
    const Pane::PasteOutcome outcome = RichEdit1->pasteClipboard(false);
    if (outcome != Pane::PasteOutcome::Pasted && outcome != Pane::PasteOutcome::PlainInstead)
        return;
    ScrollBar1->setValue(0);
    RichEdit2->scrollToLine(0);
    RichEdit1->scrollToLine(0);
}
