// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>

// Reads what another program holds on the X11 clipboard over a connection of
// its own, so that the window's thread never waits for that program. Qt's
// clipboard waits up to 5 s for each format with the window frozen; an owner
// that hung would freeze every paste for 15 s.
namespace ClipboardReader {

// How long the owner may stay silent before the clipboard counts as not answering.
constexpr std::chrono::milliseconds answerTime{1500};
// More than this is not read: no verse is that long, and memory is finite.
constexpr qsizetype maxBytes = qsizetype(256) << 20;

struct Content
{
    enum class Status {
        Read,     // text and/or html hold what the owner gave
        Empty,    // nobody owns the clipboard, or it holds no text
        NoAnswer, // the owner did not answer in answerTime
        TooLarge, // the owner offered more than maxBytes
        Cancelled,
        Unavailable, // no X display: read the clipboard another way
    };
    Status status = Status::Empty;
    QByteArray html;
    QByteArray text;
    bool textIsLatin1 = false; // STRING rather than UTF-8
};

// Blocks the calling thread (never the window's) until the owner has answered,
// stayed silent for answerTime, or cancel was set.
Content read(const std::atomic<bool> &cancel);

} // namespace ClipboardReader
