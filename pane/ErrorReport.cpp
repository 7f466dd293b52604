// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/ErrorReport.h"

#include "pane/MessageBox.h"

#include <QCoreApplication>

#include <new>

// Runs a handler and turns whatever it throws into a message box, with Failure carrying the user's
// text as UTF-8 inside a standard exception.
Failure::Failure(const QString &text)
    : std::runtime_error(text.toStdString())
{
}

QString Failure::text() const
{
    return QString::fromStdString(what());
}

namespace ErrorReport {

void run(QWidget *owner, const std::function<void()> &handler)
{
    QString text;
    try {
        handler();
        return;
    } catch (const Failure &failure) {
        // Must come before std::exception, its base, which would decode the UTF-8 text in the
        // local encoding.
        text = failure.text();
    } catch (const std::bad_alloc &) {
        text = QStringLiteral("Недостаточно памяти для этой команды.");
    } catch (const std::exception &error) {
        text = QString::fromLocal8Bit(error.what());
    } catch (...) {
        text = QStringLiteral("Неизвестная ошибка.");
    }
    // Reached only after a throw.
    MessageBox::show(owner, text, QCoreApplication::applicationName());
}

} // namespace ErrorReport
