// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/finder/WordChoices.h"

#include "scansion/Scan.h"
#include "scansion/finder/RhymeFinder.h"
#include "scansion/finder/Synonyms.h"
#include "scansion/stress/Words.h"

#include <algorithm>

namespace scansion {

// Turns a place in a verse into ranked word lists: rhymes for a line end, or replacements for a
// word inside a stanza. The rhyme path hands the syllable count still missing to the finder and
// groups what comes back. The synonym path scans the whole stanza once, then rescans it with each
// candidate put in place of the word, so that a fit is judged against the neighbouring lines.
// Nothing is kept between calls; the finder and thesaurus belong to the caller.
int syllablesLeft(QStringView rhymedLine, QStringView lineBeforeCaret)
{
    const int target = splitLine(rhymedLine).syllables;
    const int left = target - splitLine(lineBeforeCaret).syllables;
    // With 9 syllables to match and 6 written, 3 are left. Nothing written yet gives left ==
    // target, which also yields -1, as does a line already long enough.
    return left > 0 && left < target ? left : -1;
}

std::vector<WordChoice> rhymeChoices(const RhymeFinder &finder, QStringView word, int syllablesLeft, int limit)
{
    RhymeQuery query;
    query.word = word.toString();
    query.limit = limit;
    query.syllables = syllablesLeft;
    std::vector<WordChoice> choices;
    for (const FoundRhyme &rhyme : finder.find(query))
        choices.push_back({rhyme.word, rhyme.vowel, rhyme.syllables, rhyme.degree, rhyme.fits, false});
    // Grouped by degree for the list's headings, the order within each kept.
    std::stable_sort(choices.begin(), choices.end(), [](const WordChoice &a, const WordChoice &b) {
        // Only Exact against the rest is compared, so the finder's own ranking survives inside
        // both groups.
        return a.degree == RhymeDegree::Exact && b.degree != RhymeDegree::Exact;
    });
    return choices;
}

namespace {

// The candidate written as the word stands in the line: capitalised like it.
QString likeTheWord(const QString &candidate, QStringView word)
{
    if (candidate.isEmpty() || word.isEmpty() || !word.front().isUpper())
        return candidate;
    return candidate.front().toUpper() + candidate.mid(1);
}

} // namespace

SynonymChoices synonymChoices(const RhymeFinder &finder, Thesaurus &thesaurus, const QStringList &stanza, int line,
                              int start, int length, int limit)
{
    SynonymChoices result;
    if (line < 0 || line >= stanza.size() || start < 0 || length <= 0 || start + length > stanza[line].size())
        return result;
    const QString text = stanza[line];
    result.word = text.mid(start, length);
    // Lookups go by the key splitLine makes; text in which it finds no word falls back to lower
    // case.
    const QString key = splitLine(result.word).words.empty() ? result.word.toLower()
                                                             : splitLine(result.word).words.front().key;

    std::vector<LineScan> scans;
    scans.reserve(size_t(stanza.size()));
    for (const QString &each : stanza)
        scans.push_back(scanLine(each));
    // Pointers are taken only once scans is full, since a growing vector would move its elements.
    std::vector<const LineScan *> lines;
    for (const LineScan &scan : scans)
        lines.push_back(&scan);
    const StanzaScan base = scanStanza(lines, 0);
    const LineVerdict &own = base.lines[size_t(line)];
    result.metreKnown = base.metre != Metre::None && base.metre != Metre::Dolnik && base.metre != Metre::Taktovik;
    result.lineOff = result.metreKnown && (!own.fits || own.expectedFeet != 0);
    // Feet a candidate must give the line: the expected number if the scan names one, else the
    // line's own if it fits, else the stanza's. 0 accepts any length.
    const int feet = own.expectedFeet != 0 ? own.expectedFeet : (own.fits ? own.feet : base.feet);

    const auto keepsMetre = [&](const QString &candidate) {
        if (!result.metreKnown)
            return false;
        const LineScan changed = scanLine(QString(text).replace(start, length, candidate));
        std::vector<const LineScan *> with = lines;
        with[size_t(line)] = &changed;
        // The metre is held at the one found for the original stanza, so a candidate cannot pass
        // by shifting the reading to another metre.
        const StanzaScan read = scanStanzaIn(with, 0, base.metre);
        const LineVerdict &verdict = read.lines[size_t(line)];
        return verdict.fits && verdict.off.empty() && (feet == 0 || verdict.feet == feet);
    };
    const auto add = [&](const QString &word, bool form) {
        const QString written = likeTheWord(word, result.word);
        // Compared as written and ignoring case; the first arrival stays, so a synonym equal to a
        // form already listed is dropped.
        for (const WordChoice &choice : result.words)
            if (choice.word.compare(written, Qt::CaseInsensitive) == 0)
                return;
        WordChoice choice;
        choice.word = written;
        choice.form = form;
        const LineWords words = splitLine(word);
        choice.syllables = words.syllables;
        // A phrase keeps vowel -1, having no single stressed vowel to show.
        if (words.words.size() == 1) {
            const RhymeSubject subject = finder.subject(word);
            choice.vowel = subject.vowel;
        }
        choice.fits = keepsMetre(written);
        result.words.push_back(choice);
    };
    if (result.lineOff)
        for (const RhymeSubject &form : finder.formsOf(key))
            if (int(result.words.size()) < limit)
                add(form.word, true);
    const QStringList synonyms = thesaurus.synonyms(key);
    for (const QString &synonym : synonyms) {
        // On a line off the metre the cap doubles: with limit 60, forms may take 60 places and
        // synonyms can still fill up to 120 before the trimming below.
        if (int(result.words.size()) >= limit + (result.lineOff ? limit : 0))
            break;
        add(thesaurus.inFormOf(synonym, key), false);
    }
    // What keeps the line in its metre first; on a line off it, only forms that mend it.
    if (result.lineOff)
        result.words.erase(std::remove_if(result.words.begin(), result.words.end(),
                                          [](const WordChoice &c) { return c.form && !c.fits; }),
                           result.words.end());
    std::stable_sort(result.words.begin(), result.words.end(),
                     [](const WordChoice &a, const WordChoice &b) { return a.fits && !b.fits; });
    // Cut only after sorting, so the candidates that break the metre are the first to go.
    if (int(result.words.size()) > limit)
        result.words.resize(size_t(limit));
    return result;
}

} // namespace scansion
