// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/FormattedText.h"

#include "pane/HtmlSanitizer.h"
#include "pane/LineBreaks.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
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

class Builder
{
public:
    void append(const QString &piece, const QTextCharFormat &format)
    {
        if (piece.isEmpty())
            return;
        FormattedText::appendRun(m_runs, int(m_text.size()), int(piece.size()), format);
        m_text += piece;
    }
    void appendBreak() { m_text += QLatin1Char('\n'); }
    FormattedText take() { return FormattedText(std::move(m_text), std::move(m_runs)); }

private:
    QString m_text;
    std::vector<FormattedText::Run> m_runs;
};

// A document for pasted HTML: whatever the HTML points to (a style sheet, an
// image, a file, a pipe, an address) is never opened.
class QuietDocument final : public QTextDocument
{
protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        Q_UNUSED(type);
        Q_UNUSED(name);
        return {};
    }
};

// Slices of a long insertion, small enough that the window paints between them.
constexpr qsizetype insertSlice = 32 * 1024;

} // namespace

FormattedText::FormattedText(QString text, std::vector<Run> runs)
    : m_text(std::move(text))
    , m_runs(std::move(runs))
{
}

void FormattedText::appendRun(std::vector<Run> &runs, int start, int length,
                              const QTextCharFormat &format)
{
    if (isPlain(format))
        return;
    if (!runs.empty()) {
        Run &last = runs.back();
        if (last.start + last.length == start && last.format == format) {
            last.length += length;
            return;
        }
    }
    runs.push_back({start, length, format});
}

FormattedText FormattedText::fromDocument(const QTextDocument &document, const QList<QTextCharFormat> &drawnOnly)
{
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));

    std::vector<Run> runs;
    // A document that never held a formatted character needs no look at its fragments.
    const QList<QTextFormat> formats = document.allFormats();
    if (std::none_of(formats.begin(), formats.end(), [&drawnOnly](const QTextFormat &format) {
            return format.isCharFormat() && !isPlain(format.toCharFormat())
                && !drawnOnly.contains(format.toCharFormat());
        }))
        return FormattedText(std::move(text), std::move(runs));
    // Most fragments of a long text share a few formats: each is asked
    // whether it is the pane's own once, by its index.
    QHash<int, bool> plainByIndex;
    int lastIndex = -1;
    bool lastPlain = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int index = fragment.charFormatIndex();
            if (index != lastIndex) {
                auto known = plainByIndex.constFind(index);
                if (known == plainByIndex.cend())
                    known = plainByIndex.insert(index, isPlain(fragment.charFormat()));
                lastIndex = index;
                lastPlain = *known;
            }
            if (!lastPlain)
                appendRun(runs, fragment.position(), fragment.length(), fragment.charFormat());
        }
    }
    return FormattedText(std::move(text), std::move(runs));
}

QString FormattedText::paneCharacters(QString text)
{
    const qsizetype size = text.size();
    QChar *c = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = c[i].unicode();
        if (u == 0xFDD0 || u == 0xFDD1) {
            c[i] = QChar::ReplacementCharacter;
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(c[i + 1].unicode())) {
            ++i;
        } else if (QChar::isSurrogate(u)) {
            c[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

FormattedText FormattedText::fromPlainText(QString text)
{
    return FormattedText(paneCharacters(normalizeLineBreaks(std::move(text))), {});
}

std::vector<qsizetype> FormattedText::breakPlaces(QStringView line, qsizetype longest)
{
    std::vector<qsizetype> places;
    for (qsizetype from = 0; line.size() - from > longest;) {
        qsizetype cut = from + longest;
        while (cut > from + longest / 2 && !line.at(cut).isSpace())
            --cut;
        if (line.at(cut).isSpace()) {
            places.push_back(cut);
            from = cut + 1;
            continue;
        }
        cut = from + longest;
        while (cut > from + 1 && (line.at(cut).isMark() || line.at(cut).isLowSurrogate()))
            --cut;
        places.push_back(cut);
        from = cut;
    }
    return places;
}

int FormattedText::breakLongLines(qsizetype longest)
{
    int broken = 0;
    std::vector<qsizetype> inserted; // places in the text before which a break goes in
    const qsizetype size = m_text.size();
    for (qsizetype lineStart = 0; lineStart <= size;) {
        const qsizetype found = m_text.indexOf(QLatin1Char('\n'), lineStart);
        const qsizetype lineEnd = found < 0 ? size : found;
        if (lineEnd - lineStart > longest) {
            ++broken;
            for (const qsizetype place : breakPlaces(QStringView(m_text).sliced(lineStart, lineEnd - lineStart), longest)) {
                if (m_text.at(lineStart + place).isSpace())
                    m_text[lineStart + place] = QLatin1Char('\n');
                else
                    inserted.push_back(lineStart + place);
            }
        }
        lineStart = lineEnd + 1;
    }
    if (inserted.empty())
        return broken;

    QString text;
    text.reserve(size + qsizetype(inserted.size()));
    qsizetype done = 0;
    for (const qsizetype at : inserted) {
        text += QStringView(m_text).sliced(done, at - done);
        text += QLatin1Char('\n');
        done = at;
    }
    text += QStringView(m_text).sliced(done);
    // A character's new place: after every break put in before it or at it.
    const auto moved = [&](qsizetype at) {
        return at + qsizetype(std::upper_bound(inserted.begin(), inserted.end(), at) - inserted.begin());
    };
    for (Run &run : m_runs) {
        if (run.length <= 0)
            continue;
        const qsizetype start = moved(run.start);
        run.length = int(moved(run.start + run.length - 1) - start + 1);
        run.start = int(start);
    }
    m_text = std::move(text);
    return broken;
}

FormattedText FormattedText::fromSelection(const QTextCursor &cursor)
{
    QTextDocument copy;
    copy.setUndoRedoEnabled(false);
    QTextCursor(&copy).insertFragment(cursor.selection());
    return fromDocument(copy);
}

namespace {

// The lines of one part of sanitised HTML; lines is 0 for a part that holds no
// character at all (empty paragraphs only), which adds no line.
struct ImportedPart
{
    FormattedText text;
    int lines = 0;
};

ImportedPart importPart(const QString &html)
{
    QuietDocument document;
    document.setUndoRedoEnabled(false);
    document.setHtml(html);
    if (document.characterCount() <= document.blockCount())
        return {};

    int lines = 0;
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
            // The importer makes a lone surrogate of a character reference to
            // a surrogate (&#xD800;); the sanitizer has already made those
            // beyond Unicode U+FFFD.
            QString piece = FormattedText::paneCharacters(fragment.text());
            piece.remove(QChar::ObjectReplacementCharacter);
            piece.replace(QChar::LineSeparator, QLatin1Char('\n'));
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
        ++lines;
        for (const Piece &piece : pieces)
            builder.append(piece.text, piece.format);
    }
    return {builder.take(), lines};
}

} // namespace

FormattedText FormattedText::fromHtml(const QString &html, bool *flattened, const std::atomic<bool> *cancel,
                                      qsizetype partChars)
{
    HtmlSanitizer::Result safe = HtmlSanitizer::flatten(paneCharacters(html), partChars);
    if (flattened)
        *flattened = safe.flattened;

    // A long text's parts are imported side by side, on up to eight threads,
    // each in a document of its own.
    std::vector<ImportedPart> parts(safe.parts.size());
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    // A failure in any part (out of memory, say) stops the others and is
    // raised again once all have stopped.
    const auto work = [&] {
        try {
            for (size_t i = next++; i < parts.size(); i = next++) {
                if (cancel && cancel->load())
                    return;
                parts[i] = importPart(safe.parts[i]);
                safe.parts[i].clear();
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            failure = std::current_exception();
            next = parts.size();
        }
    };
    const size_t helpers = std::min<size_t>(parts.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::min<size_t>(helpers, 7); ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    if (cancel && cancel->load())
        return {};

    QString text;
    std::vector<Run> runs;
    bool first = true;
    for (ImportedPart &part : parts) {
        if (part.lines == 0)
            continue;
        if (!first)
            text += QLatin1Char('\n');
        first = false;
        const int offset = int(text.size());
        for (Run run : part.text.runs()) {
            run.start += offset;
            runs.push_back(std::move(run));
        }
        text += part.text.text();
        part.text = {};
    }
    return FormattedText(std::move(text), std::move(runs));
}


namespace {

void appendEscaped(QString &out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case 0x00A0:
            out += QLatin1String("&nbsp;");
            break;
        default:
            out += c;
        }
    }
}

QString cssColour(const QBrush &brush)
{
    return brush.style() == Qt::NoBrush ? QString() : brush.color().name();
}

// The CSS of the properties a pasted span can carry.
QString css(const QTextCharFormat &format)
{
    QString style;
    if (format.hasProperty(QTextFormat::FontWeight))
        style += QStringLiteral("font-weight:%1;").arg(format.fontWeight());
    if (format.hasProperty(QTextFormat::FontItalic))
        style += format.fontItalic() ? QLatin1String("font-style:italic;") : QLatin1String("font-style:normal;");
    if (format.hasProperty(QTextFormat::FontPointSize))
        style += QStringLiteral("font-size:%1pt;").arg(format.fontPointSize());
    else if (format.hasProperty(QTextFormat::FontPixelSize))
        style += QStringLiteral("font-size:%1px;").arg(format.intProperty(QTextFormat::FontPixelSize));
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        QStringList families;
        for (QString family : format.fontFamilies().toStringList())
            families << QLatin1Char('\'') + family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')) + QLatin1Char('\'');
        if (!families.isEmpty())
            style += QLatin1String("font-family:") + families.join(QLatin1Char(',')) + QLatin1Char(';');
    }
    QStringList lines;
    if (format.fontUnderline())
        lines << QStringLiteral("underline");
    if (format.fontOverline())
        lines << QStringLiteral("overline");
    if (format.fontStrikeOut())
        lines << QStringLiteral("line-through");
    if (!lines.isEmpty())
        style += QLatin1String("text-decoration:") + lines.join(QLatin1Char(' ')) + QLatin1Char(';');
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QString colour = cssColour(format.foreground());
        if (!colour.isEmpty())
            style += QLatin1String("color:") + colour + QLatin1Char(';');
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush)) {
        const QString colour = cssColour(format.background());
        if (!colour.isEmpty())
            style += QLatin1String("background-color:") + colour + QLatin1Char(';');
    }
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        style += QLatin1String("vertical-align:super;");
        break;
    case QTextCharFormat::AlignSubScript:
        style += QLatin1String("vertical-align:sub;");
        break;
    default:
        break;
    }
    return style;
}

} // namespace

QByteArray FormattedText::toHtml() const
{
    // Written by hand rather than through a QTextDocument, which takes seconds
    // and hundreds of megabytes for a long verse.
    QString out;
    out.reserve(m_text.size() + m_text.size() / 4 + 256);
    out += QLatin1String("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                         "<style>p { white-space: pre-wrap; margin: 0; }</style></head><body>");
    QByteArray html;
    html.reserve(out.capacity() * 2);
    const auto flush = [&] {
        html += out.toUtf8();
        out.clear();
    };

    auto run = m_runs.begin();
    qsizetype lineStart = 0;
    const qsizetype size = m_text.size();
    while (lineStart <= size) {
        qsizetype lineEnd = m_text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = size;
        if (lineEnd == lineStart) {
            // An empty paragraph would be dropped by a reader; a break keeps the line.
            out += QLatin1String("<p><br></p>\n");
        } else {
            out += QLatin1String("<p>");
            qsizetype at = lineStart;
            while (at < lineEnd) {
                while (run != m_runs.end() && run->start + run->length <= at)
                    ++run;
                if (run == m_runs.end() || run->start >= lineEnd) {
                    appendEscaped(out, QStringView(m_text).mid(at, lineEnd - at));
                    break;
                }
                if (run->start > at) {
                    appendEscaped(out, QStringView(m_text).mid(at, run->start - at));
                    at = run->start;
                }
                const qsizetype end = std::min<qsizetype>(lineEnd, run->start + run->length);
                out += QLatin1String("<span style=\"") + css(run->format) + QLatin1String("\">");
                appendEscaped(out, QStringView(m_text).mid(at, end - at));
                out += QLatin1String("</span>");
                at = end;
            }
            out += QLatin1String("</p>\n");
        }
        if (out.size() > insertSlice)
            flush();
        if (lineEnd == size)
            break;
        lineStart = lineEnd + 1;
    }
    out += QLatin1String("</body></html>");
    flush();
    return html;
}

bool FormattedText::insertAt(QTextCursor &cursor, const std::function<bool()> &between) const
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextCharFormat plain = cursor.charFormat();
    qsizetype inSlice = 0;
    // A slice ends once it holds insertSlice characters; the next joins the
    // same undo step.
    const auto insertPiece = [&](qsizetype from, qsizetype length, const QTextCharFormat &format) {
        while (length > 0) {
            const qsizetype piece = std::min(length, insertSlice - inSlice);
            cursor.insertText(m_text.mid(from, piece), format);
            from += piece;
            length -= piece;
            inSlice += piece;
            if (inSlice == insertSlice) {
                cursor.endEditBlock();
                if (between && !between())
                    return false;
                cursor.joinPreviousEditBlock();
                inSlice = 0;
            }
        }
        return true;
    };
    qsizetype done = 0;
    bool complete = true;
    for (const Run &run : m_runs) {
        if ((run.start > done && !insertPiece(done, run.start - done, plain))
            || !insertPiece(run.start, run.length, run.format)) {
            complete = false;
            break;
        }
        done = run.start + run.length;
    }
    if (complete && qsizetype(m_text.size()) > done)
        complete = insertPiece(done, m_text.size() - done, plain);
    if (complete)
        cursor.endEditBlock();
    return complete;
}
