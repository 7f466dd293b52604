// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheme/SchemeReading.h"

#include "scansion/Verdict.h"
#include "scheme/LiveScheme.h"

#include <algorithm>

namespace SchemeReading {

namespace {

// A rhyme partner is looked for this far at most, a long stanza's scheme shown this far.
constexpr int partnerReach = 32;
constexpr int shownScheme = 40;

bool isOff(const scansion::LiveScheme &scheme, int line)
{
    const scansion::LineVerdict *verdict = scheme.verdict(line);
    return verdict && !verdict->fits;
}

} // namespace

int nextOffLine(const scansion::LiveScheme &scheme, int from, bool forward)
{
    const int lines = scheme.lineCount();
    if (lines == 0)
        return -1;
    const int step = forward ? 1 : -1;
    int line = std::clamp(from, -1, lines);
    for (int i = 0; i < lines; ++i) {
        line = ((line + step) % lines + lines) % lines;
        if (isOff(scheme, line))
            return line;
    }
    return -1;
}

int rhymePartner(const scansion::LiveScheme &scheme, int line)
{
    const scansion::LineVerdict *verdict = scheme.verdict(line);
    const scansion::LiveScheme::StanzaPlace stanza = scheme.stanzaPlace(line);
    if (!verdict || !stanza.scan || verdict->rhyme == QLatin1Char('-'))
        return -1;
    // The line before first, as a poet reads a rhyme back.
    for (int d = 1; d <= partnerReach; ++d) {
        for (const int other : {line - d, line + d}) {
            if (other < stanza.first || other >= stanza.first + stanza.count)
                continue;
            const scansion::LineVerdict *candidate = scheme.verdict(other);
            if (candidate && candidate->rhyme == verdict->rhyme)
                return other;
        }
    }
    return -1;
}

QString reasonAt(const scansion::LiveScheme &scheme, int line)
{
    const scansion::LineVerdict *verdict = scheme.verdict(line);
    const scansion::LiveScheme::StanzaPlace stanza = scheme.stanzaPlace(line);
    if (!verdict || !stanza.scan || verdict->fits)
        return {};
    return scansion::offReason(*verdict, stanza.scan->metre);
}

QStringList caretLines(const scansion::LiveScheme &scheme, int line)
{
    if (line < 0 || line >= scheme.lineCount())
        return {};
    const scansion::LineVerdict *verdict = scheme.verdict(line);
    if (!verdict)
        return {QStringLiteral("строка %1: пустая, между строфами").arg(line + 1)};
    const int partner = rhymePartner(scheme, line);
    QString described = scansion::lineDescription(*verdict, line + 1, partner + 1);
    const QString reason = reasonAt(scheme, line);
    if (!reason.isEmpty())
        described += QStringLiteral("; вне размера: ") + reason;

    const scansion::LiveScheme::StanzaPlace stanza = scheme.stanzaPlace(line);
    const scansion::StanzaScan &scan = *stanza.scan;
    // The stanza's form by its letters; of a long stanza only its letters
    // about the caret, and its metre by its common feet: the caret moves at
    // every keystroke, and naming them costs the whole stanza.
    const bool isLong = scan.rhymeScheme.size() > shownScheme;
    QString rhymes;
    if (isLong) {
        const int from = std::clamp(line - stanza.first - shownScheme / 2, 0, int(scan.rhymeScheme.size()) - shownScheme);
        rhymes = QStringLiteral("рифмовка ") + (from > 0 ? QStringLiteral("…") : QString())
            + scan.rhymeScheme.mid(from, shownScheme)
            + (from + shownScheme < scan.rhymeScheme.size() ? QStringLiteral("…") : QString());
    } else {
        rhymes = scansion::rhymeWords(scan.rhymeScheme);
    }
    const QString metre = isLong ? scansion::metreWords(scan.metre, scan.feet, scan.variableFeet)
                                 : scansion::stanzaMetreWords(scan);
    QStringList off;
    int offCount = 0;
    // The stanza's own verdicts, in its line order, however long it is.
    for (size_t k = 0; k < scan.lines.size(); ++k) {
        if (scan.lines[k].fits)
            continue;
        if (++offCount <= 5)
            off << QString::number(stanza.first + int(k) + 1);
    }
    if (offCount > off.size())
        off << QStringLiteral("…");
    QString place = QStringLiteral("строфа %1 из %2, строки %3–%4: %5")
                        .arg(stanza.index + 1)
                        .arg(scheme.stanzaCount())
                        .arg(stanza.first + 1)
                        .arg(stanza.first + stanza.count)
                        .arg(metre);
    place += QStringLiteral("; ") + rhymes;
    place += off.isEmpty() ? QStringLiteral("; вне размера строк нет")
                           : QStringLiteral("; вне размера: ") + off.join(QStringLiteral(", "));
    return {described, place};
}

} // namespace SchemeReading
