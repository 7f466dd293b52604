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
