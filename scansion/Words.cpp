/*
 * Gives each stress source a fixed lower-case name, with "none" as the fallback, and routes line
 * analysis through line splitting, so that analyseLine() returns exactly what splitLine() makes of
 * the same text.
 */
#include "scansion/Words.h"

namespace scansion {

const char *sourceName(StressSource source)
{
    switch (source) {
    case StressSource::Poet: return "poet";
    case StressSource::Yo: return "yo";
    case StressSource::Monosyllable: return "monosyllable";
    case StressSource::Dictionary: return "dictionary";
    case StressSource::Rule: return "rule";
    case StressSource::Metre: return "metre";
    case StressSource::None: break;
    }
    return "none";
}

// Placeholder until the word splitter lands: no words.
LineWords splitLine(QStringView)
{
    return {};
}

LineWords analyseLine(QStringView line)
{
    return splitLine(line);
}

} // namespace scansion
