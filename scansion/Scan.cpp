#include "scansion/Scan.h"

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

// Placeholders until the metre and rhyme engine lands.
LineScan scanLine(QStringView line)
{
    LineScan scan;
    scan.text = line.toString();
    scan.words = analyseLine(line);
    for (const QChar c : line)
        if (c.isLetter())
            scan.blank = false;
    return scan;
}

StanzaScan scanStanza(const std::vector<const LineScan *> &lines, int firstLine)
{
    StanzaScan stanza;
    stanza.firstLine = firstLine;
    int index = firstLine;
    for (const LineScan *line : lines) {
        LineVerdict verdict;
        verdict.line = index++;
        verdict.syllables = line->words.syllables;
        verdict.pattern = QString(verdict.syllables, QLatin1Char('?'));
        stanza.rhymeScheme += verdict.rhyme;
        stanza.lines.push_back(std::move(verdict));
    }
    return stanza;
}

TextScan summarise(std::vector<StanzaScan> stanzas)
{
    TextScan text;
    text.stanzas = std::move(stanzas);
    return text;
}

TextScan scanText(QStringView text)
{
    std::vector<LineScan> lines;
    for (QStringView line : text.split(QLatin1Char('\n')))
        lines.push_back(scanLine(line));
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
