// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextDocumentLayout>
#include <QPointer>

class QTextBlock;

// Whether a line carries formats of its own (a font, a size...) that may make
// it taller or lower than a line in the pane's font.
bool hasOwnFormats(const QTextBlock &line);

// How high a line is laid out in its pane, without the document's margin.
qreal laidOutLineHeight(const QTextBlock &line);

// The layout of a pane whose lines stand beside another pane's lines, as the
// counts beside the verse: line i is exactly as high as line i of the leading
// pane wherever that line carries formats of its own, whatever the formats of
// line i itself. Other lines keep their own height, which is the same for
// lines in the panes' common font.
class FollowingLayout final : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit FollowingLayout(QTextDocument *document);

    void setLeader(const QTextDocument *leader);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // From this length on a line keeps its glyphs shaped between layouts: half
    // of Pane::longestLine, so every piece of a long line pasted keeps them.
    static constexpr int cachedLineLength = 5000;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    QPointer<const QTextDocument> m_leader;
};
