// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Verdict.h"

#include "scansion/Metre.h"

#include <QStringList>

namespace scansion {

namespace {

// Stanzas listed in the rhyme scheme and off lines listed by number, at most.
constexpr int shownStanzas = 12;
constexpr int shownOffLines = 5;

QString metreNoun(Metre metre)
{
    switch (metre) {
    case Metre::Iamb: return QStringLiteral("ямб");
    case Metre::Trochee: return QStringLiteral("хорей");
    case Metre::Dactyl: return QStringLiteral("дактиль");
    case Metre::Amphibrach: return QStringLiteral("амфибрахий");
    case Metre::Anapaest: return QStringLiteral("анапест");
    case Metre::Dolnik: return QStringLiteral("дольник");
    case Metre::Taktovik: return QStringLiteral("тактовик");
    case Metre::None: break;
    }
    return {};
}

// "строка", "строки" or "строк" after a number.
QString linesWord(int n)
{
    const int lastTwo = n % 100;
    const int last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return QStringLiteral("строк");
    if (last == 1)
        return QStringLiteral("строка");
    if (last >= 2 && last <= 4)
        return QStringLiteral("строки");
    return QStringLiteral("строк");
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QString metreWords(Metre metre, int feet, bool variableFeet)
{
    if (metre == Metre::None)
        return QStringLiteral("размер не определён");
    const QString noun = metreNoun(metre);
    if (!isClassical(metre))
        return noun;
    if (variableFeet)
        return QStringLiteral("вольный ") + noun;
    if (feet <= 0)
        return noun;
    return noun + QStringLiteral(", %1-стопный").arg(feet);
}

void VerdictWriter::add(const StanzaScan &stanza, int firstLine)
{
    if (m_stanzas++ < shownStanzas)
        m_schemes << stanza.rhymeScheme;
    for (const QChar letter : stanza.rhymeScheme)
        m_rhymes = m_rhymes || letter != QLatin1Char('-');
    for (size_t i = 0; i < stanza.lines.size(); ++i) {
        if (stanza.lines[i].fits)
            continue;
        ++m_offCount;
        if (int(m_off.size()) < shownOffLines)
            m_off.push_back(firstLine + int(i) + 1);
    }
}

QString VerdictWriter::line(Metre metre, int feet, bool variableFeet) const
{
    if (m_stanzas == 0)
        return {};
    QStringList sentences;
    sentences << capitalised(metreWords(metre, feet, variableFeet));

    QStringList schemes = m_schemes;
    if (m_stanzas > shownStanzas)
        schemes << QStringLiteral("…");
    sentences << (m_rhymes ? QStringLiteral("рифмовка: ") + schemes.join(QLatin1Char(' '))
                           : QStringLiteral("рифм нет"));

    if (m_offCount == 0) {
        sentences << QStringLiteral("вне размера строк нет");
    } else {
        QStringList numbers;
        for (const int n : m_off)
            numbers << QString::number(n);
        if (m_offCount > int(m_off.size()))
            numbers << QStringLiteral("…");
        sentences << QStringLiteral("вне размера %1 %2: %3")
                         .arg(m_offCount)
                         .arg(linesWord(m_offCount), numbers.join(QStringLiteral(", ")));
    }
    return sentences.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString verdictLine(const TextScan &text)
{
    VerdictWriter writer;
    for (const StanzaScan &stanza : text.stanzas)
        writer.add(stanza, stanza.firstLine);
    return writer.line(text.metre, text.feet, text.variableFeet);
}

QString schemeText(const LineVerdict &line)
{
    QString text;
    text.reserve(line.pattern.size() + 2);
    for (const QChar c : line.pattern) {
        if (c == QLatin1Char('/'))
            text += QChar(0x2014);
        else if (c == QLatin1Char('-'))
            text += QChar(0x222A);
        else
            text += QLatin1Char('?');
    }
    text += QLatin1Char(' ');
    text += line.rhyme;
    return text;
}

} // namespace scansion

namespace scansion {

namespace {

// The noun after a number: one, two to four, five and more («стопа», «стопы», «стоп»).
QString counted(int n, const char *one, const char *few, const char *many)
{
    const int lastTwo = n % 100;
    const int last = n % 10;
    const char *word = many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            word = one;
        else if (last >= 2 && last <= 4)
            word = few;
    }
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(word);
}

QString syllableOrdinals(const std::vector<int> &syllables)
{
    QStringList ordinals;
    for (const int s : syllables)
        ordinals << QStringLiteral("%1-м").arg(s + 1);
    if (ordinals.size() <= 1)
        return ordinals.join(QString());
    const QString last = ordinals.takeLast();
    return ordinals.join(QStringLiteral(", ")) + QStringLiteral(" и ") + last;
}

} // namespace

QString feetWords(int feet)
{
    return counted(feet, "стопа", "стопы", "стоп");
}

QString syllablesWords(int syllables)
{
    return counted(syllables, "слог", "слога", "слогов");
}

QString offReason(const LineVerdict &line, Metre metre)
{
    QStringList reasons;
    if (!line.off.empty()) {
        const bool one = line.off.size() == 1;
        const QString where = syllableOrdinals(line.off);
        if (isClassical(metre))
            reasons << (one ? QStringLiteral("ударение на %1 слоге, по размеру безударном")
                            : QStringLiteral("ударения на %1 слогах, по размеру безударных"))
                           .arg(where);
        else
            reasons << (one ? QStringLiteral("ударение на %1 слоге не по размеру")
                            : QStringLiteral("ударения на %1 слогах не по размеру"))
                           .arg(where);
    }
    if (line.expectedFeet > 0 && line.feet != line.expectedFeet)
        reasons << QStringLiteral("%1 вместо %2").arg(feetWords(line.feet)).arg(line.expectedFeet);
    if (reasons.isEmpty() && !line.fits)
        reasons << QStringLiteral("строка вне размера");
    return reasons.join(QStringLiteral("; "));
}

QString lineDescription(const LineVerdict &line, int number, int partner)
{
    QString pattern = schemeText(line);
    pattern.chop(2); // the rhyme letter is told in words
    QStringList parts;
    parts << syllablesWords(line.syllables);
    if (!pattern.isEmpty())
        parts << pattern;
    if (line.feet > 0)
        parts << feetWords(line.feet);
    if (partner > 0)
        parts << QStringLiteral("рифма со строкой %1").arg(partner);
    return QStringLiteral("строка %1: ").arg(number) + parts.join(QStringLiteral(", "));
}

} // namespace scansion
