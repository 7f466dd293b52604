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

} // namespace

int CountSyllables(QStringView line)
{
    int count = 0;
    for (const QChar c : line)
        count += isVowel(c.unicode()) ? 1 : 0;
    return count;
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
