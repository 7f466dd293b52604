// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/ClipboardReader.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Status = ClipboardReader::Content::Status;

// Speaks the X selection protocol directly: read() opens a Session, asks the clipboard's owner
// which targets it has, then fetches the HTML and the first text form that is not refused. Each
// request goes through convert(), which waits for the owner's events and then collects the bytes
// from a window property. All requests share that one property, so they must run strictly one
// after another. A Status comes back from each step, and anything but Read or Empty ends the whole
// reading.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// One conversation with the X server on a connection of its own.
class Session final
{
public:
    explicit Session(const std::atomic<bool> &cancel)
        : m_cancel(cancel)
        , m_connection(xcb_connect(nullptr, nullptr))
    {
        // xcb_connect gives an object even when it fails, so the error has to be asked for. After
        // this early return m_clipboard stays XCB_NONE.
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // The pieces of a large transfer are announced by property events; without this mask
        // convert() would wait for them in vain.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        m_clipboard = atom("CLIPBOARD");
        m_property = atom("LADOMER_PASTE");
        m_incr = atom("INCR");
    }

    ~Session() { xcb_disconnect(m_connection); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool connected() const { return !xcb_connection_has_error(m_connection) && m_clipboard != XCB_NONE; }

    xcb_atom_t atom(const char *name)
    {
        // The 0 lets the server create a name it does not know yet, so XCB_NONE means that the
        // request itself failed.
        const auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    }

    bool hasOwner()
    {
        const auto cookie = xcb_get_selection_owner(m_connection, m_clipboard);
        const Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(m_connection, cookie, nullptr));
        return reply && reply->owner != XCB_NONE;
    }

    // Asks the owner for the clipboard as target; Read with the bytes, Empty if
    // the owner refused that target.
    Status convert(xcb_atom_t target, QByteArray &data)
    {
        data.clear();
        // Clears what an earlier request may have left, so that the value read below belongs to
        // this one.
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        Status status = Status::Read;
        Reply<xcb_generic_event_t> event = waitFor(status, [this](const xcb_generic_event_t &e) {
            // The owner's answer comes through SendEvent, which sets the top bit of the type: 31
            // arrives as 159, and the mask makes it 31 again.
            return (e.response_type & 0x7f) == XCB_SELECTION_NOTIFY
                && reinterpret_cast<const xcb_selection_notify_event_t &>(e).requestor == m_window;
        });
        if (!event)
            return status;
        if (reinterpret_cast<const xcb_selection_notify_event_t *>(event.get())->property == XCB_NONE)
            return Status::Empty;
        xcb_atom_t received = XCB_NONE;
        status = readProperty(data, received);
        if (status != Status::Read)
            return status;
        // With INCR the bytes just read are a size hint, not content, and deleting them has
        // already told the owner to start sending.
        if (received != m_incr)
            return Status::Read;

        // Large content comes in pieces, each announced by a new value of the
        // property; an empty piece ends it.
        data.clear();
        for (;;) {
            Reply<xcb_generic_event_t> piece = waitFor(status, [this](const xcb_generic_event_t &e) {
                if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto &notify = reinterpret_cast<const xcb_property_notify_event_t &>(e);
                // Our own deletions raise the same event with another state; only a new value
                // means that a piece is ready.
                return notify.window == m_window && notify.atom == m_property
                    && notify.state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!piece)
                return status;
            QByteArray chunk;
            status = readProperty(chunk, received);
            if (status != Status::Read)
                return status;
            if (chunk.isEmpty())
                return Status::Read;
            // readProperty() limits one piece only, so the sum is checked here: 200 MiB held and a
            // piece of 60 MiB exceed the 256 MiB allowed.
            if (data.size() + chunk.size() > ClipboardReader::maxBytes)
                return Status::TooLarge;
            data += chunk;
        }
    }

private:
    template <typename Predicate>
    Reply<xcb_generic_event_t> waitFor(Status &status, Predicate matches)
    {
        // Each call starts a new deadline: ten pieces arriving one second apart take ten seconds
        // and still succeed.
        const Clock::time_point deadline = Clock::now() + ClipboardReader::answerTime;
        for (;;) {
            // The queue is emptied before sleeping, since an event read in along with an earlier
            // reply is no longer on the socket and would not wake poll().
            while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
                Reply<xcb_generic_event_t> event(raw);
                // Other events are dropped. That includes the notice of the INCR value itself,
                // which precedes the selection event and so is not taken for the first piece.
                if (matches(*event))
                    return event;
            }
            if (xcb_connection_has_error(m_connection)) {
                status = Status::NoAnswer;
                return {};
            }
            if (m_cancel.load()) {
                status = Status::Cancelled;
                return {};
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                status = Status::NoAnswer;
                return {};
            }
            // Wakes often enough to notice a cancel at once.
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            // The result can be ignored, as the loop checks everything again. With 1500 ms left
            // this sleeps at most 50 ms, with 20 left at most 20.
            poll(&descriptor, 1, int(std::min<long long>(left.count(), 50)));
        }
    }

    // Reads the property whole and deletes it, which also asks an owner
    // sending in pieces for the next one.
    Status readProperty(QByteArray &data, xcb_atom_t &type)
    {
        uint32_t offset = 0;
        for (;;) {
            // Offset and length count units of 4 bytes, so one request brings up to 4 MiB; a
            // property of 10 MiB takes three, at offsets 0, 1048576 and 2097152.
            constexpr uint32_t longsPerRequest = 1u << 20;
            const auto cookie = xcb_get_property(m_connection, 0, m_window, m_property,
                                                 XCB_GET_PROPERTY_TYPE_ANY, offset, longsPerRequest);
            const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
            if (!reply) {
                // xcb reports a failed allocation as a closed connection; the exception keeps it
                // from passing for a silent owner.
                if (xcb_connection_has_error(m_connection) == XCB_CONN_CLOSED_MEM_INSUFFICIENT)
                    throw std::bad_alloc();
                return Status::NoAnswer;
            }
            type = reply->type;
            const int length = xcb_get_property_value_length(reply.get());
            if (data.size() + length > ClipboardReader::maxBytes)
                return Status::TooLarge;
            data.append(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
            // Nothing is lost in the division: a reply that leaves bytes behind is a full one.
            offset += uint32_t(length) / 4;
            if (reply->bytes_after == 0)
                break;
        }
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_flush(m_connection);
        return Status::Read;
    }

    // Belongs to the caller, must outlive the session, and may be set from another thread during a
    // wait.
    const std::atomic<bool> &m_cancel;
    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
};

} // namespace

namespace ClipboardReader {

Content read(const std::atomic<bool> &cancel)
{
    Content content;
    Session session(cancel);
    if (!session.connected()) {
        content.status = Content::Status::Unavailable;
        return content;
    }
    if (!session.hasOwner())
        return content;

    const xcb_atom_t html = session.atom("text/html");
    const xcb_atom_t utf8 = session.atom("UTF8_STRING");
    const xcb_atom_t plainUtf8 = session.atom("text/plain;charset=utf-8");
    const xcb_atom_t latin1 = session.atom("STRING");

    QByteArray bytes;
    Status status = session.convert(session.atom("TARGETS"), bytes);
    if (status != Status::Read && status != Status::Empty) {
        content.status = status;
        return content;
    }
    // An atom takes 4 bytes, so 20 bytes give 5 targets; a refused TARGETS request gives none.
    std::vector<xcb_atom_t> targets(size_t(bytes.size()) / sizeof(xcb_atom_t));
    std::memcpy(targets.data(), bytes.constData(), targets.size() * sizeof(xcb_atom_t));
    const auto offers = [&](xcb_atom_t target) {
        // An owner that lists no targets may still give text.
        return targets.empty() || std::find(targets.begin(), targets.end(), target) != targets.end();
    };

    // HTML is requested only when listed, whereas offers() alone would also accept it for an empty
    // list.
    if (!targets.empty() && offers(html)) {
        status = session.convert(html, content.html);
        if (status != Status::Read && status != Status::Empty) {
            content.status = status;
            return content;
        }
    }
    // UTF-8 comes first because Latin-1 has no Cyrillic letters.
    for (const xcb_atom_t target : {utf8, plainUtf8, latin1}) {
        if (!offers(target))
            continue;
        status = session.convert(target, content.text);
        if (status == Status::Empty)
            continue;
        if (status != Status::Read) {
            // The HTML may already be in content, but the failure stands for the whole read.
            content.status = status;
            return content;
        }
        content.textIsLatin1 = target == latin1;
        break;
    }
    content.status = content.html.isEmpty() && content.text.isEmpty() ? Status::Empty : Status::Read;
    return content;
}

} // namespace ClipboardReader
