// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "scansion/ScanCache.h"
#include "scheme/SchemeController.h"
#include "scheme/SchemePane.h"
#include "scheme/SchemeReading.h"
#include "scansion/Scan.h"
#include "scansion/stress/StressMark.h"

#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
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
// A screen reader hears a new verdict once typing has paused this long.
constexpr int announcedAfterMs = 1200;

} // namespace

void TForm1::createScheme()
{
    m_verdictTimer = new QTimer(this);
    m_verdictTimer->setSingleShot(true);
    connect(m_verdictTimer, &QTimer::timeout, this, [this] { ErrorReport::run(this, [this] { showVerdict(); }); });
    m_caretTimer = new QTimer(this);
    m_caretTimer->setSingleShot(true);
    connect(m_caretTimer, &QTimer::timeout, this, [this] { ErrorReport::run(this, [this] { showCaretLine(); }); });
    m_announceTimer = new QTimer(this);
    m_announceTimer->setSingleShot(true);
    m_announceTimer->setInterval(announcedAfterMs);
    connect(m_announceTimer, &QTimer::timeout, this,
            [this] { ErrorReport::run(this, [this] { announceVerdict(); }); });

    createMetreMenu();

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
            const int pause = text->document()->blockCount() > promptVerdictLines ? pausedVerdictMs : 0;
            m_verdictTimer->start(pause);
            // On a long text the caret's line too is told once typing pauses.
            m_caretTimer->start(pause);
            m_announceTimer->start();
        });
        connect(scheme, &SchemeController::linesReplaced, this, [this] { m_legendLines.clear(); });
        connect(text, &QPlainTextEdit::cursorPositionChanged, this, [this, text] {
            if (SchemeOn && !m_caretTimer->isActive())
                m_caretTimer->start(text->document()->blockCount() > promptVerdictLines ? pausedVerdictMs : 0);
        });
        // Queued: a new width lays the window out once the edit is done.
        connect(scheme, &SchemeController::widthChanged, this,
                [this] { ErrorReport::run(this, [this] { FormResize(); }); }, Qt::QueuedConnection);
    };
    wire(Scheme1, RichEdit1);
    wire(Scheme2, RichEdit3);
    // Tab reaches a scheme pane after the counts beside it.
    setTabOrder(RichEdit2, Scheme1->pane());
    setTabOrder(Scheme1->pane(), Memo1);
    setTabOrder(RichEdit4, Scheme2->pane());
    Scheme1->pane()->setAccessibleName(QStringLiteral("Схема"));
    Scheme2->pane()->setAccessibleName(QStringLiteral("Схема 2"));
    // A metre chosen before the scheme was first made.
    Scheme1->holdTo(m_heldMetre, m_heldFeet);
    Scheme2->holdTo(m_heldMetre, m_heldFeet);
    m_followCounts();
}

void TForm1::N31Click()
{
    if (SchemeOn)
        return;
    SchemeOn = true;
    if (!m_legendShown) {
        m_legendShown = true;
        m_legendLines = SchemePane::legend().split(QLatin1Char('\n'));
    }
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
    m_caretTimer->stop();
    m_announceTimer->stop();
    m_verdictLines.clear();
    m_caretLines.clear();
    m_legendLines.clear();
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
        // Where stanzas differ, the verdict names the scheme of the caret's.
        const Pane *text = scheme == Scheme2 ? RichEdit3 : RichEdit1;
        const QString verdict = scheme->verdict(text->textCursor().blockNumber());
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
    m_verdictLines = lines;
    // After an edit the information pane shows the verdict again, whatever it showed.
    Memo1->setProperty("verdict", Memo1->wholeText());
    showCaretLine();
}

SchemeController *TForm1::caretScheme() const
{
    if (!Scheme1)
        return nullptr;
    if (TwoWindows && Scheme2->isActive()
        && (RichEdit3->hasFocus() || Scheme2->pane()->hasFocus()
            || (!RichEdit1->hasFocus() && !Scheme1->pane()->hasFocus() && focusWidget() == RichEdit4)))
        return Scheme2;
    return Scheme1;
}

void TForm1::showCaretLine()
{
    if (!SchemeOn)
        return;
    SchemeController *scheme = caretScheme();
    if (!scheme)
        return;
    Pane *text = scheme == Scheme2 ? RichEdit3 : RichEdit1;
    m_caretLines.clear();
    if (scheme->isActive() && !scheme->isScanning())
        m_caretLines = SchemeReading::caretLines(scheme->scheme(), text->textCursor().blockNumber());
    // Help, About or a paste's note stay until the next edit.
    if (Memo1->wholeText() != Memo1->property("verdict").toString())
        return;
    writeInformation();
}

void TForm1::writeInformation()
{
    const QStringList lines = m_verdictLines + m_caretLines + m_legendLines;
    QString whole;
    for (const QString &line : lines)
        whole += line + QLatin1Char('\n');
    if (Memo1->wholeText() == whole)
        return;
    if (Memo1->lineCount() == lines.size()) {
        // As the caret moves only its line changes: the others are not laid out again.
        for (int i = 0; i < lines.size(); ++i)
            if (Memo1->line(i) != lines[i])
                Memo1->replaceLine(i, lines[i]);
    } else {
        Memo1->clearLines();
        for (const QString &line : lines)
            Memo1->appendLine(line);
    }
    Memo1->scrollToLine(0, false);
    // What the pane shows now, so that switching off knows whether to take it away.
    Memo1->setProperty("verdict", Memo1->wholeText());
}

void TForm1::announceVerdict()
{
    // A screen reader speaks a new description of the pane the poet types in:
    // once, when typing has paused, and only when the verdict reads differently.
    const auto announce = [this](SchemeController *scheme, Pane *text, QString &announced) {
        if (!scheme->isActive() || scheme->isScanning())
            return;
        const QString verdict = scheme->verdict(text->textCursor().blockNumber());
        if (verdict == announced)
            return;
        announced = verdict;
        text->setAccessibleDescription(verdict);
    };
    if (!Scheme1)
        return;
    announce(Scheme1, RichEdit1, m_announced[0]);
    announce(Scheme2, RichEdit3, m_announced[1]);
}

void TForm1::createMetreMenu()
{
    struct Choice
    {
        const char *name;
        QString caption;
        scansion::Metre metre;
        QString feet; // "%1-стопный" or "%1-иктный"
    };
    const Choice choices[] = {
        {"MetreIamb", QStringLiteral("Ямб"), scansion::Metre::Iamb, QStringLiteral("%1-стопный")},
        {"MetreTrochee", QStringLiteral("Хорей"), scansion::Metre::Trochee, QStringLiteral("%1-стопный")},
        {"MetreDactyl", QStringLiteral("Дактиль"), scansion::Metre::Dactyl, QStringLiteral("%1-стопный")},
        {"MetreAmphibrach", QStringLiteral("Амфибрахий"), scansion::Metre::Amphibrach, QStringLiteral("%1-стопный")},
        {"MetreAnapaest", QStringLiteral("Анапест"), scansion::Metre::Anapaest, QStringLiteral("%1-стопный")},
        {"MetreDolnik", QStringLiteral("Дольник"), scansion::Metre::Dolnik, QStringLiteral("%1-иктный")},
    };
    const auto choose = [this](QAction *action, scansion::Metre metre, int feet) {
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, metre, feet] {
            if (m_longWork || m_pastesRunning > 0)
                return;
            ErrorReport::run(this, [&] { MetreClick(metre, feet); });
        });
    };
    auto *group = new QActionGroup(this);
    N30->addSeparator();
    NextOff = N30->addAction(QStringLiteral("Следующая строка вне размера"));
    NextOff->setObjectName(QStringLiteral("NextOff"));
    NextOff->setShortcut(Qt::Key_F8);
    connect(NextOff, &QAction::triggered, this, [this] { ErrorReport::run(this, [this] { NextOffClick(); }); });
    PreviousOff = N30->addAction(QStringLiteral("Предыдущая строка вне размера"));
    PreviousOff->setObjectName(QStringLiteral("PreviousOff"));
    PreviousOff->setShortcut(Qt::SHIFT | Qt::Key_F8);
    connect(PreviousOff, &QAction::triggered, this,
            [this] { ErrorReport::run(this, [this] { PreviousOffClick(); }); });
    N30->addSeparator();
    MetreOwn = N30->addAction(QStringLiteral("Определять сам"));
    MetreOwn->setObjectName(QStringLiteral("MetreOwn"));
    group->addAction(MetreOwn);
    choose(MetreOwn, scansion::Metre::None, 0);
    MetreOwn->setChecked(true);
    for (const Choice &choice : choices) {
        QMenu *menu = N30->addMenu(choice.caption);
        menu->setObjectName(QLatin1String(choice.name));
        menu->menuAction()->setObjectName(QLatin1String(choice.name));
        MetreMenus.push_back(menu);
        QAction *any = menu->addAction(choice.metre == scansion::Metre::Dolnik ? QStringLiteral("любой иктности")
                                                                                : QStringLiteral("любой стопности"));
        any->setObjectName(QLatin1String(choice.name) + QStringLiteral("0"));
        group->addAction(any);
        choose(any, choice.metre, 0);
        for (int feet = 2; feet <= 6; ++feet) {
            QAction *item = menu->addAction(choice.feet.arg(feet));
            item->setObjectName(QLatin1String(choice.name) + QString::number(feet));
            group->addAction(item);
            choose(item, choice.metre, feet);
        }
    }
}

void TForm1::MetreClick(scansion::Metre metre, int feet)
{
    // The verse is held to the chosen metre from now on; the marks and verdict follow.
    m_heldMetre = metre;
    m_heldFeet = feet;
    if (Scheme1) {
        Scheme1->holdTo(metre, feet);
        Scheme2->holdTo(metre, feet);
    }
    if (!SchemeOn)
        N31Click();
    else
        showVerdict();
}

void TForm1::goToOffLine(bool forward)
{
    if (!SchemeOn)
        return;
    SchemeController *scheme = caretScheme();
    if (!scheme || !scheme->isActive())
        return;
    Pane *text = scheme == Scheme2 ? RichEdit3 : RichEdit1;
    const int line = SchemeReading::nextOffLine(scheme->scheme(), text->textCursor().blockNumber(), forward);
    if (line < 0) {
        QApplication::beep();
        return;
    }
    // From the scheme pane its own caret goes, the text pane's with it; else the text pane's.
    SchemePane *pane = scheme->pane();
    if (pane->hasFocus())
        pane->setCaretOffset(pane->offsetOf(line, 0));
    else
        text->scrollToLine(line, true);
    // A screen reader hears where it landed and why the line breaks the metre.
    const QStringList described = SchemeReading::caretLines(scheme->scheme(), line);
    if (!described.isEmpty()) {
        text->setAccessibleDescription(described.front());
        (scheme == Scheme2 ? m_announced[1] : m_announced[0]) = described.front();
    }
}

void TForm1::NextOffClick()
{
    goToOffLine(true);
}

void TForm1::PreviousOffClick()
{
    goToOffLine(false);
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
