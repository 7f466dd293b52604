// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class QWidget;

// A failure of a command, with the text the user is shown.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &text);
    QString text() const;
};

namespace ErrorReport {

// Runs one event handler. Whatever it throws ends the handler and is shown in a
// modal box owned by the window, after which the program goes on. Qt cannot
// carry an exception through its event loop, so every handler enters here.
void run(QWidget *owner, const std::function<void()> &handler);

} // namespace ErrorReport
