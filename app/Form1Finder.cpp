// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "scansion/finder/RhymeFinder.h"
#include "scansion/finder/Synonyms.h"
#include "scansion/finder/WordChoices.h"
#include "scansion/stress/Words.h"
#include "writing/WordListPane.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

#include <algorithm>

namespace {

// The list's width beside the verse, and the least of the verse it leaves.
constexpr int listWidth = 280;
// Caps the list in placeWordList: a pane narrower than the two constants together shrinks the
// list, not this strip.
constexpr int verseLeft = 160;

// The word of a line at a position: the one that holds it, or ends right before it.
bool wordAt(const QString &line, int position, int &start, int &length)
{
    // Both ends of a word count, so with start 4 and length 3 positions 4 to 7 all match; where
    // two words touch the position, the first in the list wins. start and length are written only
    // on a match.
    for (const scansion::Word &word : scansion::splitLine(line).words) {
        if (position >= word.start && position <= word.start + word.length) {
            start = word.start;
            length = word.length;
            return true;
        }
    }
    return false;
}

// The dictionaries load on a worker as soon as the poet may want them.
void loadDictionariesSoon()
{
    // One flag for the whole process: the menu asks for loading each time it is about to show, but
    // the work is queued only the first time.
    static bool started = false;
    if (started)
        return;
    started = true;
    QThreadPool::globalInstance()->start([] {
        scansion::RhymeFinder::shared();
        scansion::Thesaurus::shared();
    });
}

} // namespace

// PopupMenu1 and the central widget must exist before this runs, as the actions and the list are
// attached to them.
void TForm1::createFinder()
{
    N34 = new QAction(QStringLiteral("Рифмы"), this);
    N34->setObjectName(QStringLiteral("N34"));
    N35 = new QAction(QStringLiteral("Синонимы"), this);
    N35->setObjectName(QStringLiteral("N35"));
    PopupMenu1->addAction(N34);
    PopupMenu1->addAction(N35);
    connect(N34, &QAction::triggered, this, [this] { ErrorReport::run(this, [this] { N34Click(); }); });
    connect(N35, &QAction::triggered, this, [this] { ErrorReport::run(this, [this] { N35Click(); }); });
    // At the caret from anywhere in the window, as «Ударение».
    N34->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Being in the popup menu alone does not make the shortcut work in the window; the action has
    // to belong to the window too.
    addAction(N34);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [] { loadDictionariesSoon(); });

    WordList1 = new WordListPane(centralWidget());
    connect(WordList1, &WordListPane::chosen, this,
            [this](const QString &word) { ErrorReport::run(this, [this, word] { WordList1Chosen(word); }); });
    connect(WordList1, &WordListPane::closed, this, [this] { ErrorReport::run(this, [this] { WordList1Closed(); }); });
}

void TForm1::placeWordList()
{
    // FormResize calls this as well, so there may be no list to place until createFinder has made
    // it.
    if (!WordList1)
        return;
    // Over the right part of the verse pane, leaving the verse's start in view.
    const QRect verse = RichEdit1->geometry();
    // A pane 600 wide gives the full 280, one 400 wide gives 240, and one 150 wide gives 0 instead
    // of a negative width.
    const int width = std::max(0, std::min(listWidth, verse.width() - verseLeft));
    // QRect::right() is the last column inside the rectangle, hence the + 1: for a pane at x 10,
    // 600 wide, the list starts at 330 and both end at column 609.
    WordList1->setGeometry(verse.right() + 1 - width, verse.top(), width, verse.height());
}

// What pickListWord found; start counts from the beginning of the block, not of the document.
struct TForm1::ListWord
{
    Pane *pane = nullptr;
    QTextBlock block;
    int start = 0;
    QString word;
};

// Finds the word both commands work on. On false there is no word under the position, and the
// callers leave the list and its target as they were.
bool TForm1::pickListWord(ListWord &picked)
{
    // The flag serves one command only. It is cleared before anything can fail, so that the next
    // shortcut does not look at an old pointer position.
    const bool atPointer = m_stressAtPointer;
    m_stressAtPointer = false;
    // A pointer position always refers to RichEdit1; without one, RichEdit3 is taken only when the
    // second pair is on and it has the focus.
    picked.pane = !atPointer && TwoWindows && RichEdit3->hasFocus() ? RichEdit3 : RichEdit1;
    const QTextCursor at = atPointer ? picked.pane->cursorForPosition(m_stressPoint) : picked.pane->textCursor();
    picked.block = at.block();
    int length = 0;
    if (!wordAt(picked.block.text(), at.positionInBlock(), picked.start, length))
        return false;
    picked.word = picked.block.text().mid(picked.start, length);
    return true;
}

// Sorts the rhymes into two groups and records in m_wordListTarget where a chosen one will go;
// WordList1Chosen does the insertion later.
void TForm1::N34Click()
{
    ListWord picked;
    if (!pickListWord(picked))
        return;
    Pane *pane = picked.pane;
    const QString &word = picked.word;
    const QTextCursor caret = pane->textCursor();
    // A caret at either edge of the word still counts as in it. A rhyme inserted there would run
    // into the very word it was sought for, so the target gets no position.
    const bool caretInWord = caret.block() == picked.block && caret.positionInBlock() >= picked.start
                             && caret.positionInBlock() <= picked.start + int(word.size());

    // With the scheme on, the words that finish the caret's line first.
    int left = -1;
    // The picked word's line is the model, and only the text before the caret counts as already
    // written. On the word's own line there is nothing to compare, and left stays -1.
    if (SchemeOn && caret.block() != picked.block)
        left = scansion::syllablesLeft(picked.block.text(), caret.block().text().left(caret.positionInBlock()));

    const scansion::RhymeFinder &finder = scansion::RhymeFinder::shared();
    std::vector<WordListPane::Group> groups(2);
    groups[0].heading = QStringLiteral("Точные");
    groups[1].heading = QStringLiteral("Неточные");
    QString note;
    if (!finder.isValid()) {
        note = finder.error();
    } else {
        for (const scansion::WordChoice &choice : scansion::rhymeChoices(finder, word, left, 100))
            groups[choice.degree == scansion::RhymeDegree::Exact ? 0 : 1].words.push_back(choice);
        // At 0 or -1 there is no syllable count to fill, so both the note and the mark for fitting
        // words stay empty.
        if (left > 0)
            note = QStringLiteral("Сначала слова, что закончат строку: осталось слогов — %1").arg(left);
    }
    // The revision tells WordList1Chosen whether the stored caret position still fits the
    // document; -1 as the position sends the choice to the clipboard.
    m_wordListTarget = {pane, false, picked.block.blockNumber(), picked.start, word,
                        caretInWord ? -1 : caret.position(), pane->document()->revision()};
    placeWordList();
    WordList1->showWords(QStringLiteral("Рифмы к слову «%1»").arg(word), note, groups,
                         left > 0 ? QStringLiteral("по слогам строки") : QString());
}

// Unlike a rhyme, a chosen synonym replaces the picked word, so the target holds the word's block
// number, start and text.
void TForm1::N35Click()
{
    ListWord picked;
    if (!pickListWord(picked))
        return;
    Pane *pane = picked.pane;
    const QString &word = picked.word;

    // The stanza around the word's line: the lines between blank ones.
    const auto blank = [](const QTextBlock &block) { return block.text().trimmed().isEmpty(); };
    // The picked line holds a word and so is not blank: the stanza has at least that line. With a
    // blank line, then A, B and C, picking in C walks back to A.
    QTextBlock first = picked.block;
    while (first.previous().isValid() && !blank(first.previous()))
        first = first.previous();
    QStringList stanza;
    int line = 0;
    for (QTextBlock block = first; block.isValid() && !blank(block); block = block.next()) {
        // Taken before the line is added, so the size is the line's own index: 2 for C in A, B, C.
        if (block == picked.block)
            line = int(stanza.size());
        stanza += block.text();
    }

    scansion::Thesaurus &thesaurus = scansion::Thesaurus::shared();
    const scansion::RhymeFinder &finder = scansion::RhymeFinder::shared();
    std::vector<WordListPane::Group> groups;
    QString note;
    QString mark;
    if (!thesaurus.isValid()) {
        note = thesaurus.error();
    } else {
        const scansion::SynonymChoices choices =
            scansion::synonymChoices(finder, thesaurus, stanza, line, picked.start, int(word.size()));
        // Without a known metre no word can be said to fit, so all go into one group without a
        // heading and the mark stays empty.
        if (choices.metreKnown) {
            groups.resize(2);
            groups[0].heading = choices.lineOff ? QStringLiteral("Исправят строку") : QStringLiteral("В размер");
            groups[1].heading = QStringLiteral("Сбивают размер");
            for (const scansion::WordChoice &choice : choices.words)
                groups[choice.fits ? 0 : 1].words.push_back(choice);
            note = choices.lineOff ? QStringLiteral("Строка вне размера: сначала формы и синонимы, которые её исправят")
                                   : QStringLiteral("Сначала слова, с которыми строка остаётся в размере");
            mark = QStringLiteral("в размер");
        } else {
            groups.resize(1);
            groups[0].words = choices.words;
        }
    }
    // The -1 does not mean the clipboard here: the synonyms branch of WordList1Chosen returns
    // before looking at it, and it checks the word's text instead of the revision.
    m_wordListTarget = {pane, true, picked.block.blockNumber(), picked.start, word, -1,
                        pane->document()->revision()};
    placeWordList();
    WordList1->showWords(QStringLiteral("Синонимы к слову «%1»").arg(word), note, groups, mark);
}

// A choice ends in one of three ways: a synonym replaces its word, a rhyme goes in at the caret,
// or a rhyme with no place to go is put on the clipboard.
void TForm1::WordList1Chosen(const QString &word)
{
    const WordListTarget target = m_wordListTarget;
    WordList1->hide();
    if (!target.pane)
        return;
    target.pane->setFocus(Qt::OtherFocusReason);
    QTextDocument *document = target.pane->document();
    if (target.synonyms) {
        // The word is replaced where it still stands as it was.
        const QTextBlock block = document->findBlockByNumber(target.block);
        // If the line has become shorter, mid() returns less text and the comparison fails, so the
        // choice changes nothing rather than overwriting other text.
        if (!block.isValid() || block.text().mid(target.start, target.word.size()) != target.word
            || target.pane->isReadOnly())
            return;
        QTextCursor edit(document);
        edit.setPosition(block.position() + target.start);
        // Moving with the anchor kept selects the old word, which insertText then replaces; the
        // caret ends up after the new one.
        edit.setPosition(block.position() + target.start + int(target.word.size()), QTextCursor::KeepAnchor);
        edit.insertText(word);
        target.pane->setTextCursor(edit);
        return;
    }
    if (target.insertAt < 0 || target.pane->isReadOnly()) {
        QGuiApplication::clipboard()->setText(word);
        return;
    }
    // Edited meanwhile: the rhyme goes where the caret is now.
    const int at = document->revision() == target.revision ? target.insertAt : target.pane->textCursor().position();
    QTextCursor edit(document);
    // characterCount() includes the final paragraph separator, so the last valid position is one
    // less: 3 for "abc", 0 for an empty document.
    edit.setPosition(std::clamp(at, 0, document->characterCount() - 1));
    const QString before = edit.block().text().left(edit.positionInBlock());
    // A space is added only when the text before the caret on that line ends in something else, so
    // a rhyme at a line's start or after a space goes in as it is.
    edit.insertText(before.isEmpty() || before.back().isSpace() ? word : QStringLiteral(" ") + word);
    target.pane->setTextCursor(edit);
}

// Closing without a choice changes no text and returns the focus to the pane the word came from.
void TForm1::WordList1Closed()
{
    WordList1->hide();
    if (m_wordListTarget.pane)
        m_wordListTarget.pane->setFocus(Qt::OtherFocusReason);
}
