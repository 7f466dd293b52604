// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "counting/LiveCount.h"

#include "counting/CountPass.h"

#include "pane/Pane.h"
#include "counting/Syllables.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

void updateCounts(const QTextDocument &text, Pane &count, int first, int removed, int added,
                  bool atEnd)
{
    if (first < 0 || added < 0 || removed < 0)
        return;
    QTextDocument &target = *count.document();
    const int countBlocks = target.blockCount();

    QStringList counts;
    counts.reserve(added);
    std::vector<QTextCharFormat> formats;
    formats.reserve(size_t(added));
    QTextBlock block = text.findBlockByNumber(first);
    for (int i = 0; i < added && block.isValid(); ++i, block = block.next()) {
        counts << countText(block.text());
        formats.push_back(lineFormat(block));
    }
    added = int(counts.size());

    // Most keystrokes leave the counts as they are.
    if (removed == added && first + removed <= countBlocks) {
        bool same = true;
        QTextBlock line = target.findBlockByNumber(first);
        for (int i = 0; same && i < added; ++i, line = line.next())
            same = line.text() == counts[i] && lineFormat(line) == formats[size_t(i)];
        if (same)
            return;
    }

    const QString column = counts.join(QLatin1Char('\n'));
    // The count pane's history is of no use (it is read-only) and would only grow.
    target.setUndoRedoEnabled(false);
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    const int reach = first + std::max(removed, 1);
    if (reach > countBlocks) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString(reach - countBlocks, QLatin1Char('\n')));
    }
    // The lines are replaced with the break before them (or after them, on the
    // first line), so that the pane lays out the new lines afresh: rewriting
    // one line in place would have it measure every line of a long pane again
    // whenever the widest count gets narrower.
    const auto endOf = [&](int index) {
        const QTextBlock found = target.findBlockByNumber(index);
        return found.position() + found.length() - 1;
    };
    if (first > 0) {
        cursor.setPosition(endOf(first - 1));
        if (removed > 0)
            cursor.setPosition(endOf(first + removed - 1), QTextCursor::KeepAnchor);
        cursor.insertText(QLatin1Char('\n') + column);
    } else {
        cursor.setPosition(0);
        const QTextBlock after = target.findBlockByNumber(removed);
        if (removed > 0 && !after.isValid()) {
            cursor.setPosition(endOf(removed - 1), QTextCursor::KeepAnchor);
            cursor.insertText(column);
        } else {
            if (removed > 0)
                cursor.setPosition(after.position(), QTextCursor::KeepAnchor);
            cursor.insertText(column + QLatin1Char('\n'));
        }
    }

    QTextBlock line = target.findBlockByNumber(first);
    for (const QTextCharFormat &format : formats) {
        cursor.setPosition(line.position());
        cursor.setBlockCharFormat(format);
        cursor.setPosition(line.position() + line.length() - 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
        line = line.next();
    }

    // New lines at the end take the place of the empty lines after the counts.
    if (atEnd && added > removed) {
        const int excess = target.blockCount() - std::max(countBlocks, text.blockCount());
        const int drop = std::min(excess, added - removed);
        const QTextBlock kept = target.findBlockByNumber(first + added - 1);
        QTextBlock last;
        int dropped = 0;
        for (QTextBlock padding = kept.next(); dropped < drop && padding.isValid() && padding.length() == 1;
             padding = padding.next(), ++dropped)
            last = padding;
        if (dropped > 0) {
            // The breaks before the dropped lines go, the pane's last break included.
            cursor.setPosition(kept.position() + kept.length() - 1);
            cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    cursor.endEditBlock();
    target.setUndoRedoEnabled(true);
}
