#include "counting/CountPass.h"

#include "pane/Pane.h"
#include "pane/FormattedText.h"
#include "pane/SnapshotMimeData.h"
#include "counting/Syllables.h"

#include <QClipboard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

namespace {

// The format a replaced line takes: that of its first character, or the
// block's own for an empty line.
QTextCharFormat lineFormat(const QTextBlock &block)
{
    const auto it = block.begin();
    return it.atEnd() ? block.charFormat() : it.fragment().charFormat();
}

} // namespace

void countPass(Pane &text, Pane &count, QClipboard &clipboard)
{
    count.setEnabled(false);
    count.clearLines();

    // The pane is snapshotted rather than selected and copied: the outcome is the
    // same, and a selection of a long verse costs more than the whole pass.
    const QTextDocument &source = *text.document();
    if (!source.isEmpty())
        clipboard.setMimeData(new SnapshotMimeData(FormattedText::fromDocument(source)));

    // One count line per text line, then as many empty lines again, loaded in one
    // go because line-by-line edits of a long verse are slow.
    // Padding the scroll handler appended is no line of the verse.
    const int lines = text.lineCount() - text.paddingLines();
    QString column;
    std::vector<std::pair<int, QTextCharFormat>> formatted;
    QTextBlock block = source.begin();
    for (int i = 0; i < lines; ++i, block = block.next()) {
        column += countText(block.text());
        column += QLatin1Char('\n');
        QTextCharFormat format = lineFormat(block);
        if (!format.properties().isEmpty())
            formatted.emplace_back(i, std::move(format));
    }
    column += QString(lines, QLatin1Char('\n'));
    count.setPlainText(column);

    // A count takes the format its text line starts with, and an empty count line
    // keeps it too, so that each count line is as high as its text line.
    if (!formatted.empty()) {
        QTextDocument &target = *count.document();
        target.setUndoRedoEnabled(false);
        QTextCursor cursor(&target);
        cursor.beginEditBlock();
        for (const auto &[index, format] : formatted) {
            const QTextBlock line = target.findBlockByNumber(index);
            cursor.setPosition(line.position());
            cursor.setBlockCharFormat(format);
            if (line.length() > 1) {
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
            }
        }
        cursor.endEditBlock();
        target.setUndoRedoEnabled(true);
    }

    count.setReadOnly(true);
    count.setEnabled(true);
}
