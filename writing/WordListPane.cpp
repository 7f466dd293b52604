// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "writing/WordListPane.h"

#include "scansion/finder/RhymeFinder.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Holds the bare word beside the shown text, which also has a stress mark and a syllable count.
// Rows without it are not words, and choose ignores them.
constexpr int wordRole = Qt::UserRole;

// Russian plural forms: 1 and 21 take the first, 2–4 and 22–24 the second, the rest the third. The
// last two digits are tested first, because 11–14 take the third form despite their last digit: 12
// and 112 go with 5, not with 2.
QString syllableWord(int n)
{
    const int tens = n % 100;
    const int ones = n % 10;
    if (tens >= 11 && tens <= 14)
        return QStringLiteral("слогов");
    if (ones == 1)
        return QStringLiteral("слог");
    if (ones >= 2 && ones <= 4)
        return QStringLiteral("слога");
    return QStringLiteral("слогов");
}

} // namespace

WordListPane::WordListPane(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("WordList1"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("WordList1List"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Liberation Sans sets the stress mark (U+0301) over its vowel; the
    // window's own font puts it above the line.
    QFont marks = m_list->font();
    marks.setFamilies({QStringLiteral("Liberation Sans")});
    m_list->setFont(marks);
    m_title->setBuddy(m_list);
    layout->addWidget(m_title);
    layout->addWidget(m_note);
    layout->addWidget(m_list, 1);
    // The keys go to the list, which has the focus, so the pane has to watch them from here.
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &WordListPane::choose);
    // Stays hidden until showWords; an explicit hide also keeps it so when the parent is shown.
    hide();
}

QString WordListPane::rowText(const scansion::WordChoice &choice, const QString &fitsMark)
{
    // A negative vowel means that no stress position is known, and the word is shown plain. A
    // fitting word of two syllables reads as the word, " — 2 слога", then a comma and fitsMark.
    QString text = choice.vowel >= 0 ? scansion::withAccent(choice.word, choice.vowel) : choice.word;
    text += QStringLiteral(" — %1 %2").arg(choice.syllables).arg(syllableWord(choice.syllables));
    if (choice.fits && !fitsMark.isEmpty())
        text += QStringLiteral(", ") + fitsMark;
    return text;
}

void WordListPane::showWords(const QString &title, const QString &note, const std::vector<Group> &groups,
                             const QString &fitsMark)
{
    m_title->setText(title);
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    // Deletes the old items, so no item pointer may be kept from one call to the next. New items
    // are given the list as parent, which appends them and makes it their owner.
    m_list->clear();
    QListWidgetItem *first = nullptr;
    for (const Group &group : groups) {
        if (group.words.empty())
            continue;
        if (!group.heading.isEmpty()) {
            auto *heading = new QListWidgetItem(group.heading, m_list);
            QFont font = heading->font();
            font.setBold(true);
            heading->setFont(font);
            // A heading is read and skipped, never chosen.
            heading->setFlags(Qt::NoItemFlags);
        }
        for (const scansion::WordChoice &choice : group.words) {
            auto *item = new QListWidgetItem(rowText(choice, fitsMark), m_list);
            item->setData(wordRole, choice.word);
            if (!first)
                first = item;
        }
    }
    // This row carries no wordRole, so Enter or a double click on it chooses nothing.
    if (!first)
        new QListWidgetItem(QStringLiteral("Ничего не найдено"), m_list);
    m_list->setAccessibleName(title);
    // The pane must be visible before its list can take the focus, and raise puts it above its
    // sibling widgets.
    show();
    raise();
    m_list->setFocus(Qt::OtherFocusReason);
    // Makes the first word current, not the heading above it, so Enter works at once.
    if (first)
        m_list->setCurrentItem(first);
}

QString WordListPane::title() const
{
    return m_title->text();
}

QString WordListPane::note() const
{
    // isVisible is false whenever the pane itself is hidden; the test of the text keeps the note
    // readable then.
    return m_note->isVisible() || !m_note->text().isEmpty() ? m_note->text() : QString();
}

QStringList WordListPane::rows() const
{
    QStringList rows;
    for (int i = 0; i < m_list->count(); ++i)
        rows += m_list->item(i)->text();
    return rows;
}

// Reached by double click and by Enter. The item is null when nothing is current, and headings
// have no stored word. Only the signal is sent: the pane stays open until its owner hides it.
void WordListPane::choose(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString word = item->data(wordRole).toString();
    if (!word.isEmpty())
        Q_EMIT chosen(word);
}

bool WordListPane::eventFilter(QObject *watched, QEvent *event)
{
    // Escape is also the window's «Остановить чтение»: the list takes it first.
    if (watched == m_list && event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
            // firing a shortcut; the branch below then acts on it.
            event->accept();
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            Q_EMIT closed();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            choose(m_list->currentItem());
            return true;
        }
    }
    // Other keys, the arrows among them, pass on to the list.
    return QFrame::eventFilter(watched, event);
}
