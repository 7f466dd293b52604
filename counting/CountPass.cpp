// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "counting/CountPass.h"

#include "pane/Pane.h"
#include "pane/SnapshotMimeData.h"
#include "counting/Syllables.h"

#include <QClipboard>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

QTextCharFormat lineFormat(const QTextBlock &block)
{
    const auto it = block.begin();
    return it.atEnd() ? block.charFormat() : it.fragment().charFormat();
}

namespace {

// How many blocks or lines one step handles before the clock is read again.
constexpr int stepLines = 512;
// The count pane takes its lines in pieces of this many.
constexpr int pieceLines = 4096;

} // namespace

CountPass::CountPass(Pane &text, Pane &count, QClipboard &clipboard)
    : m_text(text)
    , m_count(count)
    , m_clipboard(clipboard)
{
    m_count.setEnabled(false);
    m_count.clearLines();
    // The pane is rebuilt, not edited: it keeps no undo history of the pass.
    m_count.document()->setUndoRedoEnabled(false);

    const QTextDocument &source = *m_text.document();
    m_lines = m_text.lineCount() - m_text.paddingLines();
    m_blocks = source.blockCount();
    m_block = source.begin();
    m_copy.reserve(source.characterCount());
    m_column.reserve(qsizetype(m_lines) * 4);
}

bool CountPass::run(QDeadlineTimer deadline)
{
    do {
        switch (m_stage) {
        case Stage::Reading:
            read(deadline);
            break;
        case Stage::Filling:
            fill(deadline);
            break;
        case Stage::Formatting:
            format(deadline);
            break;
        case Stage::Done:
            return true;
        }
    } while (!deadline.hasExpired());
    return m_stage == Stage::Done;
}

int CountPass::percent() const
{
    // Reading a line costs about as much as putting two into the count pane.
    const double total = double(m_blocks) + 2.0 * (2.0 * m_lines) + double(m_formatted.size());
    const double done = double(m_read) + 2.0 * m_filledLines + double(m_formattedDone);
    return total > 0 ? int(100.0 * done / total) : 100;
}

// The pane is copied rather than selected and copied: the outcome is the
// same, and a selection of a long verse costs more than the whole pass.
void CountPass::read(QDeadlineTimer deadline)
{
    while (m_block.isValid()) {
        for (int n = 0; n < stepLines && m_block.isValid(); ++n) {
            const QString line = m_block.text();
            for (auto it = m_block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                FormattedText::appendRun(m_runs, fragment.position(), fragment.length(),
                                         fragment.charFormat());
            }
            m_copy += line;
            if (m_read < m_lines) {
                m_column += countText(line);
                m_column += QLatin1Char('\n');
                QTextCharFormat format = lineFormat(m_block);
                if (format != QTextCharFormat())
                    m_formatted.emplace_back(m_read, std::move(format));
            }
            m_block = m_block.next();
            if (m_block.isValid())
                m_copy += QLatin1Char('\n');
            ++m_read;
        }
        if (deadline.hasExpired())
            break;
    }
    if (m_block.isValid())
        return;

    if (!m_text.document()->isEmpty())
        m_clipboard.setMimeData(new SnapshotMimeData(FormattedText(std::move(m_copy), std::move(m_runs))));
    m_copy = QString();
    m_runs = {};
    // As many empty lines again as the verse has.
    m_column += QString(m_lines, QLatin1Char('\n'));
    m_stage = Stage::Filling;
}

// One count line per text line, then the empty lines, in pieces at the end.
void CountPass::fill(QDeadlineTimer deadline)
{
    QTextCursor cursor(m_count.document());
    cursor.movePosition(QTextCursor::End);
    do {
        if (m_filled >= m_column.size())
            break;
        qsizetype end = m_filled;
        int lines = 0;
        while (end < m_column.size() && lines < pieceLines) {
            end = m_column.indexOf(QLatin1Char('\n'), end);
            end = end < 0 ? m_column.size() : end + 1;
            ++lines;
        }
        cursor.insertText(m_column.mid(m_filled, end - m_filled));
        m_filled = end;
        m_filledLines += lines;
    } while (!deadline.hasExpired());
    if (m_filled < m_column.size())
        return;

    m_column = QString();
    // The caret stands at the start, as after loading the pane in one go.
    m_count.setTextCursor(QTextCursor(m_count.document()));
    m_stage = Stage::Formatting;
}

// A count takes the format its text line starts with, and an empty count line
// keeps it too, so that each count line is as high as its text line.
void CountPass::format(QDeadlineTimer deadline)
{
    QTextDocument &target = *m_count.document();
    QTextCursor cursor(&target);
    int n = 0;
    while (m_formattedDone < m_formatted.size()) {
        const auto &[index, format] = m_formatted[m_formattedDone++];
        const QTextBlock line = target.findBlockByNumber(index);
        cursor.setPosition(line.position());
        cursor.setBlockCharFormat(format);
        if (line.length() > 1) {
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
        if (++n % stepLines == 0 && deadline.hasExpired())
            return;
    }
    finish();
}

void CountPass::finish()
{
    m_formatted = {};
    m_count.document()->setUndoRedoEnabled(true);
    m_count.setReadOnly(true);
    m_count.setEnabled(true);
    m_stage = Stage::Done;
}
