// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pane/ClipboardReader.h"
#include "pane/FormattedText.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

// The part of a paste that may take long: reading another program's clipboard
// and importing its rich text. It runs on a thread of its own while the window
// goes on painting; the window's thread asks how far it got and takes the
// result, or gives up on it.
class PasteJob final
{
public:
    using Clock = std::chrono::steady_clock;

    // Rich text longer than this is pasted as its plain text: importing it
    // would take several times as long as pasting that text.
    static constexpr qsizetype maxImportChars = qsizetype(8) << 20;
    // How long the import of so many characters of HTML may take before the
    // plain text is pasted instead.
    static Clock::duration importTime(qsizetype htmlChars);

    struct Result
    {
        ClipboardReader::Content::Status status = ClipboardReader::Content::Status::Empty;
        FormattedText text;
        bool plainInstead = false; // rich text there was, but too large to import
    };

    // Reads the X11 clipboard.
    static std::shared_ptr<PasteJob> startReading();
    // Converts content already at hand (a clipboard this program or Qt read).
    static std::shared_ptr<PasteJob> startConverting(QString html, QString text);
    // The conversion alone, on the calling thread, without a time limit.
    static Result convert(QString html, QString text);

    bool finished() const;
    // The import has run past its time: giveUpImport() then has the plain
    // text pasted instead, as soon as the import reaches the end of a part.
    bool importOverdue() const;
    void giveUpImport();
    // Rethrows what the thread failed with, if anything.
    Result take();
    // Tells the thread to stop as soon as it can; its result is dropped.
    void cancel();

    PasteJob(const PasteJob &) = delete;
    PasteJob &operator=(const PasteJob &) = delete;
    ~PasteJob() = default;

private:
    PasteJob() = default;
    static void start(const std::shared_ptr<PasteJob> &job, std::function<void(PasteJob &)> work);
    void run(QString html, QString text);

    mutable std::mutex m_mutex;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_stopImport{false};
    bool m_finished = false;
    bool m_importing = false;
    Clock::time_point m_importDeadline;
    Result m_result;
    std::exception_ptr m_error;
};
