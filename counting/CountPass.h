// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pane/FormattedText.h"

#include <QDeadlineTimer>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>

#include <utility>
#include <vector>

class Pane;
class QClipboard;

// Fills a count pane from its text pane: line i of the count pane gets the
// syllable count of text line i, in the character format that line starts
// with; blank lines stay empty; as many empty lines follow as the text has.
// Padding the scroll handler appended to the text is no line of it. The text
// pane's content is left on the clipboard as rich and plain text. The count
// pane ends read-only and enabled; the text pane is not changed.
//
// The pass goes in parts, so that the window can paint between them; neither
// pane may change until it is complete.
// The format a count line takes: that of its text line's first character, or
// the block's own for an empty line.
QTextCharFormat lineFormat(const QTextBlock &block);

class CountPass final
{
public:
    CountPass(Pane &text, Pane &count, QClipboard &clipboard);

    // Does the next part of the pass, at least one step of it, until the
    // deadline; true once the whole pass is done.
    bool run(QDeadlineTimer deadline);
    // How far the pass has come, 0 to 100.
    int percent() const;

private:
    enum class Stage { Reading, Filling, Formatting, Done };

    void read(QDeadlineTimer deadline);
    void fill(QDeadlineTimer deadline);
    void format(QDeadlineTimer deadline);
    void finish();

    Pane &m_text;
    Pane &m_count;
    QClipboard &m_clipboard;
    Stage m_stage = Stage::Reading;

    int m_lines = 0;      // lines of the verse, padding left out
    int m_blocks = 0;     // blocks of the text pane
    int m_read = 0;       // blocks read so far
    QTextBlock m_block;   // the next block to read
    QString m_copy;       // the text pane's content for the clipboard
    std::vector<FormattedText::Run> m_runs;
    QString m_column;     // the count pane's lines
    qsizetype m_filled = 0; // characters of the column in the count pane
    int m_filledLines = 0;
    std::vector<std::pair<int, QTextCharFormat>> m_formatted;
    std::size_t m_formattedDone = 0;
};
