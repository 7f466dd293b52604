// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Scan.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace scansion {

// Lines scanned once per text: a line typed, pasted or repeated anywhere in the
// verse is looked up by its text, since a line's own scan needs nothing else.
class ScanCache final
{
public:
    ScanCache() = default;
    ScanCache(const ScanCache &) = delete;
    ScanCache &operator=(const ScanCache &) = delete;

    // A line longer than this is read in its first longestLine characters
    // (and cached by them), so that a paragraph of prose pasted as one line
    // costs a keystroke no more than a long verse line does.
    static constexpr int longestLine = 2000;
    // Whether the line is read only in part.
    static bool isCut(const LineScan &line) { return line.text.size() >= longestLine; }

    std::shared_ptr<const LineScan> scan(const QString &line);
    // Scans the lines not held yet, on several threads when there are many.
    void scanAll(const QStringList &lines);

    // Drops the scans nobody else holds once the cache has grown past twice the
    // lines that hold one (plus room for the lines being typed), so that typing
    // never makes it grow without bound.
    void trim(qsizetype liveLines);

    qsizetype size() const { return m_lines.size(); }

private:
    QHash<QString, std::shared_ptr<const LineScan>> m_lines;
};

} // namespace scansion
