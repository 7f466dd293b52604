// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/LineHeights.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

bool hasOwnFormats(const QTextBlock &line)
{
    if (line.charFormat() != QTextCharFormat())
        return true;
    for (auto it = line.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat() != QTextCharFormat())
            return true;
    }
    return false;
}

qreal laidOutLineHeight(const QTextBlock &line)
{
    const QTextDocument *document = line.document();
    qreal height = document->documentLayout()->blockBoundingRect(line).height();
    // The last block of a plain pane carries the document's bottom margin.
    if (!line.next().isValid())
        height -= document->documentMargin();
    return height;
}

FollowingLayout::FollowingLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

void FollowingLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // Qt drops a line's shaped glyphs after each layout, so on a line of a
    // million characters every caret move and paint would shape it all again.
    const QTextDocument *text = document();
    const QTextBlock last = text->findBlock(from + charsAdded);
    for (QTextBlock block = text->findBlock(from); block.isValid(); block = block.next()) {
        if (block.length() >= cachedLineLength)
            block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

void FollowingLayout::setLeader(const QTextDocument *leader)
{
    m_leader = leader;
}

QRectF FollowingLayout::blockBoundingRect(const QTextBlock &block) const
{
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!m_leader || !block.isValid() || !block.isVisible())
        return rect;
    const QTextBlock beside = m_leader->findBlockByNumber(block.blockNumber());
    if (!beside.isValid() || !hasOwnFormats(beside))
        return rect;
    qreal height = laidOutLineHeight(beside);
    if (!block.next().isValid())
        height += document()->documentMargin();
    rect.setHeight(height);
    return rect;
}
