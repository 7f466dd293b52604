#include "pane/MessageBox.h"

#include <QMessageBox>

#include <utility>

namespace {

MessageBox::Presenter &presenter()
{
    static MessageBox::Presenter instance;
    return instance;
}

void showModal(const MessageBox::Request &request)
{
    QMessageBox box(QMessageBox::NoIcon, request.caption, request.text, QMessageBox::Ok,
                    request.owner);
    box.exec();
}

} // namespace

namespace MessageBox {

void show(QWidget *owner, const QString &text, const QString &caption)
{
    const Request request{owner, text, caption};
    if (presenter())
        presenter()(request);
    else
        showModal(request);
}

Presenter setPresenter(Presenter replacement)
{
    return std::exchange(presenter(), std::move(replacement));
}

} // namespace MessageBox
