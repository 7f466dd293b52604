// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "counting/Syllables.h"

namespace {

constexpr bool isVowel(char16_t c)
{
    switch (c) {
    case u'а': case u'е': case u'ё': case u'и': case u'о':
    case u'у': case u'ы': case u'э': case u'ю': case u'я':
    case u'А': case u'Е': case u'Ё': case u'И': case u'О':
    case u'У': case u'Ы': case u'Э': case u'Ю': case u'Я':
        return true;
    default:
        return false;
    }
}

constexpr bool isTrimmed(char16_t c)
{
    return c <= 32;
}

int countVowels(QStringView line)
{
    int count = 0;
    for (const QChar c : line)
        count += isVowel(c.unicode()) ? 1 : 0;
    return count;
}

// Russian letters compose only with the combining diacritical marks (и and a
// breve make й, е and a diaeresis ё), so a line without one counts the same in
// its composed form and is counted as it stands.
bool mayCompose(QStringView line)
{
    for (const QChar c : line) {
        if (c.unicode() >= 0x0300 && c.unicode() <= 0x036F)
            return true;
    }
    return false;
}

} // namespace

int CountSyllables(QStringView line)
{
    // Text pasted from some systems is decomposed: й as и + U+0306, ё as е + U+0308.
    if (mayCompose(line)) {
        QString text = line.toString();
        // A grave accent only marks the stress, as the acute does; left in,
        // composition would turn е and и under it into the letters ѐ and ѝ.
        text.remove(QChar(0x0300));
        return countVowels(text.normalized(QString::NormalizationForm_C));
    }
    return countVowels(line);
}

QStringView trimLine(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isTrimmed(line[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmed(line[end - 1].unicode()))
        --end;
    return line.sliced(begin, end - begin);
}

QString countText(QStringView line)
{
    const QStringView trimmed = trimLine(line);
    if (trimmed.isEmpty())
        return {};
    return QString::number(CountSyllables(trimmed));
}
