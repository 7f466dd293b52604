// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheme/SchemeController.h"

#include "pane/Pane.h"
#include "scansion/ScanCache.h"
#include "scheme/SchemePane.h"
#include "scansion/Verdict.h"

#include <QEvent>
#include <QPromise>
#include <QThreadPool>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace {

// An edit or a first scan longer than this goes in slices, so the window answers meanwhile.
constexpr int sliceLines = 2000;
constexpr int sliceBudgetMs = 12;

bool certain(scansion::StressSource source)
{
    using scansion::StressSource;
    return source == StressSource::Poet || source == StressSource::Yo
        || source == StressSource::Dictionary || source == StressSource::Monosyllable;
}

} // namespace

SchemeController::SchemeController(Pane &text, std::shared_ptr<scansion::ScanCache> cache,
                                   QWidget *paneParent)
    : QObject(&text)
    , m_text(text)
    , m_cache(std::move(cache))
    , m_scheme(*m_cache)
{
    // A line the scheme let go of is read again from the pane.
    m_scheme.setTextSource([this](int line) { return m_text.document()->findBlockByNumber(line).text(); });
    m_pane = new SchemePane(text, m_scheme, paneParent);
    m_pane->setObjectName(text.objectName() + QStringLiteral("Scheme"));
    m_pane->setAccessibleName(QStringLiteral("Схема"));
    m_pane->hide();

    m_slices = new QTimer(this);
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &SchemeController::scanSlice);
    m_deciding = new QFutureWatcher<scansion::StanzaScan>(this);
    connect(m_deciding, &QFutureWatcherBase::finished, this, &SchemeController::takeDecision);

    m_certain.setFontWeight(QFont::Bold);
    m_certain.setForeground(QColor(0xb0, 0x00, 0x00));
    m_guessed.setFontWeight(QFont::Bold);
    m_guessed.setForeground(QColor(0x00, 0x50, 0xb0));
    m_guessed.setFontUnderline(true);
    m_guessed.setUnderlineStyle(QTextCharFormat::DotLine);
    text.setDrawnOnlyFormats({m_certain, m_guessed});

    connect(text.document(), &QTextDocument::contentsChange, this, &SchemeController::contentsChange);
    // Marks are laid on as lines come into view; the scheme pane follows every scroll.
    connect(&text, &QPlainTextEdit::updateRequest, this, [this] {
        if (!m_active)
            return;
        markVisible();
        m_pane->update();
    });
    text.installEventFilter(this);
}

bool SchemeController::eventFilter(QObject *watched, QEvent *event)
{
    // The scheme is written in the text pane's font, zoomed with it.
    if (watched == &m_text && event->type() == QEvent::FontChange) {
        m_pane->setFont(m_text.font());
        if (m_active)
            noteWidth();
    }
    return QObject::eventFilter(watched, event);
}

SchemeController::~SchemeController() = default;

int SchemeController::widthCap()
{
    return 160;
}

int SchemeController::neededWidth() const
{
    if (!m_active)
        return 0;
    return std::min(m_pane->widthFor(m_scheme.widestLine()), widthCap());
}

int SchemeController::progress() const
{
    // A line counts once when it is in and once when its stanza is decided.
    const qint64 blocks = m_scheme.textLines();
    const qint64 lines = m_scheme.lineCount();
    return blocks > 0 ? int((2 * lines - m_scheme.provisionalLines()) * 100 / (2 * blocks)) : 100;
}

void SchemeController::start()
{
    if (m_active)
        return;
    m_active = true;
    m_scheme.clear(m_text.document()->blockCount());
    m_width = -1;
    m_scanTime.start();
    m_pane->show();
    // A short text is read at once; a long one's first slice waits for the
    // event loop, so that it and the window's new layout (the text pane
    // narrower by the scheme pane) are two short pauses rather than one long.
    if (m_scheme.textLines() <= sliceLines)
        scanSlice();
    else
        m_slices->start();
}

void SchemeController::stop()
{
    if (!m_active)
        return;
    m_active = false;
    m_slices->stop();
    m_scanTime.invalidate();
    unmarkAll();
    m_scheme.clear();
    m_pane->hide();
    m_width = 0;
}

bool SchemeController::isScanning() const
{
    return m_active
        && (m_scheme.lineCount() < m_scheme.textLines()
            || (m_scanTime.isValid() && m_scheme.provisionalLines() > 0));
}

QString SchemeController::verdict(int caretLine) const
{
    if (!m_active || isScanning())
        return {};
    return m_scheme.verdictLine(caretLine);
}

QString SchemeController::note() const
{
    if (!m_active || m_scheme.cutLines() == 0)
        return {};
    const int longest = scansion::ScanCache::longestLine;
    if (m_scheme.cutLines() == 1)
        return QStringLiteral("Строка %1 длиннее %2 знаков: в схеме только её первые %2.")
            .arg(m_scheme.firstCutLine() + 1)
            .arg(longest);
    return QStringLiteral("Строк длиннее %1 знаков: %2, первая — %3-я; в схеме только их первые %1.")
        .arg(longest)
        .arg(m_scheme.cutLines())
        .arg(m_scheme.firstCutLine() + 1);
}

void SchemeController::scanSlice()
{
    if (!m_active)
        return;
    QElapsedTimer budget;
    budget.start();
    const QTextDocument &document = *m_text.document();
    QTextBlock block = document.findBlockByNumber(m_scheme.lineCount());
    QStringList chunk;
    while (block.isValid()) {
        chunk.clear();
        for (int i = 0; i < 4096 && block.isValid(); ++i, block = block.next())
            chunk << block.text();
        m_scheme.readMore(chunk);
        if (budget.elapsed() >= sliceBudgetMs)
            break;
    }
    if (m_scheme.lineCount() < m_scheme.textLines()) {
        m_slices->start();
    } else {
        m_slices->stop();
        decideLater();
    }
    markVisible();
    noteWidth();
    m_pane->update();
    Q_EMIT changed();
}

void SchemeController::contentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    if (!m_active)
        return;
    const QTextDocument &document = *m_text.document();
    const int blocks = document.blockCount();
    const QTextBlock firstBlock = document.findBlock(position);
    QTextBlock lastBlock = document.findBlock(position + added);
    if (!lastBlock.isValid())
        lastBlock = document.lastBlock();
    const int first = firstBlock.blockNumber();
    const int now = lastBlock.blockNumber() - first + 1;
    // The lines the text had are the scheme's to tell.
    const int had = m_scheme.textLines();
    const int before = std::max(0, now - (blocks - had));
    const bool atEnd = first + before >= had;
    Q_EMIT linesReplaced(first, before, now, atEnd);

    if (first + before > m_scheme.lineCount() || now > sliceLines) {
        // Past what the first scan has reached, or too long for one go: the
        // slices take it from the first line touched.
        m_scheme.deferLines(first, before, now);
        if (!m_slices->isActive())
            m_slices->start();
        if (!m_scanTime.isValid())
            m_scanTime.start();
        m_pane->update();
        Q_EMIT changed();
        return;
    }

    QStringList texts;
    texts.reserve(now);
    QTextBlock block = firstBlock;
    for (int i = 0; i < now && block.isValid(); ++i, block = block.next())
        texts << block.text();
    m_scheme.replaceLines(first, before, texts);
    // The lines decided anew carry new revisions: those in view are marked
    // once the edit is laid out (asking where a line stands before would lay
    // it out twice, which a long line feels), the others as they come into view.
    markSoon();
    noteWidth();
    m_pane->update();
    decideLater();
    Q_EMIT changed();
}

void SchemeController::decideLater()
{
    if (!m_active || m_decidingBusy || m_scheme.lineCount() < m_scheme.textLines())
        return;
    scansion::LiveScheme::Deferred job = m_scheme.nextDeferred();
    if (job.stamp == 0) {
        endScan();
        return;
    }
    m_decidingBusy = true;
    m_decidingStamp = job.stamp;
    job.parallel = m_scanTime.isValid();
    const auto promise = std::make_shared<QPromise<scansion::StanzaScan>>();
    promise->start();
    m_deciding->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, job = std::move(job)] {
        promise->addResult(scansion::LiveScheme::decide(job));
        promise->finish();
    });
}

void SchemeController::takeDecision()
{
    m_decidingBusy = false;
    QFuture<scansion::StanzaScan> future = m_deciding->future();
    if (m_active && future.resultCount() > 0 && m_scheme.applyDeferred(m_decidingStamp, future.takeResult())) {
        markVisible();
        m_pane->update();
        Q_EMIT decided();
        Q_EMIT changed();
    }
    decideLater();
}

void SchemeController::endScan()
{
    if (!m_scanTime.isValid())
        return;
    m_scanTime.invalidate();
    Q_EMIT changed();
}

void SchemeController::markBlock(const QTextBlock &block)
{
    const int line = block.blockNumber();
    QList<QTextLayout::FormatRange> ranges;
    const scansion::LineScan *scan = m_scheme.lineScan(line);
    const scansion::LineVerdict *verdict = m_scheme.verdict(line);
    const QString text = block.text();
    const auto mark = [&](const scansion::Word &word, int vowel, bool sure) {
        if (vowel < 0 || vowel >= word.syllables())
            return;
        const int at = word.vowelPositions[size_t(vowel)];
        if (at < 0 || at >= text.size())
            return;
        int length = 1;
        while (at + length < text.size() && text[at + length].isMark())
            ++length;
        ranges.append({at, length, sure ? m_certain : m_guessed});
    };
    if (scan && verdict && !verdict->words.empty()) {
        for (const scansion::ResolvedWord &resolved : verdict->words)
            if (resolved.word >= 0 && resolved.word < int(scan->words.words.size()))
                mark(scan->words.words[size_t(resolved.word)], resolved.stress, certain(resolved.source));
    } else if (scan && verdict) {
        // Without a decision in context, each word's most trusted candidate.
        for (const scansion::Word &word : scan->words.words) {
            if (word.candidates.empty() || word.functionWord)
                continue;
            const scansion::StressCandidate &best = word.candidates.front();
            mark(word, best.vowel, word.candidates.size() == 1 && certain(best.source));
        }
    }
    QTextLayout *layout = block.layout();
    if (layout->formats() != ranges) {
        layout->setFormats(ranges);
        m_text.document()->markContentsDirty(block.position(), block.length());
    }
    // The block remembers which of the scheme's revisions its marks show.
    const_cast<QTextBlock &>(block).setUserState(m_scheme.revision(line));
}

void SchemeController::markSoon()
{
    if (m_markPending)
        return;
    m_markPending = true;
    // Queued ahead of the repaint the edit asks for, so the new marks are in its picture.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_markPending = false;
            if (m_active)
                markVisible();
        },
        Qt::QueuedConnection);
}

bool SchemeController::marksFresh(const QTextBlock &block) const
{
    return m_active && block.userState() == m_scheme.revision(block.blockNumber());
}

void SchemeController::markVisible()
{
    const int bottom = m_text.viewport()->height();
    const int scanned = m_scheme.lineCount();
    for (QTextBlock block = m_text.cursorForPosition(QPoint(0, 0)).block(); block.isValid();
         block = block.next()) {
        if (block.blockNumber() >= scanned)
            break;
        if (block.userState() != m_scheme.revision(block.blockNumber()))
            markBlock(block);
        if (m_text.cursorRect(QTextCursor(block)).top() >= bottom)
            break;
    }
}

void SchemeController::unmarkAll()
{
    QTextDocument &document = *m_text.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Only blocks once marked carry a state; the rest have no formats to take off.
        if (block.userState() == -1)
            continue;
        block.setUserState(-1);
        QTextLayout *layout = block.layout();
        if (layout->formats().isEmpty())
            continue;
        layout->clearFormats();
        document.markContentsDirty(block.position(), block.length());
    }
}

void SchemeController::noteWidth()
{
    const int width = neededWidth();
    if (width == m_width)
        return;
    m_width = width;
    Q_EMIT widthChanged();
}
