// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheme/SchemePane.h"

#include "pane/Pane.h"
#include "scheme/LiveScheme.h"
#include "scansion/Verdict.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWheelEvent>
#include <QTextBlock>

#include <algorithm>

namespace {

constexpr int textMargin = 3;

} // namespace

SchemePane::SchemePane(Pane &text, const scansion::LiveScheme &scheme, QWidget *parent)
    : QFrame(parent)
    , m_text(text)
    , m_scheme(scheme)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::NoFocus);
    setFont(text.font());
}

QString SchemePane::offMark()
{
    return QStringLiteral(" !");
}

int SchemePane::widthFor(int syllables) const
{
    const QFontMetrics metrics(font());
    const int syllable = std::max(metrics.horizontalAdvance(QChar(0x2014)),
                                  metrics.horizontalAdvance(QChar(0x222A)));
    const int tail = metrics.horizontalAdvance(QStringLiteral(" W") + offMark());
    return std::max(syllables, 1) * syllable + tail + 2 * (textMargin + frameWidth());
}

std::vector<SchemePane::Row> SchemePane::rows() const
{
    std::vector<Row> shown;
    const QWidget *viewport = m_text.viewport();
    const int bottom = viewport->height();
    // Where the text pane's viewport stands in this pane's coordinates.
    const QPoint offset = mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0)));
    for (QTextBlock block = m_text.cursorForPosition(QPoint(0, 0)).block(); block.isValid();
         block = block.next()) {
        const QRect caret = m_text.cursorRect(QTextCursor(block));
        if (caret.top() >= bottom)
            break;
        const int line = block.blockNumber();
        const scansion::LineVerdict *verdict = m_scheme.verdict(line);
        if (!verdict)
            continue;
        Row row;
        row.line = line;
        row.rect = QRect(0, caret.top() + offset.y(), width(), caret.height());
        row.text = scansion::schemeText(*verdict);
        row.off = !verdict->fits;
        if (row.off)
            row.text += offMark();
        shown.push_back(std::move(row));
    }
    return shown;
}

void SchemePane::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect().adjusted(textMargin, 0, -textMargin, 0);
    painter.setClipRect(contentsRect());
    QStringList described;
    for (const Row &row : rows()) {
        painter.setPen(row.off ? QColor(0xc0, 0, 0) : palette().color(QPalette::Text));
        const QRect rect(inside.left(), row.rect.top(), inside.width(), row.rect.height());
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, row.text);
        described << row.text;
    }
    // What a screen reader hears: the scheme of the lines in view.
    const QString description = described.join(QLatin1Char('\n'));
    if (description != m_described) {
        m_described = description;
        setAccessibleDescription(description);
    }
}

void SchemePane::wheelEvent(QWheelEvent *event)
{
    if (!m_wheelTarget) {
        QFrame::wheelEvent(event);
        return;
    }
    QCoreApplication::sendEvent(m_wheelTarget, event);
    event->accept();
}
