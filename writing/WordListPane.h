// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/finder/WordChoices.h"

#include <QFrame>

#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;

// The list beside the verse of rhymes or synonyms for a word: a heading, a note
// on the order, and the words in groups, each with its stress and syllables.
// It takes the focus when shown; arrows move, Enter or a double click chooses,
// Escape closes.
class WordListPane final : public QFrame
{
    Q_OBJECT

public:
    explicit WordListPane(QWidget *parent = nullptr);

    // A group of rows under a heading («Точные»); empty groups are left out.
    struct Group
    {
        QString heading;
        std::vector<scansion::WordChoice> words;
    };
    // Shows the list with its first word current; a list without words says so.
    void showWords(const QString &title, const QString &note, const std::vector<Group> &groups,
                   const QString &fitsMark);

    QListWidget *list() const { return m_list; }
    QString title() const;
    QString note() const;
    // The words as shown, headings included, one a row.
    QStringList rows() const;

    // One row's text: the word with its stress mark, its syllables, and the mark
    // of a word that fits.
    static QString rowText(const scansion::WordChoice &choice, const QString &fitsMark);

Q_SIGNALS:
    void chosen(const QString &word);
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(QListWidgetItem *item);

    QLabel *m_title = nullptr;
    QLabel *m_note = nullptr;
    QListWidget *m_list = nullptr;
};
