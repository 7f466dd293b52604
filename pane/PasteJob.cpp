// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/PasteJob.h"

#include "pane/BackgroundWork.h"
#include "pane/HtmlSanitizer.h"

#include <QStringDecoder>

#include <thread>
#include <utility>

namespace {

using Status = ClipboardReader::Content::Status;

QString decodeHtml(const QByteArray &bytes)
{
    // A byte-order mark or a meta charset says the encoding; UTF-8 otherwise.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

} // namespace

// The allowance grows with length: 1,000,000 characters get 500 ms + 150 ms = 650 ms, and the
// longest HTML run() imports, 8,388,608 characters, about 1.76 s.
PasteJob::Clock::duration PasteJob::importTime(qsizetype htmlChars)
{
    // Some five times what a plain verse of that size takes to import.
    return std::chrono::milliseconds(500) + std::chrono::nanoseconds(150) * htmlChars;
}

void PasteJob::start(const std::shared_ptr<PasteJob> &job, std::function<void(PasteJob &)> work)
{
    // The closure's own shared_ptr keeps the job alive if the caller drops its one early. An
    // exception leaving a thread's function would end the process, so it is kept in m_error for
    // take().
    std::thread([job, work = std::move(work), token = std::make_shared<BackgroundWork::Token>()] {
        try {
            work(*job);
        } catch (...) {
            const std::lock_guard lock(job->m_mutex);
            job->m_error = std::current_exception();
        }
        {
            // Set last, and on failure too, so that whoever sees finished() true finds the result
            // or the error already stored.
            const std::lock_guard lock(job->m_mutex);
            job->m_finished = true;
        }
    }).detach();
}

std::shared_ptr<PasteJob> PasteJob::startReading()
{
    std::shared_ptr<PasteJob> job(new PasteJob);
    start(job, [](PasteJob &self) {
        ClipboardReader::Content content = ClipboardReader::read(self.m_cancel);
        if (content.status != Status::Read) {
            const std::lock_guard lock(self.m_mutex);
            self.m_result.status = content.status;
            return;
        }
        QString text = content.textIsLatin1 ? QString::fromLatin1(content.text) : QString::fromUtf8(content.text);
        // The raw bytes go as soon as they are decoded, so they are not held through the import.
        content.text.clear();
        QString html = content.html.isEmpty() ? QString() : decodeHtml(content.html);
        content.html.clear();
        self.run(std::move(html), std::move(text));
    });
    return job;
}

std::shared_ptr<PasteJob> PasteJob::startConverting(QString html, QString text)
{
    std::shared_ptr<PasteJob> job(new PasteJob);
    start(job, [html = std::move(html), text = std::move(text)](PasteJob &self) mutable {
        self.run(std::move(html), std::move(text));
    });
    return job;
}

PasteJob::Result PasteJob::convert(QString html, QString text)
{
    // No other thread knows this job, so nothing sets its stop flags, m_result is read without the
    // lock, and exceptions go straight to the caller.
    PasteJob job;
    job.run(std::move(html), std::move(text));
    return job.m_result;
}

void PasteJob::run(QString html, QString text)
{
    Result result;
    result.status = Status::Read;
    FormattedText plain = FormattedText::fromPlainText(std::move(text));
    // With no plain text at hand, the text is drawn from the HTML. If that is empty too,
    // plainInstead stays false and the status becomes Empty.
    const auto plainInstead = [&] {
        result.text = plain.isEmpty() ? FormattedText::fromPlainText(HtmlSanitizer::plainText(html)) : plain;
        result.plainInstead = !result.text.isEmpty();
    };
    if (html.isEmpty()) {
        result.text = std::move(plain);
    } else if (html.size() > maxImportChars) {
        plainInstead();
    } else {
        {
            // Deadline and flag change under one lock, so importOverdue() cannot see the flag
            // without its deadline.
            const std::lock_guard lock(m_mutex);
            m_importDeadline = Clock::now() + importTime(html.size());
            m_importing = true;
        }
        FormattedText rich = FormattedText::fromHtml(html, nullptr, &m_stopImport);
        {
            const std::lock_guard lock(m_mutex);
            m_importing = false;
        }
        // Tested before m_stopImport because cancel() sets both: a cancelled job must not go on to
        // build the plain text.
        if (m_cancel.load())
            return;
        if (m_stopImport.load())
            plainInstead();
        else
            // Rich text of pictures only has no text; the plain text, if any, goes in.
            result.text = rich.isEmpty() ? std::move(plain) : std::move(rich);
    }
    if (result.text.isEmpty())
        result.status = Status::Empty;
    const std::lock_guard lock(m_mutex);
    // A cancel may have come since the check after the import; m_result then keeps its default
    // Empty status.
    if (!m_cancel.load())
        m_result = std::move(result);
}

bool PasteJob::finished() const
{
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

bool PasteJob::importOverdue() const
{
    const std::lock_guard lock(m_mutex);
    return m_importing && Clock::now() > m_importDeadline;
}

PasteJob::Result PasteJob::take()
{
    // Call it once finished() is true; before that it may give the default Empty result. The
    // result is moved out, so it can be taken only once.
    const std::lock_guard lock(m_mutex);
    if (m_error)
        std::rethrow_exception(m_error);
    return std::move(m_result);
}

void PasteJob::giveUpImport()
{
    m_stopImport.store(true);
}

void PasteJob::cancel()
{
    // m_cancel goes first: an import stopped by the second flag then finds the first already set,
    // and run() does not take the cancel for giveUpImport().
    m_cancel.store(true);
    m_stopImport.store(true);
}

