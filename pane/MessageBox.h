// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's modal message boxes: one OK button, no icon. Tests put a
// presenter in place of the real box so that nothing waits for a click.
//
// A box asked for while one of the same owner and caption is still open (a
// failure reported from another thread, while the user has not yet read the
// first) opens no box over it: its text is folded into the open one, and a
// text already there is counted instead.
namespace MessageBox {

struct Request
{
    QWidget *owner = nullptr;
    QString text;
    QString caption;
};

using Presenter = std::function<void(const Request &)>;

void show(QWidget *owner, const QString &text, const QString &caption);

// The text the box open over owner under caption shows now, folds included;
// empty when none is open.
QString openText(QWidget *owner, const QString &caption);

// Installs a presenter (an empty one restores the real box); returns the one before.
Presenter setPresenter(Presenter presenter);

} // namespace MessageBox
