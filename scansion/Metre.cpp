// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Metre.h"

#include "scansion/Parallel.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <map>
#include <string_view>

namespace scansion {

namespace {

// A word of a line as the metre sees it.
struct WordPlan
{
    enum class Kind {
        Free,    // a monosyllable: stressed or not as the metre needs
        Fixed,   // stressed on one of its options
        Unknown, // a word of several syllables with no stress candidate
    };
    int word = 0;
    int first = 0;
    int syllables = 0;
    Kind kind = Kind::Unknown;
    bool function = false;
    bool weak = false; // may go without stress (Word::weak); with function, goes without
    bool leans = false; // the line's last word, a pronoun that may lean on the stress right before it
    bool pronoun = false; // a personal pronoun of one syllable (я, мы, нам): its stress is light
    // Distinct stressed vowels, most trusted first.
    std::array<StressCandidate, 8> options;
    int optionCount = 0;
    int known = 0; // options from the word's own candidates; the rest are the metre's
};

struct LinePlan
{
    std::vector<WordPlan> words;
    int syllables = 0;
};

// The poet's mark wins over everything, then ё; among the rest the metre chooses.
void collectOptions(const Word &word, WordPlan &plan)
{
    StressSource only = StressSource::None;
    // The ё of трёх-, четырёх- is a compound's secondary stress (трёхцве́тный).
    const bool yoPrefix = (word.key.startsWith(u"трёх") || word.key.startsWith(u"четырёх")) && word.syllables() > 2;
    for (const StressCandidate &c : word.candidates)
        if (c.source == StressSource::Poet || (c.source == StressSource::Yo && only == StressSource::None && !yoPrefix))
            only = c.source;
    for (const StressCandidate &c : word.candidates) {
        if (c.vowel < 0 || c.vowel >= word.syllables())
            continue;
        // Under an editor's ё the metre may still take an older reading (звезда́ми).
        if (only != StressSource::None && c.source != only && !(only == StressSource::Yo && c.older))
            continue;
        bool seen = false;
        for (int i = 0; i < plan.optionCount; ++i)
            seen = seen || plan.options[size_t(i)].vowel == c.vowel;
        if (!seen && plan.optionCount < int(plan.options.size()))
            plan.options[size_t(plan.optionCount++)] = c;
    }
    plan.known = plan.optionCount;
    // A word the dictionary lacks has only a guess: the metre may place its
    // stress elsewhere, nearest the guess first, then nearer the word's end.
    const bool guessed = plan.optionCount > 0 && std::all_of(plan.options.begin(), plan.options.begin() + plan.optionCount,
                                                              [](const StressCandidate &c) { return c.source == StressSource::Rule; });
    if (!guessed || word.syllables() < 2)
        return;
    const int guess = plan.options[0].vowel;
    for (int distance = 1; distance < word.syllables(); ++distance) {
        for (const int vowel : {guess + distance, guess - distance}) {
            bool seen = vowel < 0 || vowel >= word.syllables();
            for (int i = 0; i < plan.optionCount && !seen; ++i)
                seen = plan.options[size_t(i)].vowel == vowel;
            if (!seen && plan.optionCount < int(plan.options.size()))
                plan.options[size_t(plan.optionCount++)] = {vowel, StressSource::Metre};
        }
    }
}

LinePlan planLine(const LineWords &line)
{
    LinePlan plan;
    plan.syllables = line.syllables;
    for (int i = 0; i < int(line.words.size()); ++i) {
        const Word &word = line.words[size_t(i)];
        if (word.syllables() == 0)
            continue;
        WordPlan w;
        w.word = i;
        w.first = word.firstSyllable;
        w.syllables = word.syllables();
        w.function = word.functionWord;
        w.weak = word.weak && word.syllables() > 1;
        if (w.syllables == 1) {
            static constexpr std::u16string_view personal[] = {u"я",  u"ты", u"он", u"мы", u"вы", u"мне",
                                                               u"нам", u"вам", u"им", u"их", u"нас", u"вас",
                                                               u"ей", u"ним", u"них", u"нём"};
            const QStringView view(word.key);
            const std::u16string_view key(view.utf16(), size_t(view.size()));
            w.pronoun = std::find(std::begin(personal), std::end(personal), key) != std::end(personal);
        }
        collectOptions(word, w);
        if (w.syllables == 1)
            w.kind = w.optionCount > 0 && w.options[0].source == StressSource::Poet ? WordPlan::Kind::Fixed
                                                                                    : WordPlan::Kind::Free;
        else
            w.kind = w.optionCount > 0 ? WordPlan::Kind::Fixed : WordPlan::Kind::Unknown;
        if (w.kind == WordPlan::Kind::Free && w.optionCount == 0) {
            w.options[0] = {0, StressSource::Monosyllable};
            w.optionCount = 1;
        }
        plan.words.push_back(w);
    }
    // The line's last word carries the rhyme: a monosyllable there is stressed,
    // unless it leans on the word before it (же, ли, бы).
    // A pronoun or adverb right after the word before it may lean on that
    // word's stress («где вы?», «прошу я», «куда то»), which then carries the rhyme.
    const auto enclitic = [&](auto w) {
        static constexpr std::u16string_view pronouns[] = {
            u"я", u"ты", u"вы", u"мы", u"он", u"мне", u"нам", u"вам", u"им", u"их", u"нас", u"вас", u"ей",
            u"мой", u"твой", u"свой", u"то", u"быть", u"раз", u"там", u"тут", u"где", u"ночь", u"день"};
        const auto before = std::next(w);
        if (w->kind != WordPlan::Kind::Free || before == plan.words.rend()
            || before->first + before->syllables != w->first || line.words[size_t(w->word)].hyphenated)
            return false;
        const QStringView key = line.words[size_t(w->word)].key;
        const std::u16string_view wanted(key.utf16(), size_t(key.size()));
        return std::find(std::begin(pronouns), std::end(pronouns), wanted) != std::end(pronouns);
    };
    // A line of monosyllables alone («как до») cannot break the metre.
    if (std::all_of(plan.words.begin(), plan.words.end(), [](const WordPlan &w) { return w.syllables == 1; }))
        return plan;
    for (auto w = plan.words.rbegin(); w != plan.words.rend(); ++w) {
        // то ends a line stressed (на то, одно и то же), but not as a part (где-то),
        // and so does да, which there is the answer (уходит? Да.), not the conjunction.
        const Word &word = line.words[size_t(w->word)];
        if (w->kind == WordPlan::Kind::Free && w->function && ((word.key != u"то" && word.key != u"да") || word.hyphenated))
            continue;
        w->leans = enclitic(w);
        if (w->kind == WordPlan::Kind::Free)
            w->kind = WordPlan::Kind::Fixed;
        break;
    }
    return plan;
}

int period(Metre metre)
{
    return metre == Metre::Iamb || metre == Metre::Trochee ? 2 : 3;
}

int offset(Metre metre)
{
    switch (metre) {
    case Metre::Iamb: return 1;
    case Metre::Amphibrach: return 1;
    case Metre::Anapaest: return 2;
    default: return 0;
    }
}

// A word's stress as the reading decided it. metreChose says the metre told
// the word's options apart.
void resolve(LineReading &reading, const WordPlan &w, int option, bool metreChose)
{
    ResolvedWord r;
    r.word = w.word;
    if (option >= 0) {
        r.stress = w.options[size_t(option)].vowel;
        r.source = metreChose ? StressSource::Metre : w.options[size_t(option)].source;
    } else {
        r.source = w.kind == WordPlan::Kind::Unknown ? StressSource::None : w.options[0].source;
    }
    reading.words.push_back(r);
}

void finish(LineReading &reading, int syllables)
{
    reading.pattern = QString(syllables, QLatin1Char('-'));
    for (const int s : reading.stress)
        if (s < syllables)
            reading.pattern[s] = QLatin1Char('/');
    std::sort(reading.stress.begin(), reading.stress.end());
    std::sort(reading.off.begin(), reading.off.end());
    reading.lastStress = reading.stress.empty() ? -1 : reading.stress.back();
}

void markUnknown(LineReading &reading, const LinePlan &plan)
{
    for (const WordPlan &w : plan.words)
        if (w.kind == WordPlan::Kind::Unknown)
            for (int s = w.first; s < w.first + w.syllables && s < plan.syllables; ++s)
                reading.pattern[s] = QLatin1Char('?');
}

LineReading readFree(const LinePlan &plan)
{
    LineReading reading;
    for (const WordPlan &w : plan.words) {
        const bool stressed = w.kind == WordPlan::Kind::Fixed || (w.kind == WordPlan::Kind::Free && !w.function);
        if (stressed)
            reading.stress.push_back(w.first + w.options[0].vowel);
        resolve(reading, w, stressed ? 0 : -1, false);
    }
    finish(reading, plan.syllables);
    markUnknown(reading, plan);
    return reading;
}

// choosing: the reading weighs the metre itself, which a licence of one metre
// must not tip (a ternary gap's free stress would favour ternary metres).
LineReading readClassical(const LinePlan &plan, Metre metre, bool choosing = false)
{
    const int p = period(metre);
    const int o = offset(metre);
    const auto strong = [p, o](int s) { return s >= o && (s - o) % p == 0; };
    LineReading reading;
    int lightStress = -1; // a strong place a personal pronoun fills: no stress beside it is carried
    // A strong place a word fills only by a reading other than its most
    // trusted (a guess moved, the rarer of two readings): that stress is the
    // metre's own, and carries none beside it either.
    int chosenStress = -1;
    for (const WordPlan &w : plan.words) {
        if (w.kind == WordPlan::Kind::Unknown) {
            resolve(reading, w, -1, false);
            continue;
        }
        if (w.kind == WordPlan::Kind::Free) {
            const bool stressed = strong(w.first) && !w.function;
            if (stressed)
                reading.stress.push_back(w.first);
            if (stressed && w.pronoun)
                lightStress = w.first;
            resolve(reading, w, stressed ? 0 : -1, false);
            continue;
        }
        if (w.leans && !strong(w.first) && !reading.stress.empty() && reading.stress.back() == w.first - 1) {
            resolve(reading, w, -1, false);
            continue;
        }
        // The reading of a word that sets its stress next to a stressed strong
        // place: the one before it, or the first syllable of the word after it
        // (which the metre then stresses there); -1 for none.
        const auto besideStressed = [&](const WordPlan &gap) {
            const auto next = std::next(&gap);
            const bool nextStressed =
                next != plan.words.data() + plan.words.size() && next->first == gap.first + gap.syllables
                && (next->kind == WordPlan::Kind::Free
                        ? !next->function && !next->pronoun
                        : next->kind == WordPlan::Kind::Fixed && !next->weak
                              && std::any_of(next->options.begin(), next->options.begin() + next->optionCount,
                                             [](const StressCandidate &c) { return c.vowel == 0; }));
            const bool beforeStressed =
                !reading.stress.empty() && reading.stress.back() == gap.first - 1 && lightStress != gap.first - 1
                && chosenStress != gap.first - 1;
            for (int i = 0; i < gap.optionCount; ++i) {
                const int vowel = gap.options[size_t(i)].vowel;
                if ((vowel == 0 && beforeStressed) || (vowel == gap.syllables - 1 && nextStressed))
                    return i;
            }
            return -1;
        };
        int chosen = -1;
        int fitting = 0;
        // A weak word takes its own first reading or none (э́то, not это́).
        const int considered = w.weak ? 1 : w.optionCount;
        for (int i = 0; i < considered; ++i) {
            if (strong(w.first + w.options[size_t(i)].vowel)) {
                ++fitting;
                if (chosen < 0)
                    chosen = i;
            }
        }
        // A stress on the line's first syllable, before the first strong place
        // of a ternary metre (Бу́дет сно́ва, Кли́кнул вда́ль), is the line's free
        // beginning, not a break; one nearer the strong place (терпе́ть но не
        // привык, печа́лей, многоба́шенный храм in anapaest) moves the beat.
        const bool anacrusis = chosen < 0 && p == 3 && w.first + w.options[0].vowel == 0 && w.syllables - 1 <= o;
        const bool deviates = chosen < 0;
        // A word of two syllables filling the gap between two strong places of
        // a ternary metre may keep its stress there beside a stressed strong
        // place (менять ши́ны лы́сые, тоска́ с ка́ждым днём, на ветру́ ли́ст); a
        // stress alone in the gap (Если не во́все глуп), or beside a personal
        // pronoun (мы пи́шем са́ми in amphibrach), moves the beat.
        const int inGap = !choosing && deviates && p == 3 && w.syllables == 2 && !strong(w.first) && !strong(w.first + 1)
                                  && &w != &plan.words.back()
                              ? besideStressed(w)
                              : -1;
        // A weak word off the strong places goes without stress in the metre;
        // the word keeps its own stress, as does a free beginning's.
        if (anacrusis || inGap >= 0 || (deviates && w.weak) || (w.weak && w.function)) {
            resolve(reading, w, std::max(inGap, 0), inGap > 0);
            continue;
        }
        if (deviates)
            chosen = 0;
        // A stress the metre moved a guess to, a place none of the word's own
        // readings has, weighs twice a second reading (лю́ська read люська́).
        reading.secondReadings += chosen <= 0 ? 0 : chosen >= w.known ? 2 : 1;
        const int s = w.first + w.options[size_t(chosen)].vowel;
        reading.stress.push_back(s);
        if (chosen > 0)
            chosenStress = s;
        // A stressed monosyllable on a weak place is free, except at the line's
        // end, where it carries the rhyme.
        const bool counts = w.syllables > 1 || w.options[size_t(chosen)].source != StressSource::Poet;
        reading.bound += counts ? 1 : 0;
        if (deviates && counts)
            reading.off.push_back(s);
        // The metre decides where it told the word's own readings apart.
        bool knownFit = false;
        bool knownOff = false;
        for (int i = 0; i < w.known; ++i)
            (strong(w.first + w.options[size_t(i)].vowel) ? knownFit : knownOff) = true;
        resolve(reading, w, chosen, chosen > 0 || (knownFit && knownOff));
    }
    finish(reading, plan.syllables);
    if (reading.lastStress >= o) {
        reading.feet = (reading.lastStress - o) / p + 1;
        for (int s = o; s <= reading.lastStress; s += p)
            if (reading.pattern[s] == QLatin1Char('-'))
                ++reading.pyrrhics;
    }
    markUnknown(reading, plan);
    return reading;
}

// Dolnik and taktovik: every gap between two stresses (and before the first)
// is one to maxGap unstressed syllables. A dynamic programme over the words
// chooses each word's stress; state: the last stressed syllable.
LineReading readAccentual(const LinePlan &plan, int maxGap)
{
    // Verse lines are short; longer runs are not accentual verse.
    constexpr int longestLine = 64;
    if (plan.syllables > longestLine) {
        LineReading reading = readFree(plan);
        reading.off = reading.stress;
        return reading;
    }
    constexpr int breaks = 1000; // a gap out of range
    constexpr int untrusted = 10; // a less trusted candidate
    constexpr int against = 1;    // a monosyllable against its habit
    constexpr int none = -1;
    constexpr int unknown = -2;   // after a word of unknown stress: any gap will do
    const int states = plan.syllables + 2;
    const auto index = [](int last) { return last + 2; };
    struct Cell
    {
        int cost = std::numeric_limits<int>::max();
        int from = -1;   // state before this word
        int option = -1; // option taken, -1 unstressed
        bool broke = false;
    };
    std::vector<std::vector<Cell>> table(plan.words.size() + 1, std::vector<Cell>(size_t(states)));
    table[0][size_t(index(none))].cost = 0;
    for (size_t k = 0; k < plan.words.size(); ++k) {
        const WordPlan &w = plan.words[k];
        for (int state = 0; state < states; ++state) {
            const Cell &cell = table[k][size_t(state)];
            if (cell.cost == std::numeric_limits<int>::max())
                continue;
            const int last = state - 2;
            const auto step = [&](int option, int extra) {
                int next = state;
                bool broke = false;
                if (option >= 0) {
                    const int s = w.first + w.options[size_t(option)].vowel;
                    const int gap = last == none ? s : s - last - 1;
                    broke = last != unknown && (gap < (last == none ? 0 : 1) || gap > maxGap);
                    next = index(s);
                } else if (w.kind == WordPlan::Kind::Unknown) {
                    next = index(unknown);
                }
                const int cost = cell.cost + extra + (broke ? breaks : 0);
                Cell &target = table[k + 1][size_t(next)];
                if (cost < target.cost)
                    target = {cost, state, option, broke};
            };
            switch (w.kind) {
            case WordPlan::Kind::Unknown:
                step(-1, 0);
                break;
            case WordPlan::Kind::Free:
                step(0, w.function ? against : 0);
                step(-1, w.function ? 0 : against);
                break;
            case WordPlan::Kind::Fixed:
                for (int i = 0; i < w.optionCount; ++i)
                    step(i, i == 0 ? 0 : i < w.known ? untrusted : 2 * untrusted);
                if (w.weak)
                    step(-1, against);
                break;
            }
        }
    }
    int best = 0;
    for (int state = 1; state < states; ++state)
        if (table.back()[size_t(state)].cost < table.back()[size_t(best)].cost)
            best = state;
    std::vector<int> options(plan.words.size(), -1);
    std::vector<bool> broke(plan.words.size(), false);
    for (size_t k = plan.words.size(); k > 0; --k) {
        const Cell &cell = table[k][size_t(best)];
        options[k - 1] = cell.option;
        broke[k - 1] = cell.broke;
        best = cell.from;
    }
    LineReading reading;
    for (size_t k = 0; k < plan.words.size(); ++k) {
        const WordPlan &w = plan.words[k];
        const int option = options[k];
        if (option >= 0) {
            const int s = w.first + w.options[size_t(option)].vowel;
            reading.stress.push_back(s);
            if (broke[k])
                reading.off.push_back(s);
        }
        // A weak word left without stress keeps its own.
        resolve(reading, w, option < 0 && w.weak ? 0 : option, w.kind == WordPlan::Kind::Fixed && option > 0);
    }
    finish(reading, plan.syllables);
    reading.feet = int(reading.stress.size());
    markUnknown(reading, plan);
    return reading;
}

LineReading readPlan(const LinePlan &plan, Metre metre)
{
    if (isClassical(metre))
        return readClassical(plan, metre);
    if (metre == Metre::Dolnik)
        return readAccentual(plan, 2);
    if (metre == Metre::Taktovik)
        return readAccentual(plan, 3);
    return readFree(plan);
}

} // namespace

LineReading readLine(const LineWords &words, Metre metre)
{
    LineReading reading = readPlan(planLine(words), metre);
    // Words without a vowel (в, с, к) stay in the list, without stress.
    if (reading.words.size() < words.words.size()) {
        std::vector<ResolvedWord> all(words.words.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i].word = int(i);
        for (const ResolvedWord &r : reading.words)
            all[size_t(r.word)] = r;
        reading.words = std::move(all);
    }
    return reading;
}

bool isClassical(Metre metre)
{
    return metre == Metre::Iamb || metre == Metre::Trochee || metre == Metre::Dactyl
           || metre == Metre::Amphibrach || metre == Metre::Anapaest;
}

bool isStrong(Metre metre, int syllable)
{
    return isClassical(metre) && syllable >= offset(metre) && (syllable - offset(metre)) % period(metre) == 0;
}

int classicalFeet(Metre metre, int lastStress)
{
    return isClassical(metre) && lastStress >= offset(metre) ? (lastStress - offset(metre)) / period(metre) + 1 : 0;
}

Clausula clausulaOf(int syllables, int lastStress)
{
    if (lastStress < 0 || lastStress >= syllables)
        return Clausula::None;
    switch (syllables - 1 - lastStress) {
    case 0: return Clausula::Masculine;
    case 1: return Clausula::Feminine;
    case 2: return Clausula::Dactylic;
    default: return Clausula::Hyperdactylic;
    }
}

namespace {

// What chooseMetre() weighs, summed line by line, so that a long stanza's lines
// can be weighed in parts (on several threads) and the parts added up: for each
// classical metre (iamb, trochee, dactyl, amphibrach, anapaest) the breaks,
// pyrrhics, fitting lines and bound stresses, or with accentual the lines that
// fit dolnik and taktovik.
struct MetreTally
{
    int lines = 0; // lines with a stress to place
    std::array<int, 5> off{};
    std::array<int, 5> pyrrhics{};
    std::array<int, 5> fitting{};
    std::array<int, 5> bound{};
    std::array<int, 5> secondReadings{};
    std::array<int, 2> accentual{};

    void add(const MetreTally &other);
};

void MetreTally::add(const MetreTally &other)
{
    lines += other.lines;
    for (size_t m = 0; m < off.size(); ++m) {
        off[m] += other.off[m];
        pyrrhics[m] += other.pyrrhics[m];
        fitting[m] += other.fitting[m];
        bound[m] += other.bound[m];
        secondReadings[m] += other.secondReadings[m];
    }
    for (size_t a = 0; a < accentual.size(); ++a)
        accentual[a] += other.accentual[a];
}

constexpr Metre classicalMetres[] = {Metre::Iamb, Metre::Trochee, Metre::Dactyl, Metre::Amphibrach, Metre::Anapaest};
constexpr std::pair<Metre, int> accentualMetres[] = {{Metre::Dolnik, 2}, {Metre::Taktovik, 3}};

MetreTally tallyMetres(const LineWords *const *lines, size_t count, bool accentual)
{
    MetreTally tally;
    for (size_t i = 0; i < count; ++i) {
        const LinePlan plan = planLine(*lines[i]);
        const bool stressable = std::any_of(plan.words.begin(), plan.words.end(), [](const WordPlan &w) {
            return w.kind != WordPlan::Kind::Unknown;
        });
        if (!stressable)
            continue;
        ++tally.lines;
        if (accentual) {
            for (size_t a = 0; a < std::size(accentualMetres); ++a)
                tally.accentual[a] += readAccentual(plan, accentualMetres[a].second).fits() ? 1 : 0;
            continue;
        }
        for (size_t m = 0; m < std::size(classicalMetres); ++m) {
            const LineReading reading = readClassical(plan, classicalMetres[m], true);
            tally.off[m] += int(reading.off.size());
            tally.pyrrhics[m] += reading.pyrrhics;
            tally.fitting[m] += reading.fits() ? 1 : 0;
            tally.bound[m] += reading.bound;
            tally.secondReadings[m] += reading.secondReadings;
        }
    }
    return tally;
}

std::optional<Metre> chooseClassical(const MetreTally &tally)
{
    if (tally.lines == 0)
        return Metre::None;
    const double total = double(tally.lines);
    // A classical metre: fewest breaks, then fewest pyrrhics (a ternary reading
    // of a binary line leaves fewer strong places empty, but breaks more); a
    // broken line counts beside its breaks, so that one line broken in many
    // places does not tip a quatrain into another metre.
    std::array<int, std::size(classicalMetres)> scores{};
    size_t best = 0;
    for (size_t m = 0; m < std::size(classicalMetres); ++m) {
        // A ternary metre rarely leaves a strong place empty: its pyrrhics weigh three times.
        const int pyrrhicWeight = period(classicalMetres[m]) == 3 ? 3 : 1;
        // A metre that needs words read other than their most trusted way (a
        // guessed stress moved, the rarer of two readings) to fit is less
        // likely the verse's: an iamb's pyrrhic (Люблю́ июльскую я вью́гу) is
        // no amphibrach of июльску́ю.
        scores[m] = 2 * tally.off[m] + 4 * (tally.lines - tally.fitting[m]) + pyrrhicWeight * tally.pyrrhics[m]
                    + 2 * tally.secondReadings[m];
        if (scores[m] < scores[best])
            best = m;
    }
    // Most lines keep the metre, or few stresses break it (a short stanza
    // with one misread word); in a fragment of four lines or fewer half the
    // lines will do, so that one broken line of two is marked, not read free.
    constexpr double classicalShare = 0.6;
    constexpr double classicalBreaks = 0.15;
    constexpr int shortFragment = 4;
    const auto kept = [&](size_t m) {
        const double breaks = tally.bound[m] > 0 ? double(tally.off[m]) / tally.bound[m] : 0;
        return tally.fitting[m] >= classicalShare * total || breaks <= classicalBreaks;
    };
    if (kept(best) || (tally.lines <= shortFragment && 2 * tally.fitting[best] >= tally.lines))
        return classicalMetres[best];
    // The fewest breaks may fall to a metre most lines break, where one line
    // shifted by a syllable reads in it throughout (свет Поют экстазы чувств
    // in a trochee beside two lines of iambs): a metre that most lines keep,
    // or few stresses break, is the stanza's before it is read free. Half the
    // lines of a short fragment are no such evidence (a couplet of dactyls
    // would be read as the iamb of one of them).
    const auto fewest = [&](const auto &keeps) {
        std::optional<size_t> keeping;
        for (size_t m = 0; m < std::size(classicalMetres); ++m)
            if (keeps(m) && (!keeping || scores[m] < scores[*keeping]))
                keeping = m;
        return keeping;
    };
    if (const std::optional<size_t> keeping = fewest(kept))
        return classicalMetres[*keeping];
    // Last before free verse, in three lines: at most one broken
    // line in five stresses (a line shifted by a syllable breaks at every
    // stress after it, and is one slip), where the metre leaves at most two
    // strong places a line empty: three lines of iambs with a slip in one and
    // a misread word in another are still iambs, with both lines marked,
    // while three lines of dolnik read as a trochee leave its strong places
    // empty (Девушка пела в церковном хоре); a couplet so broken stays free.
    constexpr double tercetBrokenLines = 0.2;
    constexpr int tercetPyrrhicsPerLine = 2;
    const auto tercetKept = [&](size_t m) {
        return tally.lines == 3 && tally.bound[m] > 0 && tally.pyrrhics[m] <= tercetPyrrhicsPerLine * tally.lines
               && double(tally.lines - tally.fitting[m]) / tally.bound[m] <= tercetBrokenLines + 1e-9;
    };
    if (const std::optional<size_t> keeping = fewest(tercetKept))
        return classicalMetres[*keeping];
    return std::nullopt;
}

Metre chooseAccentual(const MetreTally &tally)
{
    constexpr double accentualShare = 0.75;
    for (size_t a = 0; a < std::size(accentualMetres); ++a)
        if (tally.accentual[a] >= accentualShare * double(tally.lines))
            return accentualMetres[a].first;
    return Metre::None;
}

} // namespace

Metre chooseMetre(const std::vector<const LineWords *> &lines, bool severalThreads)
{
    const auto weigh = [&](bool accentual) {
        if (!severalThreads)
            return tallyMetres(lines.data(), lines.size(), accentual);
        // The sums of parts, added up: the same tally in any order.
        constexpr size_t part = 1024;
        std::vector<MetreTally> tallies((lines.size() + part - 1) / part);
        forEachInParallel(int(tallies.size()), [&](int p) {
            const size_t from = size_t(p) * part;
            tallies[size_t(p)] = tallyMetres(lines.data() + from, std::min(part, lines.size() - from), accentual);
        });
        MetreTally total;
        for (const MetreTally &tally : tallies)
            total.add(tally);
        return total;
    };
    if (const std::optional<Metre> classical = chooseClassical(weigh(false)))
        return *classical;
    return chooseAccentual(weigh(true));
}

FeetCount commonFeet(const std::vector<std::pair<int, int>> &feetAndWeight)
{
    std::map<int, int> weights;
    int total = 0;
    for (const auto &[feet, weight] : feetAndWeight) {
        if (feet <= 0 || weight <= 0)
            continue;
        weights[feet] += weight;
        total += weight;
    }
    FeetCount count;
    int most = 0;
    for (const auto &[feet, weight] : weights) {
        if (weight >= most) { // a tie goes to the longer lines
            most = weight;
            count.feet = feet;
        }
    }
    // A stray line (a foreign word, a misread stress) does not make verse free.
    constexpr double steady = 0.75;
    count.variable = total > 0 && most < steady * total;
    return count;
}

} // namespace scansion
