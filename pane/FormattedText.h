// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextCharFormat>

#include <atomic>
#include <functional>
#include <vector>

class QTextCursor;
class QTextDocument;

// Plain text with the character formats of its spans: a cheap, independent copy
// of a pane's content. Lines are separated by '\n'; only spans whose format
// differs from the pane's default are recorded, so a plain verse costs no more
// than its text.
class FormattedText final
{
public:
    struct Run
    {
        int start = 0;
        int length = 0;
        QTextCharFormat format;
    };

    FormattedText() = default;
    FormattedText(QString text, std::vector<Run> runs);

    // drawnOnly: formats the document's owner only draws over lines (as
    // layout formats, which Qt keeps among the document's formats too) and
    // never puts into its text; a document holding no other formats is copied
    // without a look at its fragments.
    static FormattedText fromDocument(const QTextDocument &document, const QList<QTextCharFormat> &drawnOnly = {});
    // Records a span of a copy being built piece by piece, as fromDocument does:
    // nothing for the pane's default format, joined to the run before where it
    // continues it.
    static void appendRun(std::vector<Run> &runs, int start, int length,
                          const QTextCharFormat &format);
    static FormattedText fromSelection(const QTextCursor &cursor);
    // Rich text as browsers and office suites put it on the clipboard, flattened
    // to lines of formatted characters: table cells become lines of their own,
    // images and other embedded objects are dropped, links keep their text. It
    // loads nothing the HTML points to (no file, address, style sheet or image)
    // and flattens nesting deeper than HtmlSanitizer::maxDepth, which it then
    // reports through flattened. A long text is imported in parts, side by
    // side; setting cancel stops it between parts (the result is then empty).
    // partChars is the length a part reaches before the next may begin.
    static FormattedText fromHtml(const QString &html, bool *flattened = nullptr,
                                  const std::atomic<bool> *cancel = nullptr, qsizetype partChars = 64 * 1024);
    // Text another program gave as plain text, made fit for a pane: every kind
    // of line break becomes '\n' (normalizeLineBreaks), the characters the
    // pane's document keeps for itself become U+FFFD (see paneCharacters),
    // every other character stays as it came.
    static FormattedText fromPlainText(QString text);
    // What a pane holds in place of the characters its document uses as block
    // and frame markers (U+FDD0, U+FDD1) and of a surrogate without its pair
    // (which no encoding can write out): U+FFFD, which trims and counts the same.
    static QString paneCharacters(QString text);

    // Where a line longer than longest characters breaks into lines of at
    // most that many: at the last space in the second half of each piece (the
    // space becomes the break), else before a character, never inside a
    // letter's marks or a surrogate pair. In order; none for a shorter line.
    static std::vector<qsizetype> breakPlaces(QStringView line, qsizetype longest);
    // Breaks every line longer than longest characters so. The number of
    // lines that were longer.
    int breakLongLines(qsizetype longest);

    const QString &text() const { return m_text; }
    const std::vector<Run> &runs() const { return m_runs; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // The lines as HTML paragraphs with their formatted spans, UTF-8 encoded,
    // in time linear in the text.
    QByteArray toHtml() const;
    // Inserts at the cursor, replacing its selection, as one undo step. A long
    // text goes in slices; between them, between() runs, and returning false
    // stops the insertion there (the insertAt result is then false).
    bool insertAt(QTextCursor &cursor, const std::function<bool()> &between = {}) const;

private:
    QString m_text;
    std::vector<Run> m_runs;
};
