// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheme/LiveScheme.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QObject>
#include <QTextCharFormat>

#include <memory>

class Pane;
class QTextBlock;
class QTimer;
class SchemePane;

namespace scansion {
class ScanCache;
}

// The live scheme of one text pane: while active it keeps the pane's scheme up
// to date with every edit, marks the stressed vowels of the lines in view (as
// display formats, never in the text), and paints the scheme pane beside it.
class SchemeController final : public QObject
{
    Q_OBJECT

public:
    SchemeController(Pane &text, std::shared_ptr<scansion::ScanCache> cache, QWidget *paneParent);
    ~SchemeController() override;

    // Scans the whole text (in slices when it is long) and shows the scheme.
    void start();
    // Takes every mark off the text and hides the scheme pane.
    void stop();
    bool isActive() const { return m_active; }

    // While the first scan is under way (its long stanzas' decisions included):
    // the share done, 0 to 100.
    bool isScanning() const;
    int progress() const;
    // How long the first scan has been going.
    qint64 scanningMs() const { return m_scanTime.isValid() ? m_scanTime.elapsed() : 0; }

    SchemePane *pane() const { return m_pane; }
    // The width the scheme pane needs for the widest line, at most the cap.
    int neededWidth() const;
    static int widthCap();

    const scansion::LiveScheme &scheme() const { return m_scheme; }
    // The verdict on the whole text, empty while the first scan is under way;
    // caretLine (a block number) names the rhyme scheme of its stanza.
    QString verdict(int caretLine = -1) const;
    // What the scheme leaves out (the end of very long lines), empty for nothing.
    QString note() const;

    // Lines stressed in view: the formats of a block, for tests and benches.
    bool marksFresh(const QTextBlock &block) const;

    // Holds the verse to a metre and, above 0, a number of feet (Metre::None:
    // each stanza its own), reading it again if the scheme is on.
    void holdTo(scansion::Metre metre, int feet);

    // The line whose word is being typed: judged once the word is done, -1 for none.
    int heldLine() const { return m_held; }

Q_SIGNALS:
    // Text lines [first, first + added) took the place of removed lines.
    void linesReplaced(int first, int removed, int added, bool atEnd);
    // The verdict may read differently.
    void changed();
    // The scheme pane needs another width.
    void widthChanged();
    // A long stanza's own decision, made apart from the edits, took the place
    // of its provisional verdict.
    void decided();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void contentsChange(int position, int removed, int added);
    void scanSlice();
    void markBlock(const QTextBlock &block);
    void markVisible();
    void markSoon();
    void unmarkAll();
    void noteWidth();
    void noteAccentFont();
    // Whether an edit leaves the caret at the end of a word still being typed.
    bool typingAWord(const QTextBlock &block, int position, int added) const;
    // The held line is judged now (the word is done, the caret left it).
    void releaseHeld();
    // Long stanzas are decided on a worker thread, one at a time, once every
    // line is in; a decision that comes back stale is dropped and asked again.
    void decideLater();
    void takeDecision();
    void endScan();

    Pane &m_text;
    std::shared_ptr<scansion::ScanCache> m_cache;
    scansion::LiveScheme m_scheme;
    SchemePane *m_pane = nullptr;
    QTimer *m_slices = nullptr;
    QFutureWatcher<scansion::StanzaScan> *m_deciding = nullptr;
    quint64 m_decidingStamp = 0;
    bool m_decidingBusy = false;
    QTextCharFormat m_certain;
    QTextCharFormat m_guessed;
    QTextCharFormat m_off; // a syllable that breaks the metre
    QList<QTextCharFormat> m_drawn; // every mark's format, as the pane is told of them
    int m_held = -1;
    QStringList m_accentFamilies; // where the pane's font cannot draw an accent over its vowel
    qreal m_accentSpacing = 0;    // what makes their letters as wide as the pane's
    bool m_active = false;
    bool m_markPending = false;
    int m_width = 0;
    QElapsedTimer m_scanTime; // valid while a scan in slices runs, until its long stanzas are decided
};
