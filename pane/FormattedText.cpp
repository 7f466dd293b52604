#include "pane/FormattedText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <utility>

namespace {

bool isPlain(const QTextCharFormat &format)
{
    return format.properties().isEmpty();
}

// What of a pasted character format the panes can show: no link targets, no
// embedded objects.
QTextCharFormat paneFormat(QTextCharFormat format)
{
    for (const int property : {int(QTextFormat::IsAnchor), int(QTextFormat::AnchorHref),
                               int(QTextFormat::AnchorName), int(QTextFormat::ObjectType),
                               int(QTextFormat::TextToolTip)})
        format.clearProperty(property);
    return format;
}

bool isEmbeddedObject(const QTextCharFormat &format)
{
    return format.isImageFormat() || format.objectType() != QTextFormat::NoObject;
}

// Whether the block lies inside a frame (a table) nested in the given one.
bool insideChildFrameOf(const QTextBlock &block, const QTextFrame *frame)
{
    if (!block.isValid())
        return false;
    const QTextFrame *inner = QTextCursor(block).currentFrame();
    if (inner == frame)
        return false;
    for (; inner; inner = inner->parentFrame()) {
        if (inner == frame)
            return true;
    }
    return false;
}

// The importer surrounds every table with empty blocks of its own, one before a
// table that opens the text or a cell, one after each table. The HTML has no
// such lines; an empty line the author wrote is a block with a line break.
bool isTableMargin(const QTextBlock &block)
{
    if (block.length() != 1)
        return false;
    const QTextFrame *frame = QTextCursor(block).currentFrame();
    return insideChildFrameOf(block.previous(), frame) || insideChildFrameOf(block.next(), frame);
}

// Records a formatted span, joining it to the run before where it continues it.
void addRun(std::vector<FormattedText::Run> &runs, int start, int length,
            const QTextCharFormat &format)
{
    if (isPlain(format))
        return;
    if (!runs.empty()) {
        FormattedText::Run &last = runs.back();
        if (last.start + last.length == start && last.format == format) {
            last.length += length;
            return;
        }
    }
    runs.push_back({start, length, format});
}

class Builder
{
public:
    void append(const QString &piece, const QTextCharFormat &format)
    {
        if (piece.isEmpty())
            return;
        addRun(m_runs, int(m_text.size()), int(piece.size()), format);
        m_text += piece;
    }
    void appendBreak() { m_text += QLatin1Char('\n'); }
    FormattedText take() { return FormattedText(std::move(m_text), std::move(m_runs)); }

private:
    QString m_text;
    std::vector<FormattedText::Run> m_runs;
};

} // namespace

FormattedText::FormattedText(QString text, std::vector<Run> runs)
    : m_text(std::move(text))
    , m_runs(std::move(runs))
{
}

FormattedText FormattedText::fromDocument(const QTextDocument &document)
{
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));

    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            addRun(runs, fragment.position(), fragment.length(), fragment.charFormat());
        }
    }
    return FormattedText(std::move(text), std::move(runs));
}

FormattedText FormattedText::fromHtml(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);

    Builder builder;
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (isTableMargin(block))
            continue;
        struct Piece
        {
            QString text;
            QTextCharFormat format;
        };
        std::vector<Piece> pieces;
        bool hadObject = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (isEmbeddedObject(format)) {
                hadObject = true;
                continue;
            }
            QString piece = fragment.text();
            piece.remove(QChar::ObjectReplacementCharacter);
            piece.replace(QChar::LineSeparator, QLatin1Char('\n'));
            piece.replace(QChar::Nbsp, QLatin1Char(' '));
            pieces.push_back({std::move(piece), paneFormat(format)});
        }
        // A line that held only pictures goes with them.
        if (hadObject && std::all_of(pieces.begin(), pieces.end(),
                                     [](const Piece &piece) { return piece.text.isEmpty(); }))
            continue;
        // A break that ends a paragraph starts no line of its own, as in a browser.
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            if (it->text.isEmpty())
                continue;
            if (it->text.endsWith(QLatin1Char('\n')))
                it->text.chop(1);
            break;
        }
        if (!first)
            builder.appendBreak();
        first = false;
        for (const Piece &piece : pieces)
            builder.append(piece.text, piece.format);
    }
    return builder.take();
}

QString FormattedText::toHtml() const
{
    QTextDocument document;
    document.setPlainText(m_text);
    QTextCursor cursor(&document);
    for (const Run &run : m_runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    return document.toHtml();
}

void FormattedText::insertAt(QTextCursor &cursor) const
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextCharFormat plain = cursor.charFormat();
    int done = 0;
    auto insertPlain = [&](int upTo) {
        if (upTo > done)
            cursor.insertText(m_text.mid(done, upTo - done), plain);
        done = upTo;
    };
    for (const Run &run : m_runs) {
        insertPlain(run.start);
        cursor.insertText(m_text.mid(run.start, run.length), run.format);
        done = run.start + run.length;
    }
    insertPlain(int(m_text.size()));
    cursor.endEditBlock();
}
