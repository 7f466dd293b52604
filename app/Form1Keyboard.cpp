// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "pane/ErrorReport.h"
#include "pane/Pane.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <algorithm>

namespace {

// The panes' fonts go from 4 to 48 points, the window defining them at 8.
constexpr int smallestZoom = -4;
constexpr int largestZoom = 40;

} // namespace

void TForm1::createKeyboard()
{
    // F10 opens the menu bar at its first entry, as other desktops do.
    auto *menuBarKey = new QShortcut(Qt::Key_F10, this);
    connect(menuBarKey, &QShortcut::activated, this,
            [this] { ErrorReport::run(this, [this] { openMenuBar(); }); });

    // Shift+F10 and the Menu key open the text pane's menu where the caret is.
    auto *contextKeys = new QShortcut(RichEdit1);
    contextKeys->setKeys({Qt::SHIFT | Qt::Key_F10, Qt::Key_Menu});
    contextKeys->setContext(Qt::WidgetShortcut);
    connect(contextKeys, &QShortcut::activated, this,
            [this] { ErrorReport::run(this, [this] { openContextMenuAtCaret(); }); });

    for (Pane *pane : {RichEdit1, RichEdit2, Memo1, RichEdit3, RichEdit4}) {
        connect(pane, &Pane::zoomRequested, this,
                [this](int notches) { ErrorReport::run(this, [&] { zoomPanes(notches); }); });
    }
}

void TForm1::openMenuBar()
{
    const QList<QAction *> entries = menuBar()->actions();
    if (!entries.isEmpty())
        menuBar()->setActiveAction(entries.first());
}

void TForm1::openContextMenuAtCaret()
{
    // A caret scrolled out of sight opens the menu at the nearest edge of the pane.
    const QRect view = RichEdit1->viewport()->rect();
    const QPoint caret = RichEdit1->cursorRect().bottomLeft();
    const QPoint at(std::clamp(caret.x(), view.left(), view.right()),
                    std::clamp(caret.y(), view.top(), view.bottom()));
    PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(at));
}

void TForm1::zoomIn()
{
    zoomPanes(1);
}

void TForm1::zoomOut()
{
    zoomPanes(-1);
}

void TForm1::resetZoom()
{
    zoomPanes(-m_zoom);
}

void TForm1::zoomPanes(int steps)
{
    const int zoom = std::clamp(m_zoom + steps, smallestZoom, largestZoom);
    const int change = zoom - m_zoom;
    if (change == 0)
        return;
    m_zoom = zoom;
    // Every pane by the same points, so that a count line stays as high as its
    // text line; the text's own sizes, where it has any, stay as they are.
    for (Pane *pane : {RichEdit1, RichEdit2, Memo1, Memo2, RichEdit3, RichEdit4}) {
        QFont font = pane->font();
        font.setPointSize(font.pointSize() + change);
        pane->setFont(font);
    }
}
