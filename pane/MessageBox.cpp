// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/MessageBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Shows modal messages, folding a new one into an open box of the same owner and caption. show()
// lists an entry kept on its own stack, then blocks in the presenter or in the real box, whose
// nested event loop lets further calls in. Those find the entry and change only its texts. The
// list and the presenter are shared without a lock.
MessageBox::Presenter &presenter()
{
    static MessageBox::Presenter instance;
    return instance;
}

// A box being shown, with what was folded into it since.
struct OpenBox
{
    QWidget *owner = nullptr;
    QString caption;
    // Each text once, with how often it came again.
    std::vector<std::pair<QString, int>> texts;
    // Stays null under a presenter, and turns null when showModal's box is destroyed; texts are
    // still folded then.
    QPointer<QMessageBox> box;
};

// Boxes open one inside the other's event loop; a plain list serves.
std::vector<OpenBox *> &openBoxes()
{
    static std::vector<OpenBox *> instance;
    return instance;
}

OpenBox *findOpen(QWidget *owner, const QString &caption)
{
    for (OpenBox *open : openBoxes())
        if (open->owner == owner && open->caption == caption)
            return open;
    return nullptr;
}

QString times(int n)
{
    // Russian plural: 2, 4 and 22 take "раза", but 5, 12 and 14 take "раз".
    const bool few = n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
    return QString::number(n) + (few ? QStringLiteral(" раза") : QStringLiteral(" раз"));
}

QString foldedText(const OpenBox &open)
{
    QStringList paragraphs;
    for (const auto &[text, repeats] : open.texts) {
        paragraphs.append(text);
        // Counts repeats after the first showing, so 0 adds no paragraph.
        if (repeats > 0)
            paragraphs.append(QStringLiteral("Это повторилось ещё %1.").arg(times(repeats)));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

void showModal(const MessageBox::Request &request, OpenBox &open)
{
    QMessageBox box(QMessageBox::NoIcon, request.caption, request.text, QMessageBox::Ok,
                    request.owner);
    open.box = &box;
    box.exec();
}

} // namespace

namespace MessageBox {

void show(QWidget *owner, const QString &text, const QString &caption)
{
    if (OpenBox *open = findOpen(owner, caption)) {
        const auto same = std::find_if(open->texts.begin(), open->texts.end(),
                                       [&text](const auto &folded) { return folded.first == text; });
        // With the box opened on A, then B and A again, A stands at 1 and B at 0.
        if (same != open->texts.end())
            ++same->second;
        else
            open->texts.emplace_back(text, 0);
        if (open->box)
            open->box->setText(foldedText(*open));
        return;
    }

    OpenBox open{owner, caption, {{text, 0}}, {}};
    openBoxes().push_back(&open);
    // Runs on an exception too; otherwise the list would keep a pointer to a dead local.
    const auto closed = qScopeGuard([&open] {
        auto &boxes = openBoxes();
        boxes.erase(std::remove(boxes.begin(), boxes.end(), &open), boxes.end());
    });
    const Request request{owner, text, caption};
    if (presenter())
        presenter()(request);
    else
        showModal(request, open);
}

QString openText(QWidget *owner, const QString &caption)
{
    const OpenBox *open = findOpen(owner, caption);
    return open ? foldedText(*open) : QString();
}

Presenter setPresenter(Presenter replacement)
{
    // The former presenter is moved out to the caller, who can pass it back to restore it.
    return std::exchange(presenter(), std::move(replacement));
}

} // namespace MessageBox
