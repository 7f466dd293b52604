// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Verdict.h"

#include "scansion/Metre.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace scansion {

namespace {

// Parts of another metre and off lines listed by number, at most.
constexpr int shownParts = 6;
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
    // The last two digits go first, since 11 to 14 break the rule of the last digit: 21 takes
    // "строка", 22 "строки", but 12 "строк".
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

// Tries the shapes from the strictest to the loosest, and the first that holds wins: one length, a
// repeated period, an odd last line, a three-quarters majority, free. Counts of zero or less are
// dropped first, so lines without verse neither break a period nor weigh in the majority.
FeetShape feetShape(const std::vector<int> &feet)
{
    std::vector<int> f;
    for (const int n : feet)
        if (n > 0)
            f.push_back(n);
    FeetShape shape;
    const int n = int(f.size());
    if (n == 0)
        return shape;
    const auto [low, high] = std::minmax_element(f.begin(), f.end());
    if (*low == *high) {
        shape.kind = FeetShape::Kind::Fixed;
        shape.pattern = {*low};
        return shape;
    }
    // A period repeated through the stanza (4-3-4-3), a stray line allowed in ten.
    for (int p = 2; p <= std::min(4, n / 2); ++p) {
        // The first p lines serve as the model, and p is at most half of the lines, so the period
        // is seen at least twice.
        const std::vector<int> period(f.begin(), f.begin() + p);
        // Equal lengths are no alternation; such a stanza is left to the majority test below.
        if (std::all_of(period.begin(), period.end(), [&](int x) { return x == period[0]; }))
            continue;
        int mismatches = 0;
        for (int i = p; i < n; ++i)
            mismatches += f[size_t(i)] != period[size_t(i % p)] ? 1 : 0;
        // One stray line needs ten lines: with n = 8 none is allowed, with n = 20 two are.
        if (10 * mismatches <= n) {
            shape.kind = FeetShape::Kind::Alternating;
            shape.pattern = period;
            return shape;
        }
    }
    // A short stanza whose last line alone is shorter or longer (4-4-4-3).
    if (n >= 4 && n <= 6 && std::all_of(f.begin(), f.end() - 1, [&](int x) { return x == f[0]; })) {
        // The whole stanza becomes the pattern. The last line must differ here, as equal lines
        // returned above.
        shape.kind = FeetShape::Kind::Alternating;
        shape.pattern = f;
        return shape;
    }
    // Three lines in four of one length: that length, the others off it.
    std::vector<int> sorted = f;
    // Sorting puts equal lengths side by side, so each run's size is that length's count.
    std::sort(sorted.begin(), sorted.end());
    int common = 0;
    int most = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t end = i;
        while (end < sorted.size() && sorted[end] == sorted[i])
            ++end;
        if (int(end - i) > most) {
            most = int(end - i);
            common = sorted[i];
        }
        i = end;
    }
    // For 5-4-4-4-4, most is 4 and n is 5: 16 >= 15, so the stanza counts as fixed at 4 feet.
    if (4 * most >= 3 * n) {
        shape.kind = FeetShape::Kind::Fixed;
        shape.pattern = {common};
        return shape;
    }
    // Only low and high are set for a free shape; pattern stays empty, so a reader must look at
    // kind before taking pattern.front().
    shape.kind = FeetShape::Kind::Free;
    shape.low = *low;
    shape.high = *high;
    return shape;
}

namespace {

// The one place where a metre and its shape become words; the public overloads come here too. The
// comma form suits a sentence of its own ("ямб, 4-стопный"), the other a list of parts ("ямб
// 4-стопный"). Classical metres are measured in feet, the rest in ictuses.
QString metreWords(Metre metre, const FeetShape &shape, bool comma)
{
    if (metre == Metre::None)
        return QStringLiteral("размер не определён");
    const QString noun = metreNoun(metre);
    const QString unit = isClassical(metre) ? QStringLiteral("стопный") : QStringLiteral("иктный");
    const QString separator = comma ? QStringLiteral(", ") : QStringLiteral(" ");
    switch (shape.kind) {
    case FeetShape::Kind::None: return noun;
    case FeetShape::Kind::Fixed: return noun + separator + QStringLiteral("%1-").arg(shape.pattern.front()) + unit;
    case FeetShape::Kind::Alternating: {
        QStringList numbers;
        for (const int n : shape.pattern)
            numbers << QString::number(n);
        return noun + separator + numbers.join(QLatin1Char('-')) + QLatin1Char('-') + unit;
    }
    case FeetShape::Kind::Free:
        // Dolnik and taktovik are free by nature: only their range is told.
        return noun + (isClassical(metre) ? QStringLiteral(" вольный") : QString()) + separator
               + QStringLiteral("%1–%2-").arg(shape.low).arg(shape.high) + unit;
    }
    return noun;
}

// Lines, 1-based, as a reader counts them: "5", "5–8".
QString lineRange(int first, int last)
{
    return first == last ? QString::number(first + 1) : QStringLiteral("%1–%2").arg(first + 1).arg(last + 1);
}

// Whether the scheme is a form of a few lines repeated with fresh letters (ABAB CDCD).
bool repeats(QStringView scheme, QStringView form)
{
    // Renamed from A and without case, so that only the order of rhymes is compared.
    const QString upper = canonicalScheme(scheme, false);
    if (upper.isEmpty() || upper.size() % form.size() != 0)
        return false;
    int letters = 0;
    for (const QChar c : form)
        letters = std::max(letters, c.unicode() - 'A' + 1);
    // Builds the scheme that the form would give, moving its letters on by as many as it uses:
    // ABAB uses 2, so its second round is CDCD. ABABABAB therefore does not match, because its
    // second round brings no fresh letters.
    QString expected;
    for (qsizetype k = 0; k < upper.size() / form.size(); ++k)
        for (const QChar c : form)
            expected += QLatin1Char(char(c.unicode() + k * letters));
    return upper == expected;
}

// name is the identifier rhymeFormName() returns, words what the user reads from rhymeWords(), and
// form the pattern for repeats(). A form's letters must start at A and leave no gaps, since the
// highest one is taken as the number of letters used.
struct Form
{
    const char *name;
    const char16_t *form;
    const char16_t *words;
};

const Form forms[] = {
    {"octave", u"ABABABCC", u"октава"},
    {"cross", u"ABAB", u"перекрёстная рифмовка"},
    {"couplets", u"AA", u"парная рифмовка"},
    {"enclosing", u"ABBA", u"опоясывающая рифмовка"},
    {"tail", u"AABCCB", u"хвостовая рифмовка"},
};

const Form *formOf(QStringView scheme)
{
    if (canonicalScheme(scheme, true) == u"AbAbCCddEffEgg")
        return nullptr;
    for (const Form &form : forms)
        if (repeats(scheme, form.form))
            return &form;
    return nullptr;
}

} // namespace

QString metreWords(Metre metre, const FeetShape &shape)
{
    return metreWords(metre, shape, true);
}

// For callers that know only a foot count. Variable feet give no range, since none is known here,
// and a count of zero or less leaves the bare noun.
QString metreWords(Metre metre, int feet, bool variableFeet)
{
    FeetShape shape;
    if (variableFeet) {
        // Without this an undetermined metre would get an empty noun before "вольный".
        if (metre == Metre::None)
            return metreWords(metre, shape);
        return metreNoun(metre) + QStringLiteral(" вольный");
    }
    if (feet > 0) {
        shape.kind = FeetShape::Kind::Fixed;
        shape.pattern = {feet};
    }
    return metreWords(metre, shape);
}

QString stanzaMetreWords(const StanzaScan &stanza)
{
    std::vector<int> feet;
    int verse = 0;
    for (const LineVerdict &line : stanza.lines) {
        // The zero keeps a line without syllables out of the shape, as feetShape() drops it.
        feet.push_back(line.syllables > 0 ? line.feet : 0);
        verse += line.syllables > 0 ? 1 : 0;
    }
    // Asked before the metre itself: with one verse line, or two and no metre found, the fault
    // lies in too little text and not in lines that disagree.
    if (verse <= 1 || (stanza.metre == Metre::None && verse <= 2))
        return QStringLiteral("строк слишком мало, чтобы определить размер");
    if (stanza.metre == Metre::None)
        return QStringLiteral("размер не определён: строки не держат одного размера");
    return metreWords(stanza.metre, feetShape(feet), true);
}

const char *rhymeFormName(QStringView scheme)
{
    // Case counts here: the same order of rhymes in other cases is not this stanza, and then
    // formOf() is asked. With no match the result is an empty string, not null.
    if (canonicalScheme(scheme, true) == u"AbAbCCddEffEgg")
        return "onegin";
    const Form *form = formOf(scheme);
    return form ? form->name : "";
}

QString rhymeWords(QStringView scheme)
{
    // An empty scheme passes this test as well and reads as having no rhymes.
    if (std::all_of(scheme.begin(), scheme.end(), [](QChar c) { return c == QLatin1Char('-'); }))
        return QStringLiteral("рифм нет");
    const QString letters = scheme.toString();
    if (canonicalScheme(scheme, true) == u"AbAbCCddEffEgg")
        return QStringLiteral("онегинская строфа ") + letters;
    if (const Form *form = formOf(scheme))
        return QString::fromUtf16(form->words) + QLatin1Char(' ') + letters;
    return QStringLiteral("рифмовка ") + letters;
}

VerdictWriter::VerdictWriter(int caretLine)
    : m_caretLine(caretLine)
{
}

// Gathers a text's verdict one stanza at a time, keeping counts, a few line numbers and merged
// parts, but no stanza. firstLine counts from 0. Stanzas must come in the order of the text,
// because a new one is joined only to the last part and moves that part's end.
void VerdictWriter::add(const StanzaScan &stanza, int firstLine)
{
    ++m_stanzas;
    for (const QChar letter : stanza.rhymeScheme)
        m_rhymes = m_rhymes || letter != QLatin1Char('-');
    const int lastLine = firstLine + int(stanza.lines.size()) - 1;
    if (m_caretLine >= firstLine && m_caretLine <= lastLine + 1 && !m_caretFound) {
        // The caret on the blank line after a stanza still stands by it.
        m_caretScheme = stanza.rhymeScheme;
        m_caretFound = m_caretLine <= lastLine;
    }
    // A single line has no rhyme of its own to compare, so it doesn't spoil a scheme that all the
    // longer stanzas share.
    if (stanza.lines.size() >= 2) {
        if (m_schemeStanzas++ == 0)
            m_scheme = stanza.rhymeScheme;
        else
            m_oneScheme = m_oneScheme && stanza.rhymeScheme == m_scheme;
    }
    std::vector<int> feet;
    int verse = 0;
    int firstVerse = -1;
    int lastVerse = -1;
    for (size_t i = 0; i < stanza.lines.size(); ++i) {
        const LineVerdict &line = stanza.lines[i];
        if (line.syllables > 0) {
            ++verse;
            lastVerse = firstLine + int(i);
            if (firstVerse < 0)
                firstVerse = lastVerse;
        }
        feet.push_back(line.syllables > 0 ? line.feet : 0);
        if (line.fits)
            continue;
        // Every line off the metre is counted, but only the first few numbers are kept, counted
        // from 1 as the user sees them.
        ++m_offCount;
        if (int(m_off.size()) < shownOffLines)
            m_off.push_back(firstLine + int(i) + 1);
    }
    m_verseLines += verse;
    // Too few lines to tell a metre by leave the parts around them whole;
    // stanzas of two lines (headings, epigraphs) count only in a text of
    // nothing longer, a poem in couplets.
    if (verse <= 1 || (stanza.metre == Metre::None && verse <= 2))
        return;
    addPart(verse <= 2 ? m_shortParts : m_parts, stanza, feet, firstVerse, lastVerse, verse);
}

void VerdictWriter::addPart(std::vector<MetrePart> &parts, const StanzaScan &stanza, const std::vector<int> &feet,
                            int firstVerse, int lastVerse, int verse)
{
    // Stanzas without a metre get the empty shape whatever their feet, so that neighbours among
    // them join into one part.
    const FeetShape shape = stanza.metre == Metre::None ? FeetShape{} : feetShape(feet);
    if (!parts.empty()) {
        MetrePart &last = parts.back();
        // Two free shapes of one metre join even if their ranges differ: 3–5 and 4–6 become 3–6.
        // The words are then made anew, as they name the range.
        const bool free = last.shape.kind == FeetShape::Kind::Free && shape.kind == FeetShape::Kind::Free;
        if (last.metre == stanza.metre && (last.shape == shape || free)) {
            if (free) {
                last.shape.low = std::min(last.shape.low, shape.low);
                last.shape.high = std::max(last.shape.high, shape.high);
                last.words = metreWords(last.metre, last.shape, false);
            }
            // The part now reaches over any stanzas between that add() left out, so its range of
            // lines can be wider than the number of lines it counts.
            last.lastLine = lastVerse;
            last.lines += verse;
            return;
        }
    }
    // Bounds the memory for a text that keeps changing its metre. Past the limit a stanza can
    // still join the last part; otherwise it is only counted, and its lines carry no weight in
    // metreSentence().
    constexpr size_t keptParts = 256;
    if (parts.size() >= keptParts) {
        // The list's address tells which counter to raise, so parts must be one of the two members
        // and not a copy.
        ++(&parts == &m_parts ? m_moreParts : m_moreShortParts);
        return;
    }
    parts.push_back({firstVerse, lastVerse, stanza.metre, shape, verse, metreWords(stanza.metre, shape, false)});
}

const std::vector<MetrePart> &VerdictWriter::parts() const
{
    return m_parts.empty() ? m_shortParts : m_parts;
}

QString VerdictWriter::metreSentence() const
{
    const std::vector<MetrePart> &all = parts();
    // Compares addresses, to take the counter that belongs to the list parts() chose; all must
    // stay a reference for this.
    const int more = &all == &m_parts ? m_moreParts : m_moreShortParts;
    if (all.empty()) {
        return m_verseLines <= 2 ? QStringLiteral("Строк слишком мало, чтобы определить размер")
                                : QStringLiteral("Размер не определён: строки не держат одного размера");
    }
    // Lines by the metre's name; free lengths of one metre count as one.
    const auto nameOf = [](const MetrePart &part) {
        // Free parts share one key whatever their range, so iambs of 3–5 and of 4–6 feet in
        // separate places add up. Other parts go by their words, so 4 feet and 5 feet are counted
        // apart.
        return part.shape.kind == FeetShape::Kind::Free ? QString::fromLatin1(metreName(part.metre)) + QStringLiteral(" free")
                                                        : part.words;
    };
    std::map<QString, int> lines;
    int verse = 0;
    for (const MetrePart &part : all) {
        lines[nameOf(part)] += part.lines;
        verse += part.lines;
    }
    const auto most = std::max_element(lines.begin(), lines.end(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    // The dominant metre's own name: free lengths over all its parts.
    const auto whole = [&](const QString &name) {
        // Joins the ranges of all parts under this name, since a single part may show only some of
        // the lengths. Parts that are not free have equal words under one name, so taking the
        // latest changes nothing.
        FeetShape shape;
        Metre metre = Metre::None;
        for (const MetrePart &part : all) {
            if (nameOf(part) != name)
                continue;
            if (metre == Metre::None || shape.kind != FeetShape::Kind::Free) {
                metre = part.metre;
                shape = part.shape;
            } else {
                shape.low = std::min(shape.low, part.shape.low);
                shape.high = std::max(shape.high, part.shape.high);
            }
        }
        return metre == Metre::None ? QStringLiteral("Размер не определён: строки не держат одного размера")
                                    : capitalised(metreWords(metre, shape, true));
    };
    // One name for the whole text needs no line numbers, but only if no part was dropped at the
    // limit.
    if (lines.size() == 1 && more == 0)
        return whole(most->first);
    QStringList sentences;
    // Three quarters of the lines make a metre the text's own: 30 of 40 is enough, as 120 >= 120,
    // but 29 is not. Otherwise each part is listed with its lines.
    const bool dominant = 4 * most->second >= 3 * verse;
    if (dominant)
        sentences << whole(most->first);
    int shown = 0;
    for (const MetrePart &part : all) {
        if (dominant && nameOf(part) == most->first)
            continue;
        // The part after the last one shown becomes "…". shown is then past the limit, which keeps
        // the test after the loop from adding a second "…".
        if (shown++ == shownParts) {
            sentences << QStringLiteral("…");
            break;
        }
        const QString range = lineRange(part.firstLine, part.lastLine);
        // The word for lines stands only before the first range listed, be it the first sentence
        // or the one after the dominant metre: "строки 5–8: …; 13: …".
        const QString prefix = sentences.isEmpty() || (dominant && sentences.size() == 1)
                                   ? (part.firstLine == part.lastLine ? QStringLiteral("строка ") : QStringLiteral("строки "))
                                   : QString();
        sentences << prefix + range + QStringLiteral(": ") + part.words;
    }
    if (more > 0 && shown <= shownParts)
        sentences << QStringLiteral("…");
    return capitalised(sentences.join(QStringLiteral("; ")));
}

QString VerdictWriter::commonScheme() const
{
    return m_schemeStanzas > 0 && m_oneScheme ? m_scheme : QString();
}

QString VerdictWriter::line() const
{
    if (m_stanzas == 0 || m_verseLines == 0)
        return {};
    // The answer is built in three parts: metre, rhyme, lines off the metre. For rhyme, a scheme
    // common to the stanzas is preferred to the one at the caret, which is told only where stanzas
    // differ.
    QStringList sentences;
    sentences << metreSentence();

    if (!m_rhymes) {
        sentences << QStringLiteral("рифм нет");
    } else if (!commonScheme().isEmpty()) {
        sentences << (m_schemeStanzas > 1 ? QStringLiteral("во всех строфах ") : QString()) + rhymeWords(m_scheme);
    } else if (m_caretLine >= 0 && !m_caretScheme.isEmpty()) {
        sentences << QStringLiteral("строфа у курсора: ") + rhymeWords(m_caretScheme);
    } else {
        sentences << QStringLiteral("рифмовка строф разная");
    }

    if (m_offCount == 0) {
        sentences << QStringLiteral("вне размера строк нет");
    } else {
        QStringList numbers;
        for (const int n : m_off)
            numbers << QString::number(n);
        if (m_offCount > int(m_off.size()))
            numbers << QStringLiteral("…");
        // The count fills %1 first; the call with two strings then fills %2 and %3 together.
        sentences << QStringLiteral("вне размера %1 %2: %3")
                         .arg(m_offCount)
                         .arg(linesWord(m_offCount), numbers.join(QStringLiteral(", ")));
    }
    return sentences.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString verdictLine(const TextScan &text, int caretLine)
{
    VerdictWriter writer(caretLine);
    for (const StanzaScan &stanza : text.stanzas)
        writer.add(stanza, stanza.firstLine);
    return writer.line();
}

// Puts the pattern into metrical signs: "-/-/" becomes "∪—∪—", and anything else is shown as "?".
// The result ends with a space and the rhyme, a tail that lineDescription() cuts off by its
// length.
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

// Renames rhymes in order of first appearance, so that schemes can be compared whatever letters
// they began with: "CdCd" gives "AbAb" with keepCase and "ABAB" without. Lines marked '-' keep
// their mark and use up no letter.
QString canonicalScheme(QStringView scheme, bool keepCase)
{
    QString out;
    QString seen;
    for (const QChar c : scheme) {
        if (c == QLatin1Char('-')) {
            out += c;
            continue;
        }
        // Looked up in upper case, so "a" and "A" are one rhyme; the place in seen gives the new
        // letter.
        qsizetype at = seen.indexOf(c.toUpper());
        if (at < 0) {
            at = seen.size();
            seen += c.toUpper();
        }
        const QChar letter = QLatin1Char(char('A' + at % 26));
        // Case is taken from each occurrence, not from the rhyme's first one.
        out += keepCase && c.isLower() ? letter.toLower() : letter;
    }
    return out;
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
    // Numbers ending in 11 to 14 keep the form for many, whatever their last digit: 21 gives "21
    // стопа", 12 gives "12 стоп".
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
    // Indexes count from 0 and are shown from 1: 1, 3 and 5 read "2-м, 4-м и 6-м".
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

// Gathers the reasons a line is off its metre, joined by semicolons; the result is empty for a
// line that fits and shows no deviation. A line can have both misplaced stresses and a wrong
// length.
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
    // An expected count of 0 means there is nothing to compare with. Three feet where four are
    // expected read "3 стопы вместо 4".
    if (line.expectedFeet > 0 && line.feet != line.expectedFeet)
        reasons << QStringLiteral("%1 вместо %2").arg(feetWords(line.feet)).arg(line.expectedFeet);
    // Where neither test explains a line marked as unfit, a general reason is given, so that such
    // a line doesn't come back without one.
    if (reasons.isEmpty() && !line.fits)
        reasons << QStringLiteral("строка вне размера");
    return reasons.join(QStringLiteral("; "));
}

// number and partner are printed as given, so the caller passes them counted from 1; a partner of
// 0 or less means that no rhyme is told.
QString lineDescription(const LineVerdict &line, int number, int partner)
{
    QString pattern = schemeText(line);
    pattern.chop(2); // the rhyme letter is told in words
    QStringList parts;
    parts << syllablesWords(line.syllables);
    // A line without a pattern has nothing left after the cut, and an empty item would leave a
    // stray comma.
    if (!pattern.isEmpty())
        parts << pattern;
    if (line.feet > 0)
        parts << feetWords(line.feet);
    if (partner > 0)
        parts << QStringLiteral("рифма со строкой %1").arg(partner);
    return QStringLiteral("строка %1: ").arg(number) + parts.join(QStringLiteral(", "));
}

} // namespace scansion
