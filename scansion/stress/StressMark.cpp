// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/stress/StressMark.h"

#include <QString>

namespace scansion {

namespace {

bool isStressMark(QChar c)
{
    return c.unicode() == 0x0301 || c.unicode() == 0x0300;
}

bool isVowelLetter(QChar c)
{
    static const QString vowels = QStringLiteral("аеёиоуыэюяАЕЁИОУЫЭЮЯ");
    return vowels.contains(c);
}

bool inWord(QChar c)
{
    return c.isLetter() || c.isMark();
}

// A vowel with the combining marks after it.
struct Span
{
    int vowel = 0;
    int end = 0; // one past its last mark
};

} // namespace

StressToggle toggleStress(QStringView line, int position)
{
    StressToggle toggle;
    const int size = int(line.size());
    if (size == 0)
        return toggle;
    position = qBound(0, position, size);
    // The word the position stands in, or ends at (a caret just after it).
    int probe = position < size && inWord(line[position]) ? position : position - 1;
    if (probe < 0 || !inWord(line[probe]))
        return toggle;
    int start = probe;
    while (start > 0 && inWord(line[start - 1]))
        --start;
    int end = probe + 1;
    while (end < size && inWord(line[end]))
        ++end;

    std::vector<Span> spans;
    std::vector<int> marks;
    for (int i = start; i < end; ++i) {
        if (isStressMark(line[i]))
            marks.push_back(i);
        if (!isVowelLetter(line[i]))
            continue;
        Span span{i, i + 1};
        while (span.end < end && line[span.end].isMark())
            ++span.end;
        // и with a breve is й, not a vowel.
        if (line[i].toLower() == QChar(0x0438) && line.sliced(i + 1, span.end - i - 1).contains(QChar(0x0306)))
            continue;
        spans.push_back(span);
    }
    if (spans.empty())
        return toggle;

    const Span *target = nullptr;
    for (const Span &span : spans)
        if (position >= span.vowel && position < span.end)
            target = &span;
    if (!target)
        for (const Span &span : spans)
            if (position == span.end)
                target = &span;
    if (!target)
        for (const Span &span : spans)
            if (span.vowel < position)
                target = &span;
    if (!target)
        target = &spans.front();

    bool marked = false;
    int insertAt = target->vowel + 1;
    for (int i = target->vowel + 1; i < target->end; ++i) {
        if (isStressMark(line[i]))
            marked = true;
        else if (!marked)
            insertAt = i + 1; // after ё's diaeresis and the like, before any accent
    }
    toggle.valid = true;
    if (marked) {
        for (const int mark : marks)
            if (mark > target->vowel && mark < target->end)
                toggle.removed.push_back(mark);
        return toggle;
    }
    toggle.removed = marks;
    toggle.insertAt = insertAt;
    return toggle;
}

} // namespace scansion
