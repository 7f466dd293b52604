// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "scansion/ScanCache.h"
#include "scheme/SchemeController.h"
#include "scheme/SchemePane.h"
#include "scansion/stress/StressMark.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

// Scans running longer than this show how far they are in the information pane.
constexpr qint64 progressAfterMs = 500;
// Texts longer than this are given their verdict once typing pauses.
constexpr int promptVerdictLines = 5000;
constexpr int pausedVerdictMs = 150;

} // namespace

void TForm1::createScheme()
{
    m_verdictTimer = new QTimer(this);
    m_verdictTimer->setSingleShot(true);
    connect(m_verdictTimer, &QTimer::timeout, this, [this] { ErrorReport::run(this, [this] { showVerdict(); }); });

    connect(RichEdit1, &Pane::mouseButtonReleased, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &position) {
                if (button != Qt::RightButton || !PopupMenu1->isVisible())
                    return;
                m_stressPoint = position;
                m_stressAtPointer = true;
            });
    // A choice from the menu arrives before this; a shortcut later goes to the caret.
    connect(PopupMenu1, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, [this] { m_stressAtPointer = false; }); });
}

void TForm1::ensureScheme()
{
    if (Scheme1)
        return;
    // Nothing of the scheme (its engine, its panes) is made before a poet asks for it.
    m_scanCache = std::make_shared<scansion::ScanCache>();
    Scheme1 = new SchemeController(*RichEdit1, m_scanCache, centralWidget());
    Scheme2 = new SchemeController(*RichEdit3, m_scanCache, centralWidget());
    // The wheel over a scheme pane moves the shared scroll bar, as over the others.
    Scheme1->pane()->setWheelTarget(ScrollBar1);
    Scheme2->pane()->setWheelTarget(ScrollBar1);

    const auto wire = [this](SchemeController *scheme, Pane *text) {
        connect(scheme, &SchemeController::changed, this, [this, text] {
            m_verdictTimer->start(text->document()->blockCount() > promptVerdictLines ? pausedVerdictMs : 0);
        });
        // Queued: a new width lays the window out once the edit is done.
        connect(scheme, &SchemeController::widthChanged, this,
                [this] { ErrorReport::run(this, [this] { FormResize(); }); }, Qt::QueuedConnection);
    };
    wire(Scheme1, RichEdit1);
    wire(Scheme2, RichEdit3);
    m_followCounts();
}

void TForm1::N31Click()
{
    if (SchemeOn)
        return;
    SchemeOn = true;
    syncScheme();
    FormResize();
}

void TForm1::N32Click()
{
    if (!SchemeOn)
        return;
    const bool showsVerdict = Memo1->wholeText() == Memo1->property("verdict").toString();
    SchemeOn = false;
    syncScheme();
    FormResize();
    m_verdictTimer->stop();
    if (showsVerdict)
        Memo1->clearLines();
}

void TForm1::syncScheme()
{
    if (SchemeOn)
        ensureScheme();
    if (!Scheme1)
        return;
    const auto sync = [](SchemeController *scheme, bool on) {
        if (on)
            scheme->start();
        else
            scheme->stop();
    };
    sync(Scheme1, SchemeOn);
    sync(Scheme2, SchemeOn && TwoWindows);
    if (SchemeOn)
        showVerdict();
}

void TForm1::showVerdict()
{
    if (!SchemeOn)
        return;
    QStringList lines;
    const auto add = [&](SchemeController *scheme, const QString &prefix) {
        if (!scheme->isActive())
            return;
        if (scheme->isScanning()) {
            if (scheme->scanningMs() > progressAfterMs)
                lines << prefix + QStringLiteral("Размер определяется: %1 %").arg(scheme->progress());
            return;
        }
        const QString verdict = scheme->verdict();
        if (!verdict.isEmpty())
            lines << prefix + verdict;
        const QString note = scheme->note();
        if (!note.isEmpty())
            lines << prefix + note;
    };
    if (TwoWindows) {
        add(Scheme1, QStringLiteral("Левое окно: "));
        add(Scheme2, QStringLiteral("Правое окно: "));
    } else {
        add(Scheme1, QString());
    }
    QString whole;
    for (const QString &line : lines)
        whole += line + QLatin1Char('\n');
    if (Memo1->wholeText() == whole)
        return;
    Memo1->clearLines();
    for (const QString &line : lines)
        Memo1->appendLine(line);
    Memo1->scrollToLine(0, false);
    // What the pane shows now, so that switching off knows whether to take it away.
    Memo1->setProperty("verdict", Memo1->wholeText());
}

void TForm1::N33Click()
{
    Pane *pane = RichEdit1;
    QTextCursor at;
    int position = 0;
    if (m_stressAtPointer) {
        m_stressAtPointer = false;
        at = RichEdit1->cursorForPosition(m_stressPoint);
        position = at.positionInBlock();
        // The boundary nearest the pointer may be after the letter under it.
        if (position > 0 && m_stressPoint.x() < RichEdit1->cursorRect(at).left())
            --position;
    } else {
        if (TwoWindows && RichEdit3->hasFocus())
            pane = RichEdit3;
        at = pane->textCursor();
        position = at.positionInBlock();
    }
    if (pane->isReadOnly())
        return;
    const QTextBlock block = at.block();
    const scansion::StressToggle toggle = scansion::toggleStress(block.text(), position);
    if (!toggle.valid)
        return;

    // One step of the undo history, the letters keeping their formats.
    QTextCursor edit(pane->document());
    edit.beginEditBlock();
    const int start = block.position();
    int insertAt = toggle.insertAt;
    for (auto it = toggle.removed.rbegin(); it != toggle.removed.rend(); ++it) {
        edit.setPosition(start + *it);
        edit.setPosition(start + *it + 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
        if (*it < insertAt)
            --insertAt;
    }
    if (insertAt >= 0) {
        edit.setPosition(start + insertAt);
        edit.insertText(QString(QChar(0x0301)));
    }
    edit.endEditBlock();
}
