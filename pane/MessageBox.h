#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's modal message boxes: one OK button, no icon. Tests put a
// presenter in place of the real box so that nothing waits for a click.
namespace MessageBox {

struct Request
{
    QWidget *owner = nullptr;
    QString text;
    QString caption;
};

using Presenter = std::function<void(const Request &)>;

void show(QWidget *owner, const QString &text, const QString &caption);

// Installs a presenter (an empty one restores the real box); returns the one before.
Presenter setPresenter(Presenter presenter);

} // namespace MessageBox
