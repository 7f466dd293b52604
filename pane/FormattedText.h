#pragma once

#include <QString>
#include <QTextCharFormat>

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

    static FormattedText fromDocument(const QTextDocument &document);
    // Rich text as browsers and office suites put it on the clipboard, flattened
    // to lines of formatted characters: table cells become lines of their own,
    // images and other embedded objects are dropped, links keep their text.
    static FormattedText fromHtml(const QString &html);

    const QString &text() const { return m_text; }
    const std::vector<Run> &runs() const { return m_runs; }
    bool isEmpty() const { return m_text.isEmpty(); }

    QString toHtml() const;
    // Inserts at the cursor, replacing its selection, as one undo step.
    void insertAt(QTextCursor &cursor) const;

private:
    QString m_text;
    std::vector<Run> m_runs;
};
