#include "scansion/Scan.h"

#include "scansion/Metre.h"
#include "scansion/Rhyme.h"

#include <QList>

namespace scansion {

const char *metreName(Metre metre)
{
    switch (metre) {
    case Metre::Iamb: return "iamb";
    case Metre::Trochee: return "trochee";
    case Metre::Dactyl: return "dactyl";
    case Metre::Amphibrach: return "amphibrach";
    case Metre::Anapaest: return "anapaest";
    case Metre::Dolnik: return "dolnik";
    case Metre::Taktovik: return "taktovik";
    case Metre::None: break;
    }
    return "none";
}

const char *clausulaName(Clausula clausula)
{
    switch (clausula) {
    case Clausula::Masculine: return "m";
    case Clausula::Feminine: return "f";
    case Clausula::Dactylic: return "d";
    case Clausula::Hyperdactylic: return "h";
    case Clausula::None: break;
    }
    return "";
}

LineScan scanLine(QStringView line)
{
    LineScan scan;
    scan.text = line.toString();
    scan.words = analyseLine(line);
    for (const QChar c : line) {
        if (c.isLetter()) {
            scan.blank = false;
            break;
        }
    }
    return scan;
}

namespace {

RhymeKey rhymeOf(const LineWords &words, const std::vector<ResolvedWord> &resolved, int lastStress)
{
    for (const ResolvedWord &r : resolved) {
        const Word &word = words.words[size_t(r.word)];
        if (r.stress < 0 || word.firstSyllable + r.stress != lastStress)
            continue;
        QString after;
        for (size_t i = size_t(r.word) + 1; i < words.words.size(); ++i)
            after += words.words[i].key;
        return rhymeKey(word.key, r.stress, after);
    }
    return {};
}

} // namespace

RhymeKey lineRhyme(const LineScan &line, const LineVerdict &verdict)
{
    return rhymeOf(line.words, verdict.words, verdict.stress.empty() ? -1 : verdict.stress.back());
}

StanzaScan scanStanza(const std::vector<const LineScan *> &lines, int firstLine)
{
    StanzaScan stanza;
    stanza.firstLine = firstLine;
    std::vector<const LineWords *> words;
    words.reserve(lines.size());
    for (const LineScan *line : lines)
        words.push_back(&line->words);
    stanza.metre = chooseMetre(words);

    std::vector<RhymeKey> keys;
    keys.reserve(lines.size());
    std::vector<std::pair<int, int>> feet;
    int index = firstLine;
    for (const LineScan *line : lines) {
        LineReading reading = readLine(line->words, stanza.metre);
        LineVerdict verdict;
        verdict.line = index++;
        verdict.syllables = line->words.syllables;
        verdict.pattern = std::move(reading.pattern);
        verdict.stress = std::move(reading.stress);
        if (stanza.metre != Metre::None) {
            verdict.off = std::move(reading.off);
            verdict.fits = verdict.off.empty();
            verdict.feet = reading.feet;
            feet.emplace_back(verdict.feet, 1);
        }
        verdict.clausula = clausulaOf(verdict.syllables, reading.lastStress);
        keys.push_back(rhymeOf(line->words, reading.words, reading.lastStress));
        verdict.words = std::move(reading.words);
        stanza.lines.push_back(std::move(verdict));
    }
    if (stanza.metre != Metre::None) {
        const FeetCount count = commonFeet(feet);
        stanza.feet = count.feet;
        stanza.variableFeet = count.variable;
    }
    stanza.rhymeScheme = rhymeScheme(keys);
    for (size_t i = 0; i < stanza.lines.size(); ++i)
        stanza.lines[i].rhyme = stanza.rhymeScheme[qsizetype(i)];
    return stanza;
}

void TextVerdict::add(const StanzaScan &stanza)
{
    int lines = 0;
    for (const LineVerdict &line : stanza.lines)
        lines += line.syllables > 0 ? 1 : 0;
    m_lines += lines;
    if (stanza.metre == Metre::None || lines == 0)
        return;
    Tally &tally = m_tallies[stanza.metre];
    tally.lines += lines;
    tally.variableLines += stanza.variableFeet ? lines : 0;
    tally.linesByFeet[stanza.feet] += lines;
}

Metre TextVerdict::metre() const
{
    Metre best = Metre::None;
    int most = 0;
    for (const auto &[metre, tally] : m_tallies) {
        if (tally.lines > most) {
            most = tally.lines;
            best = metre;
        }
    }
    // A text is in a metre when most of its verse is.
    return 2 * most >= m_lines ? best : Metre::None;
}

int TextVerdict::feet() const
{
    const auto found = m_tallies.find(metre());
    if (found == m_tallies.end())
        return 0;
    std::vector<std::pair<int, int>> weights(found->second.linesByFeet.begin(), found->second.linesByFeet.end());
    return commonFeet(weights).feet;
}

bool TextVerdict::variableFeet() const
{
    const auto found = m_tallies.find(metre());
    if (found == m_tallies.end())
        return false;
    const Tally &tally = found->second;
    std::vector<std::pair<int, int>> weights(tally.linesByFeet.begin(), tally.linesByFeet.end());
    return commonFeet(weights).variable || 4 * tally.variableLines >= tally.lines;
}

TextScan summarise(std::vector<StanzaScan> stanzas)
{
    TextVerdict verdict;
    for (const StanzaScan &stanza : stanzas)
        verdict.add(stanza);
    TextScan text;
    text.metre = verdict.metre();
    text.feet = verdict.feet();
    text.variableFeet = verdict.variableFeet();
    text.stanzas = std::move(stanzas);
    return text;
}

TextScan scanText(QStringView text)
{
    std::vector<LineScan> lines;
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.push_back(scanLine(line));
    }
    if (!lines.empty() && lines.back().text.isEmpty())
        lines.pop_back();
    std::vector<StanzaScan> stanzas;
    std::vector<const LineScan *> current;
    int first = 0;
    for (int i = 0; i <= int(lines.size()); ++i) {
        if (i == int(lines.size()) || lines[size_t(i)].blank) {
            if (!current.empty())
                stanzas.push_back(scanStanza(current, first));
            current.clear();
            first = i + 1;
        } else {
            current.push_back(&lines[size_t(i)]);
        }
    }
    return summarise(std::move(stanzas));
}

} // namespace scansion
