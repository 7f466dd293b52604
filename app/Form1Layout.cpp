// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "app/Layout.h"
#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "scheme/SchemeController.h"
#include "scheme/SchemePane.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScrollBar>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

void TForm1::FormResize()
{
    // Before the second pair is made (at start, until the first paint) it
    // stands where the window defines it.
    WindowLayout current = designLayout();
    current.richEdit1 = RichEdit1->geometry();
    current.richEdit2 = RichEdit2->geometry();
    if (RichEdit3) {
        current.richEdit3 = RichEdit3->geometry();
        current.richEdit4 = RichEdit4->geometry();
    }
    current.scrollBar1 = ScrollBar1->geometry();
    current.memo1 = Memo1->geometry();

    // W and H are the outer size: frame, caption and menu bar included where the
    // window manager reports a frame, else the client size (see outerSize()).
    const WindowLayout next = layoutFor(current, outerSize(), TwoWindows, schemeWidths());

    if (!next.secondPairVisible && RichEdit3) {
        RichEdit3->hide();
        RichEdit4->hide();
    }
    Memo1->setGeometry(next.memo1);
    ScrollBar1->setGeometry(next.scrollBar1);
    RichEdit1->setGeometry(next.richEdit1);
    RichEdit2->setGeometry(next.richEdit2);
    if (next.secondPairVisible) {
        RichEdit3->setGeometry(next.richEdit3);
        RichEdit4->setGeometry(next.richEdit4);
        RichEdit3->show();
        RichEdit4->show();
    }
    placeSchemePanes(next);
    placeWordList();
}

void TForm1::N12Click()
{
    TwoWindows = true;
    syncScheme();
    FormResize();
}

void TForm1::N17Click()
{
    TwoWindows = false;
    syncScheme();
    FormResize();
}

SchemeWidths TForm1::schemeWidths() const
{
    SchemeWidths widths;
    if (Scheme1 && Scheme1->isActive())
        widths.first = Scheme1->neededWidth();
    if (TwoWindows && Scheme2 && Scheme2->isActive())
        widths.second = Scheme2->neededWidth();
    return widths;
}

void TForm1::placeSchemePanes(const WindowLayout &layout)
{
    const auto place = [](SchemeController *scheme, const QRect &rect) {
        if (!scheme)
            return;
        SchemePane *pane = scheme->pane();
        if (rect.isEmpty() || !scheme->isActive()) {
            pane->hide();
            return;
        }
        pane->setGeometry(rect);
        pane->show();
    };
    place(Scheme1, layout.scheme1);
    place(Scheme2, layout.scheme2);
}

namespace {

// The window manager tells of a new frame by a property of the window
// (_NET_FRAME_EXTENTS), often after the resize that maximising brings; Qt
// takes the new frame then but sends the window no event. Any property change
// of the window lays it out again, once Qt has seen it.
class FrameWatch final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit FrameWatch(TForm1 *form)
        : QObject(form)
        , m_form(form)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !m_form->isVisible())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        if (property->window != xcb_window_t(m_form->winId()) || m_pending || !isFrameProperty(property->atom))
            return false;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_pending = false;
            ErrorReport::run(m_form, [this] { m_form->FormResize(); });
        }, Qt::QueuedConnection);
        return false;
    }

private:
    // The frame's size and the maximised state; the window's other properties
    // (the time of the user's last key, for one) change all the time.
    bool isFrameProperty(xcb_atom_t atom)
    {
        if (m_frameAtoms.empty()) {
            auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            if (!x11)
                return true;
            for (const char *name : {"_NET_FRAME_EXTENTS", "_NET_WM_STATE"}) {
                const xcb_intern_atom_cookie_t cookie
                    = xcb_intern_atom(x11->connection(), 0, uint16_t(std::strlen(name)), name);
                xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(x11->connection(), cookie, nullptr);
                m_frameAtoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
                std::free(reply);
            }
        }
        return std::find(m_frameAtoms.begin(), m_frameAtoms.end(), atom) != m_frameAtoms.end();
    }

    TForm1 *m_form;
    bool m_pending = false;
    std::vector<xcb_atom_t> m_frameAtoms; // interned on the first property change
};

} // namespace

void TForm1::watchFrameChanges()
{
    new FrameWatch(this);
}
