// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// Compiles festvox-ru's stress dictionary into the program's stress table
// (scansion/stress/StressTableFormat.h), at build time:
//   make_stress_table DICTIONARY.scm OUTPUT [--espeak] [--mueller DICT.dz] [--older LIST]
//                     [--hunspell AFF DIC [--forms FORMS [--forms-log LOG]]]
// The dictionary's lines read ("абажура" n (3)): a word form, a part of speech
// and the 1-based number of its stressed vowel (0 for an unstressed clitic).
// With --espeak, every word is also read by espeak-ng's Russian rules, and a
// stress they give that the dictionary lacks is kept as a rule variant.
// --mueller reads the Russian side of mueller7accent's dictionary (dictzip),
// whose stressed vowel is written as a capital (прилагАтельное): its readings
// join the table as further variants and new words. --older reads a list of
// older and poetic stresses, one form a line with U+0301 after the vowel; it
// may be given more than once. --hunspell names hunspell-ru's affixes and
// dictionary, whose lemmas of a form give a form of two words the other's
// reading (addLemmaHomographs); --forms names hunspell-ru's forms, a line each
// (unmunch's output), whose forms the table lacks it reads as the nearest
// forms of the same word (addLemmaForms), and --forms-log a file to get each
// form so read, its reading, its guess and the form it was read from.

#include "scansion/stress/EspeakPhonemes.h"
#include "scansion/stress/StressTableFormat.h"

#include <espeak-ng/speak_lib.h>
#include <hunspell.hxx>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Key = std::basic_string<std::uint8_t>;

struct Variant
{
    std::uint8_t stress = 0;
    bool name = false; // from a proper name: less likely in verse than a common word
    std::size_t order = 0;
};

// Decodes UTF-8 and maps each letter to its code; false for a letter outside
// the table's alphabet or broken UTF-8.
bool encode(const std::string &word, Key &key)
{
    key.clear();
    std::size_t i = 0;
    while (i < word.size()) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xe0) == 0xc0 && i + 1 < word.size()) {
            cp = char32_t(c & 0x1f) << 6 | char32_t(static_cast<unsigned char>(word[i + 1]) & 0x3f);
            i += 2;
        } else {
            return false;
        }
        const std::uint8_t code = scansion::table::letterCode(cp);
        if (code == 0)
            return false;
        key.push_back(code);
    }
    return !key.empty() && key.size() <= 255;
}

int vowelCount(const Key &key)
{
    return int(std::count_if(key.begin(), key.end(), scansion::table::isVowelCode));
}

std::string decode(const Key &key)
{
    std::string out;
    for (const std::uint8_t code : key) {
        const char32_t cp = scansion::table::codeLetter(code);
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else {
            out.push_back(char(0xc0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        }
    }
    return out;
}

void put32(std::string &out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

void put64(std::string &out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

struct Section
{
    std::string body; // block offsets, then blocks
    std::uint32_t entries = 0;
    std::uint32_t blocks = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t maxKey = 0;
};

// Sorted keys with their values, front-coded in blocks.
Section writeSection(const std::map<Key, std::vector<std::uint8_t>> &entries)
{
    Section section;
    std::string data;
    std::vector<std::uint32_t> offsets;
    Key previous;
    for (const auto &[key, values] : entries) {
        std::size_t shared = 0;
        if (section.entries % scansion::table::blockEntries == 0) {
            offsets.push_back(std::uint32_t(data.size()));
        } else {
            while (shared < previous.size() && shared < key.size() && previous[shared] == key[shared])
                ++shared;
        }
        data.push_back(char(shared));
        data.push_back(char(key.size() - shared));
        data.append(key.begin() + std::ptrdiff_t(shared), key.end());
        data.push_back(char(values.size()));
        data.append(values.begin(), values.end());
        section.maxKey = std::max(section.maxKey, std::uint32_t(key.size()));
        previous = key;
        ++section.entries;
    }
    for (const std::uint32_t offset : offsets)
        put32(section.body, offset);
    section.body += data;
    section.blocks = std::uint32_t(offsets.size());
    section.dataSize = std::uint32_t(data.size());
    return section;
}

// What the words of one ending tell of their stress.
struct EndingVotes
{
    std::map<int, int> fromEnd; // vowels from the end -> words stressed there
    int words = 0;
    int ruleRight = 0; // words whose stress espeak-ng's rules read right
};

// Where the words of each ending are stressed, as the table's second section
// keeps it (scansion/stress/StressTableFormat.h). rules holds espeak-ng's reading of
// each word (-1 where it has none).
std::map<Key, std::vector<std::uint8_t>> endings(const std::map<Key, std::vector<std::uint8_t>> &words,
                                                 const std::map<Key, int> &rules)
{
    std::map<Key, EndingVotes> votes; // reversed ending -> its words
    for (const auto &[key, stresses] : words) {
        const std::uint8_t first = stresses.front();
        if (first == scansion::table::noStress || (first & scansion::table::ruleFlag) != 0
            || std::find(key.begin(), key.end(), scansion::table::letterCode(U'-')) != key.end())
            continue;
        const int vowels = vowelCount(key);
        if (vowels < 2)
            continue;
        const auto rule = rules.find(key);
        const bool ruleRight = rule != rules.end() && rule->second == first;
        const int fromEnd = vowels - first;
        const Key reversed(key.rbegin(), key.rend());
        // An ending is shorter than its word: a word tells nothing of itself.
        const std::size_t longest = std::min(key.size() - 1, std::size_t(scansion::table::longestEnding));
        for (std::size_t length = scansion::table::shortestEnding; length <= longest; ++length) {
            EndingVotes &ending = votes[reversed.substr(0, length)];
            ++ending.fromEnd[fromEnd];
            ++ending.words;
            ending.ruleRight += ruleRight ? 1 : 0;
        }
    }
    // The guess each ending gives: its majority, or espeak-ng's reading where
    // that was right more often than the majority.
    std::map<Key, std::uint8_t> guesses;
    for (const auto &[ending, counts] : votes) {
        if (counts.words < scansion::table::endingWords)
            continue;
        int best = 0;
        int bestCount = 0;
        for (const auto &[fromEnd, count] : counts.fromEnd) {
            if (count > bestCount) {
                best = fromEnd;
                bestCount = count;
            }
        }
        if (best < 1 || best >= int(scansion::table::noStress))
            continue;
        guesses[ending] = std::uint8_t(best) | (counts.ruleRight > bestCount ? scansion::table::ruleFlag : 0);
    }
    // An ending that says what its one letter shorter ending says adds nothing.
    std::map<Key, std::vector<std::uint8_t>> kept;
    for (const auto &[ending, guess] : guesses) {
        if (ending.size() > std::size_t(scansion::table::shortestEnding)) {
            const auto shorter = guesses.find(ending.substr(0, ending.size() - 1));
            if (shorter != guesses.end() && shorter->second == guess)
                continue;
        }
        kept[ending] = {guess};
    }
    return kept;
}

// The first stress the dictionary itself gives a form, or -1.
int dictionaryStress(const std::map<Key, std::vector<std::uint8_t>> &table, const Key &key)
{
    const auto found = table.find(key);
    if (found == table.end())
        return -1;
    const std::uint8_t first = found->second.front();
    if (first == scansion::table::noStress || (first & scansion::table::ruleFlag) != 0)
        return -1;
    return first;
}

// The table's code of a letter, and a word spelt in those codes.
std::uint8_t code(char32_t c)
{
    return scansion::table::letterCode(c);
}

Key spelt(const char32_t *letters)
{
    Key key;
    for (; *letters; ++letters)
        key.push_back(code(*letters));
    return key;
}

// What a form takes from another form of its word, or the word itself,
// stressed on stress: the letters they share from the start, the other's
// vowels among them, and the form's reading, the same vowel where the stress
// falls among them, else the form's first vowel after them.
struct SharedStart
{
    std::size_t letters = 0;
    int vowels = 0;
    int reading = -1;
};

SharedStart sharedStart(const Key &form, const Key &other, int stress)
{
    SharedStart start;
    while (start.letters < form.size() && start.letters < other.size() && form[start.letters] == other[start.letters])
        ++start.letters;
    start.vowels = vowelCount(other.substr(0, start.letters));
    start.reading = stress < start.vowels ? stress : vowelCount(form.substr(0, start.letters));
    return start;
}

// Whether a form ends with the letters of ending and has more besides.
bool endsWith(const Key &key, const Key &ending)
{
    return key.size() > ending.size() && key.compare(key.size() - ending.size(), ending.size(), ending) == 0;
}

// Every stress the dictionary gives a form, leaving out the variants this
// program adds (flagged with any of skipped).
std::vector<int> dictionaryStresses(const std::map<Key, std::vector<std::uint8_t>> &table, const Key &key,
                                    std::uint8_t skipped)
{
    std::vector<int> all;
    const auto found = table.find(key);
    if (found != table.end())
        for (const std::uint8_t s : found->second)
            if (s != scansion::table::noStress && (s & skipped) == 0)
                all.push_back(s & scansion::table::stressMask);
    return all;
}

// The dictionary's own stresses of a form: neither a rule's nor an older one.
std::vector<int> ownStresses(const std::map<Key, std::vector<std::uint8_t>> &table, const Key &key)
{
    return dictionaryStresses(table, key, std::uint8_t(scansion::table::ruleFlag | scansion::table::olderFlag));
}

// A noun form that reads two ways, as the genitive singular and as the
// nominative plural (гла́за and глаза́, души́ and ду́ши), where the dictionary
// keeps one: the other comes from the plural forms of the same stem that the
// dictionary has, and is added as a rule variant. Returns how many were added.
std::size_t addCaseHomographs(std::map<Key, std::vector<std::uint8_t>> &table)
{
    const auto withEnding = [](const Key &stem, std::initializer_list<std::uint8_t> ending) {
        Key form = stem;
        form.append(ending.begin(), ending.end());
        return form;
    };
    std::vector<std::pair<Key, std::uint8_t>> added;
    for (const auto &[key, stresses] : table) {
        const int vowels = vowelCount(key);
        const int first = dictionaryStress(table, key);
        if (vowels < 2 || first < 0 || int(stresses.size()) >= scansion::table::maxVariants)
            continue;
        const std::uint8_t last = key.back();
        const Key stem = key.substr(0, key.size() - 1);
        const int ending = vowels - 1; // the vowel of the case ending
        int inferred = -1;
        if ((last == code(U'а') || last == code(U'я')) && first < ending) {
            // гла́за: глаза́ми, глаза́х, глаза́м stress the plural on its ending.
            int seen = 0;
            int onEnding = 0;
            for (const Key &form : {withEnding(stem, {last, code(U'м'), code(U'и')}),
                                    withEnding(stem, {last, code(U'х')}), withEnding(stem, {last, code(U'м')})}) {
                const int stress = dictionaryStress(table, form);
                seen += stress >= 0 ? 1 : 0;
                onEnding += stress == ending ? 1 : 0;
            }
            if (seen > 0 && onEnding == seen)
                inferred = ending;
        } else if ((last == code(U'ы') || last == code(U'и')) && first == ending) {
            // души́: ду́шу, ду́шам stress the stem.
            std::map<int, int> votes;
            for (const Key &form : {withEnding(stem, {code(U'у')}), withEnding(stem, {code(U'ю')}),
                                    withEnding(stem, {code(U'а'), code(U'м')}),
                                    withEnding(stem, {code(U'а'), code(U'х')}),
                                    withEnding(stem, {code(U'я'), code(U'м')}),
                                    withEnding(stem, {code(U'я'), code(U'х')})}) {
                const int stress = dictionaryStress(table, form);
                if (stress >= 0 && stress < ending)
                    ++votes[stress];
            }
            int best = 0;
            for (const auto &[vowel, count] : votes) {
                if (count > best) {
                    best = count;
                    inferred = vowel;
                }
            }
        }
        if (inferred >= 0 && std::find_if(stresses.begin(), stresses.end(), [inferred](std::uint8_t s) {
                                 return (s & scansion::table::stressMask) == inferred;
                             }) == stresses.end())
            added.emplace_back(key, std::uint8_t(inferred) | scansion::table::ruleFlag);
    }
    for (const auto &[key, stress] : added)
        table[key].push_back(stress);
    return added.size();
}

// Adds to every form with room for another reading the stresses wanted(key,
// vowels) gives it that it lacks, as rule variants; the table is read whole
// before any is added, so one rule's variants never feed it. Returns how many
// were added.
template <typename Wanted>
std::size_t addRuleVariants(std::map<Key, std::vector<std::uint8_t>> &table, Wanted &&wanted)
{
    std::vector<std::pair<Key, std::uint8_t>> added;
    for (const auto &[key, stresses] : table) {
        if (stresses.empty() || stresses.front() == scansion::table::noStress
            || int(stresses.size()) >= scansion::table::maxVariants)
            continue;
        const int vowels = vowelCount(key);
        for (const int s : wanted(key, vowels)) {
            if (s < 0 || s >= vowels)
                continue;
            const bool known = std::any_of(stresses.begin(), stresses.end(), [s](std::uint8_t v) {
                return v != scansion::table::noStress && (v & scansion::table::stressMask) == s;
            });
            if (!known)
                added.emplace_back(key, std::uint8_t(s) | scansion::table::ruleFlag);
        }
    }
    for (const auto &[key, stress] : added)
        if (int(table[key].size()) < scansion::table::maxVariants)
            table[key].push_back(stress);
    return added.size();
}

// Verb forms whose stress the dictionary gives one way where verse reads
// them another that the forms beside them prove: an imperative plural keeps
// its singular's stress (осуди́ → осуди́те, not only the present's осу́дите),
// and a reflexive past whose masculine stresses the stem (ли́лся) may stress it
// in the neuter and plural too (ли́лось, ли́лись beside лило́сь, лили́сь).
// Added as rule variants. Returns how many were added.
std::size_t addVerbVariants(std::map<Key, std::vector<std::uint8_t>> &table)
{
    const auto stressesOf = [&table](const Key &key) { return dictionaryStresses(table, key, scansion::table::ruleFlag); };
    const Key plural = {code(U'т'), code(U'е')};
    const Key pluralReflexive = {code(U'т'), code(U'е'), code(U'с'), code(U'ь')};
    const Key reflexive = {code(U'с'), code(U'ь')};
    const Key pastNeuter = {code(U'л'), code(U'о'), code(U'с'), code(U'ь')};
    const Key pastPlural = {code(U'л'), code(U'и'), code(U'с'), code(U'ь')};
    return addRuleVariants(table, [&](const Key &key, int) {
        std::vector<int> wanted;
        if (endsWith(key, plural) || endsWith(key, pluralReflexive)) {
            // The singular: осуди for осудите, осудись for осудитесь.
            Key singular = key.substr(0, key.size() - (endsWith(key, plural) ? plural.size() : pluralReflexive.size()));
            if (!endsWith(key, plural))
                singular += reflexive;
            if (singular.size() >= 2 && singular[singular.size() - (endsWith(key, plural) ? 1 : 3)] == code(U'и')) {
                const int last = vowelCount(singular) - 1;
                for (const int s : stressesOf(singular))
                    if (s == last)
                        wanted.push_back(s);
            }
        } else if (endsWith(key, pastNeuter) || endsWith(key, pastPlural)) {
            // The masculine: лился for лилось and лились.
            Key masculine = key.substr(0, key.size() - pastNeuter.size());
            masculine += {code(U'л'), code(U'с'), code(U'я')};
            for (const int s : stressesOf(masculine))
                if (s < vowelCount(masculine) - 1)
                    wanted.push_back(s);
        }
        return wanted;
    });
}

// Forms the dictionary keeps one reading of where another word, or another
// reading of the same, is spelt alike, and the forms beside them show the
// other, added as rule variants:
// - an instrumental in -ом of a paradigm stressed on its endings (тепло́м
//   beside тепло́, теплу́; сыро́м beside сыро́го, сыро́му) where the dictionary
//   reads another word (тёплом, сы́ром);
// - a present's first person in -у whose other persons take the ending
//   (кладу́ beside кладёт, кладёшь) where the dictionary reads a noun (кла́ду);
// - a past participle in -ённый (and its short masculine in -ён), written
//   without its ё, that verse also stresses on the vowel before its suffix
//   (вручённый and вру́ченный, пропылённый and пропы́ленный, отключён and
//   отклю́чен).
// Returns how many were added.
std::size_t addParadigmHomographs(std::map<Key, std::vector<std::uint8_t>> &table, const std::set<Key> &participles)
{
    const auto stressedOn = [&table](const Key &key, int vowel) {
        const std::vector<int> all = ownStresses(table, key);
        return std::find(all.begin(), all.end(), vowel) != all.end();
    };
    const Key instrumental = spelt(U"ом");
    const Key firstPerson = spelt(U"у");
    // A neuter noun's nominative and dative (a masculine's -а, -у, -е may be a
    // feminine's too: корма́, корму́, корме́ beside корм, кормо́м no word).
    const std::vector<std::vector<Key>> nounWitnesses = {{spelt(U"о")}, {spelt(U"у")}};
    const std::vector<std::vector<Key>> adjectiveWitnesses = {{spelt(U"ого")}, {spelt(U"ому")}};
    const std::vector<std::vector<Key>> personWitnesses = {{spelt(U"ет"), spelt(U"ёт")}, {spelt(U"ешь"), spelt(U"ёшь")}};
    const Key suffix = spelt(U"енн");
    const Key shortSuffix = spelt(U"ен");
    const std::vector<Key> adjectiveEndings = {spelt(U"ый"), spelt(U"ая"), spelt(U"ое"), spelt(U"ые"), spelt(U"ого"),
                                               spelt(U"ому"), spelt(U"ым"), spelt(U"ой"), spelt(U"ую"), spelt(U"ых"),
                                               spelt(U"ыми"), spelt(U"ом"), spelt(U"ою")};
    return addRuleVariants(table, [&](const Key &key, int vowels) {
        std::vector<int> wanted;
        if (vowels < 2)
            return wanted;
        // The witnesses of one case or person: one of each group on the ending.
        const auto witnessed = [&](const Key &stem, const std::vector<std::vector<Key>> &groups) {
            for (const std::vector<Key> &group : groups) {
                bool any = false;
                for (const Key &ending : group)
                    any = any || stressedOn(stem + ending, vowels - 1);
                if (!any)
                    return false;
            }
            return true;
        };
        if (endsWith(key, instrumental)) {
            const Key stem = key.substr(0, key.size() - instrumental.size());
            if (witnessed(stem, nounWitnesses) || witnessed(stem, adjectiveWitnesses))
                wanted.push_back(vowels - 1);
        } else if (endsWith(key, firstPerson)) {
            const Key stem = key.substr(0, key.size() - firstPerson.size());
            if (witnessed(stem, personWitnesses))
                wanted.push_back(vowels - 1);
        }
        if (participles.count(key) != 0) {
            std::size_t at = std::string::npos;
            for (const Key &ending : adjectiveEndings)
                if (endsWith(key, suffix + ending))
                    at = key.size() - ending.size() - suffix.size();
            if (at == std::string::npos && endsWith(key, shortSuffix))
                at = key.size() - shortSuffix.size();
            const int own = at == std::string::npos ? -1 : vowelCount(key.substr(0, at + 1)) - 1;
            if (own >= 1 && stressedOn(key, own))
                wanted.push_back(own - 1);
        }
        return wanted;
    });
}

// A form hunspell-ru reads as a form of two words or more whose stresses
// differ, where the table keeps one reading (сто́ишь of стоить, стои́шь of
// стоять; узна́ю of узнать, узнаю́ of узнавать; ли́су of лис, лису́ of лиса):
// each word's own stress gives the form a reading, the same vowel where that
// stress falls within the letters the form shares with the word, else the
// form's first vowel after them. Only where one of these readings is the
// table's own are the others added, as rule variants, and not those of a
// stress the paradigm may move off the word's last vowel: a word of one
// syllable (луч, луча́; глушь, глуши́; пить, пила́), one whose instrumental
// takes the stress (жени́х, женихо́м), a verb in -нуть but for its first
// person (тяну́ть, тяну́, тя́нут), nor an adjective's comparative (до́брый,
// добре́й). lemmasOf(form) gives the words of a form, spelt in UTF-8.
// Returns how many were added.
template <typename Lemmas>
std::size_t addLemmaHomographs(std::map<Key, std::vector<std::uint8_t>> &table, Lemmas &&lemmasOf)
{
    const auto endsWithAny = [](const Key &key, const std::vector<Key> &endings) {
        return std::any_of(endings.begin(), endings.end(), [&key](const Key &ending) { return endsWith(key, ending); });
    };
    const std::vector<Key> reflexive = {spelt(U"ся")};
    const std::vector<Key> nu = {spelt(U"нуть"), spelt(U"нуться")};
    const std::vector<Key> instrumentals = {spelt(U"ом"), spelt(U"ем"), spelt(U"ём")};
    const std::vector<Key> comparative = {spelt(U"ей")};
    const std::vector<Key> adjectives = {spelt(U"ый"), spelt(U"ий"), spelt(U"ой")};
    // Whether form keeps the stress lemma has on the letters they share.
    const auto keepsStemStress = [&](const Key &form, const Key &lemma, int stress) {
        const int lemmaVowels = vowelCount(lemma);
        const int last = lemmaVowels - (endsWithAny(lemma, reflexive) ? 2 : 1);
        if (stress != last)
            return true;
        if (last == 0)
            return false; // a word of one syllable, its -ся aside
        if (endsWithAny(lemma, nu))
            return form.back() == code(U'у');
        if (scansion::table::isVowelCode(lemma.back()))
            return true;
        Key stem = lemma;
        if (stem.back() == code(U'ь') || stem.back() == code(U'й'))
            stem.pop_back();
        for (const Key &ending : instrumentals)
            if (dictionaryStress(table, stem + ending) == vowelCount(stem))
                return false;
        return true;
    };
    const std::uint8_t yo = code(U'ё');
    return addRuleVariants(table, [&](const Key &key, int vowels) {
        std::vector<int> wanted;
        if (vowels < 2 || std::find(key.begin(), key.end(), yo) != key.end())
            return wanted;
        std::vector<std::pair<Key, int>> lemmas; // each word with its stress
        for (const std::string &lemma : lemmasOf(decode(key))) {
            Key lemmaKey;
            if (!encode(lemma, lemmaKey))
                continue; // a name, or a letter outside the table's
            std::vector<int> own = ownStresses(table, lemmaKey);
            if (own.empty() && vowelCount(lemmaKey) == 1 && table.count(lemmaKey) == 0)
                own.push_back(0); // the table leaves out words of one syllable
            if (own.size() != 1)
                continue; // a word the table reads two ways tells nothing
            // Its spelling with е for ё is the same word.
            std::replace(lemmaKey.begin(), lemmaKey.end(), yo, code(U'е'));
            if (std::none_of(lemmas.begin(), lemmas.end(), [&lemmaKey](const auto &l) { return l.first == lemmaKey; }))
                lemmas.emplace_back(lemmaKey, own.front());
        }
        if (lemmas.size() < 2)
            return wanted;
        std::vector<int> readings; // every word's reading of the form
        std::vector<int> trusted;  // those that may be added
        for (const auto &[lemma, stress] : lemmas) {
            const SharedStart start = sharedStart(key, lemma, stress);
            const int within = start.vowels;
            const int reading = start.reading;
            if (within == 0 || reading >= vowels)
                return wanted; // too little shared to tell (брать, берёт)
            if (std::find(readings.begin(), readings.end(), reading) == readings.end())
                readings.push_back(reading);
            if ((stress >= within || keepsStemStress(key, lemma, stress))
                && !(endsWithAny(key, comparative) && endsWithAny(lemma, adjectives)))
                trusted.push_back(reading);
        }
        if (readings.size() >= 2
            && std::find(readings.begin(), readings.end(), dictionaryStress(table, key)) != readings.end())
            wanted = trusted;
        return wanted;
    });
}

// Forms hunspell-ru knows that the table lacks (of two vowels or more,
// without ё), read as the nearest forms of the same word read: of the forms
// of the form's words (hunspell-ru's lemmas) that the table reads one way,
// those that share the most letters with it from the start give it a
// reading, a stress within the shared letters on the same vowel (сыно́чке:
// сыно́чка; вы́терпишь: вы́терпит), one after them on the form's first vowel
// after them (суетне́: суетни́). Where they all give one reading, it joins
// the table as a rule variant, so that it stands where the ending's and
// espeak-ng's guesses stood and the metre may still move it; a form whose
// reading is the guess it gets anyway (guessOf(form, vowels)) is left out.
// forms holds hunspell-ru's forms, a line each; lemmasOf(form) gives the
// words of a form, spelt in UTF-8; log, where given, gets every form read,
// its reading, its guess and the nearest form. Returns how many were added.
template <typename Lemmas, typename Guess>
std::size_t addLemmaForms(std::map<Key, std::vector<std::uint8_t>> &table, std::istream &forms, Lemmas &&lemmasOf,
                          Guess &&guessOf, std::ostream *log)
{
    const std::uint8_t yo = code(U'ё');
    const std::uint8_t e = code(U'е');
    const std::uint8_t hyphen = code(U'-');
    std::set<Key> unknown;
    std::string line;
    Key key;
    while (std::getline(forms, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!encode(line, key) || vowelCount(key) < 2 || std::find(key.begin(), key.end(), yo) != key.end()
            || table.count(key) != 0)
            continue;
        unknown.insert(key);
    }
    // The table's forms of each word that it reads one way, ё as е.
    std::map<Key, std::vector<std::pair<Key, int>>> formsOf;
    for (const auto &entry : table) {
        const Key &known = entry.first;
        const std::vector<int> own = ownStresses(table, known);
        if (own.size() != 1 || std::find(known.begin(), known.end(), hyphen) != known.end())
            continue;
        Key plain = known;
        std::replace(plain.begin(), plain.end(), yo, e);
        for (const std::string &lemma : lemmasOf(decode(known))) {
            Key lemmaKey;
            if (encode(lemma, lemmaKey))
                formsOf[lemmaKey].emplace_back(plain, own.front());
        }
    }
    std::vector<std::pair<Key, std::uint8_t>> added;
    std::map<int, int> votes; // the nearest forms' readings -> how many give each
    for (const Key &form : unknown) {
        const int vowels = vowelCount(form);
        std::size_t nearest = 0;
        Key witness;
        votes.clear();
        for (const std::string &lemma : lemmasOf(decode(form))) {
            Key lemmaKey;
            if (!encode(lemma, lemmaKey))
                continue;
            const auto found = formsOf.find(lemmaKey);
            if (found == formsOf.end())
                continue;
            for (const auto &[other, stress] : found->second) {
                const SharedStart start = sharedStart(form, other, stress);
                const int reading = start.reading;
                if (start.vowels == 0 || reading >= vowels || start.letters < nearest)
                    continue;
                if (start.letters > nearest) {
                    nearest = start.letters;
                    votes.clear();
                    witness = other;
                }
                ++votes[reading];
            }
        }
        // Forms of the word that read it two ways (те́ла, тела́) leave it to the guesses.
        if (votes.size() != 1)
            continue;
        const int reading = votes.begin()->first;
        const int guess = guessOf(form, vowels);
        if (log)
            *log << decode(form) << '\t' << reading << '\t' << guess << '\t' << decode(witness) << '\n';
        if (reading == guess)
            continue;
        added.emplace_back(form, std::uint8_t(reading) | scansion::table::ruleFlag);
    }
    for (const auto &[form, stress] : added)
        table[form] = {stress};
    return added.size();
}

bool isName(const std::string &tag)
{
    return tag == "name" || tag == "surname" || tag == "sname";
}

class Espeak
{
public:
    bool start()
    {
        if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0)
            return false;
        return espeak_SetVoiceByName("ru") == EE_OK;
    }
    // The vowel espeak-ng stresses, or -1 where its reading does not match the
    // word's vowels one for one.
    int stress(const Key &key) const
    {
        const std::string text = decode(key);
        const void *pointer = text.c_str();
        const char *phonemes = espeak_TextToPhonemes(&pointer, espeakCHARS_UTF8, '_' << 8);
        const scansion::espeak::PhonemeStress read = scansion::espeak::readPhonemes(phonemes);
        return read.vowels == vowelCount(key) ? read.stress : -1;
    }
};

// Decodes one UTF-8 character at i (advancing i); 0 for a broken one.
char32_t nextCodePoint(const std::string &text, std::size_t &i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int length = (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
    if (length == 0 || i + std::size_t(length) > text.size()) {
        ++i;
        return 0;
    }
    char32_t cp = char32_t(c & (0x7f >> length));
    for (int k = 1; k < length; ++k)
        cp = cp << 6 | char32_t(static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3f);
    i += std::size_t(length);
    return cp;
}

bool isCyrillicLetter(char32_t c)
{
    return (c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё';
}

char32_t lowerCyrillic(char32_t c)
{
    if (c >= U'А' && c <= U'Я')
        return c + (U'а' - U'А');
    return c == U'Ё' ? U'ё' : c;
}

bool readGzip(const char *path, std::string &text)
{
    gzFile file = gzopen(path, "rb");
    if (!file)
        return false;
    char buffer[1 << 16];
    int read = 0;
    while ((read = gzread(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(read));
    const bool ok = read == 0;
    gzclose(file);
    return ok;
}

// Every word of mueller7accent's text with one capital letter, a vowel, and
// two vowels at least: its form in lower case and the stresses it is given,
// most often seen first.
std::map<Key, std::vector<std::uint8_t>> muellerStresses(const std::string &text)
{
    std::map<Key, std::map<std::uint8_t, int>> seen;
    std::size_t i = 0;
    std::u32string token;
    const auto take = [&] {
        int capitals = 0;
        int stressed = -1;
        int vowels = 0;
        std::string lower;
        Key key;
        for (const char32_t c : token) {
            const char32_t l = lowerCyrillic(c);
            const std::uint8_t code = scansion::table::letterCode(l);
            if (code == 0)
                return;
            if (l != c) {
                ++capitals;
                if (!scansion::table::isVowelCode(code))
                    return;
                stressed = vowels;
            }
            vowels += scansion::table::isVowelCode(code) ? 1 : 0;
            key.push_back(code);
        }
        if (capitals == 1 && vowels >= 2 && key.size() <= 255 && stressed < int(scansion::table::noStress))
            ++seen[key][std::uint8_t(stressed)];
    };
    while (i < text.size()) {
        const char32_t c = nextCodePoint(text, i);
        if (isCyrillicLetter(c)) {
            token.push_back(c);
            continue;
        }
        // A word joined to a hyphen or another letter is a part, not a form.
        if (!token.empty() && c != U'-' && !(c >= U'a' && c <= U'z') && !(c >= U'A' && c <= U'Z'))
            take();
        token.clear();
    }
    if (!token.empty())
        take();
    std::map<Key, std::vector<std::uint8_t>> result;
    for (const auto &[key, counts] : seen) {
        std::vector<std::pair<int, std::uint8_t>> order;
        for (const auto &[stress, count] : counts)
            order.emplace_back(-count, stress);
        std::sort(order.begin(), order.end());
        std::vector<std::uint8_t> &stresses = result[key];
        for (const auto &[count, stress] : order)
            stresses.push_back(stress);
    }
    return result;
}

// A variant after the table's own readings of a word, before espeak-ng's: an
// espeak-ng reading it confirms becomes the dictionary's. Returns whether it
// was added.
bool addVariant(std::vector<std::uint8_t> &stresses, std::uint8_t stress)
{
    using namespace scansion::table;
    for (std::uint8_t &s : stresses) {
        if (s == noStress || (s & stressMask) != (stress & stressMask))
            continue;
        if ((s & ruleFlag) != 0) {
            s = stress;
            return true;
        }
        return false;
    }
    if (int(stresses.size()) >= maxVariants)
        return false;
    const auto firstRule = std::find_if(stresses.begin(), stresses.end(),
                                        [](std::uint8_t s) { return s != noStress && (s & ruleFlag) != 0; });
    stresses.insert(firstRule, stress);
    return true;
}

// The list of older and poetic stresses: a form a line, U+0301 after the
// stressed vowel, '#' starting a comment.
bool readOlder(const char *path, std::vector<std::pair<Key, std::uint8_t>> &forms)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::size_t i = 0;
        Key key;
        int vowels = 0;
        int stressed = -1;
        bool bad = false;
        while (i < line.size()) {
            const char32_t c = nextCodePoint(line, i);
            if (c == U' ' || c == U'\t' || c == U'\r')
                continue;
            if (c == 0x0301 && vowels > 0) {
                stressed = vowels - 1;
                continue;
            }
            const std::uint8_t code = scansion::table::letterCode(lowerCyrillic(c));
            if (code == 0) {
                bad = true;
                break;
            }
            vowels += scansion::table::isVowelCode(code) ? 1 : 0;
            key.push_back(code);
        }
        if (key.empty())
            continue;
        if (bad || stressed < 0) {
            std::cerr << "make_stress_table: " << path << ": a line without its stress: " << line << '\n';
            return false;
        }
        forms.emplace_back(key, std::uint8_t(stressed));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bool withEspeak = false;
    const char *muellerPath = nullptr;
    std::vector<const char *> olderPaths;
    const char *hunspellAff = nullptr;
    const char *hunspellDic = nullptr;
    const char *formsPath = nullptr;
    const char *formsLogPath = nullptr;
    bool usage = argc < 3;
    for (int a = 3; a < argc && !usage; ++a) {
        if (std::strcmp(argv[a], "--espeak") == 0)
            withEspeak = true;
        else if (std::strcmp(argv[a], "--mueller") == 0 && a + 1 < argc)
            muellerPath = argv[++a];
        else if (std::strcmp(argv[a], "--older") == 0 && a + 1 < argc)
            olderPaths.push_back(argv[++a]);
        else if (std::strcmp(argv[a], "--hunspell") == 0 && a + 2 < argc) {
            hunspellAff = argv[++a];
            hunspellDic = argv[++a];
        } else if (std::strcmp(argv[a], "--forms") == 0 && a + 1 < argc)
            formsPath = argv[++a];
        else if (std::strcmp(argv[a], "--forms-log") == 0 && a + 1 < argc)
            formsLogPath = argv[++a];
        else
            usage = true;
    }
    if (usage) {
        std::cerr << "usage: make_stress_table DICTIONARY.scm OUTPUT [--espeak] [--mueller DICT.dz] [--older LIST] [--hunspell AFF DIC]\n"
                     "                         [--forms FORMS [--forms-log LOG]]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "make_stress_table: cannot read " << argv[1]
                  << " (is festvox-ru installed? scripts/install-deps.sh installs it)\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::map<Key, std::vector<Variant>> words;
    std::set<Key> participles; // forms festvox-ru tags as participles (adv-j)
    std::size_t order = 0;
    std::size_t skipped = 0;
    // Entries are found by their opening ("; a few lines hold two.
    for (std::size_t at = text.find("(\""); at != std::string::npos; at = text.find("(\"", at + 2)) {
        const std::size_t wordEnd = text.find('"', at + 2);
        if (wordEnd == std::string::npos)
            break;
        const std::size_t open = text.find('(', wordEnd);
        const std::size_t close = open == std::string::npos ? open : text.find(')', open);
        const std::size_t lineEnd = text.find('\n', at);
        if (close == std::string::npos || (lineEnd != std::string::npos && close > lineEnd)) {
            ++skipped;
            continue;
        }
        Key key;
        if (!encode(text.substr(at + 2, wordEnd - at - 2), key)) {
            ++skipped;
            continue;
        }
        std::istringstream tagStream(text.substr(wordEnd + 1, open - wordEnd - 1));
        std::string tag;
        tagStream >> tag;
        if (tag == "adv-j")
            participles.insert(key);
        std::istringstream numbers(text.substr(open + 1, close - open - 1));
        const int vowels = vowelCount(key);
        int number = 0;
        while (numbers >> number) {
            if (number < 0 || number > vowels) {
                ++skipped;
                continue;
            }
            Variant variant;
            variant.stress = number == 0 ? scansion::table::noStress : std::uint8_t(number - 1);
            variant.name = isName(tag);
            variant.order = order++;
            words[key].push_back(variant);
        }
    }
    if (words.size() < 1000) {
        std::cerr << "make_stress_table: " << argv[1] << " holds only " << words.size()
                  << " words; not the festvox-ru dictionary?\n";
        return 1;
    }

    Espeak espeak;
    if (withEspeak && !espeak.start()) {
        std::cerr << "make_stress_table: espeak-ng cannot start its Russian voice "
                     "(is espeak-ng-data installed?)\n";
        return 1;
    }

    std::map<Key, std::vector<std::uint8_t>> table;
    std::map<Key, int> rules; // espeak-ng's reading of each word it read
    std::size_t ruleVariants = 0;
    for (auto &[key, variants] : words) {
        std::stable_sort(variants.begin(), variants.end(), [](const Variant &a, const Variant &b) {
            return a.name != b.name ? !a.name : a.order < b.order;
        });
        std::vector<std::uint8_t> stresses;
        for (const Variant &variant : variants) {
            if (std::find(stresses.begin(), stresses.end(), variant.stress) == stresses.end()
                && int(stresses.size()) < scansion::table::maxVariants)
                stresses.push_back(variant.stress);
        }
        if (withEspeak && vowelCount(key) >= 2
            && std::find(key.begin(), key.end(), scansion::table::letterCode(U'ё')) == key.end()) {
            const int rule = espeak.stress(key);
            rules[key] = rule;
            if (rule >= 0 && int(stresses.size()) < scansion::table::maxVariants
                && std::find(stresses.begin(), stresses.end(), std::uint8_t(rule)) == stresses.end()) {
                stresses.push_back(std::uint8_t(rule) | scansion::table::ruleFlag);
                ++ruleVariants;
            }
        }
        table[key] = std::move(stresses);
    }
    std::size_t muellerVariants = 0;
    std::size_t muellerWords = 0;
    if (muellerPath) {
        std::string mueller;
        if (!readGzip(muellerPath, mueller)) {
            std::cerr << "make_stress_table: cannot read " << muellerPath
                      << " (is mueller7accent-dict installed? scripts/install-deps.sh installs it)\n";
            return 1;
        }
        for (const auto &[key, stresses] : muellerStresses(mueller)) {
            const auto found = table.find(key);
            if (found == table.end()) {
                std::vector<std::uint8_t> &added = table[key];
                for (const std::uint8_t stress : stresses)
                    if (int(added.size()) < scansion::table::maxVariants)
                        added.push_back(stress);
                ++muellerWords;
                continue;
            }
            if (found->second.front() == scansion::table::noStress)
                continue; // a clitic stays one
            for (const std::uint8_t stress : stresses)
                muellerVariants += addVariant(found->second, stress) ? 1 : 0;
        }
        if (muellerWords < 1000) {
            std::cerr << "make_stress_table: " << muellerPath << " gave only " << muellerWords
                      << " new words; not mueller7accent's dictionary?\n";
            return 1;
        }
    }
    const std::map<Key, std::vector<std::uint8_t>> endingTable = endings(table, rules);
    const std::size_t homographs = addCaseHomographs(table);
    const std::size_t verbVariants = addVerbVariants(table);
    const std::size_t paradigmVariants = addParadigmHomographs(table, participles);
    std::size_t lemmaVariants = 0;
    std::size_t lemmaForms = 0;
    std::unique_ptr<Hunspell> hunspell;
    const auto lemmasOf = [&hunspell](const std::string &form) { return hunspell->stem(form); };
    if (hunspellAff) {
        std::ifstream aff(hunspellAff);
        std::ifstream dic(hunspellDic);
        if (!aff || !dic) {
            std::cerr << "make_stress_table: cannot read " << (aff ? hunspellDic : hunspellAff)
                      << " (is hunspell-ru installed? scripts/install-deps.sh installs it)\n";
            return 1;
        }
        hunspell = std::make_unique<Hunspell>(hunspellAff, hunspellDic);
        lemmaVariants = addLemmaHomographs(table, lemmasOf);
    }
    std::size_t olderVariants = 0;
    for (const char *olderPath : olderPaths) {
        std::vector<std::pair<Key, std::uint8_t>> forms;
        if (!readOlder(olderPath, forms)) {
            std::cerr << "make_stress_table: cannot read " << olderPath << '\n';
            return 1;
        }
        for (const auto &[key, stress] : forms) {
            std::vector<std::uint8_t> &stresses = table[key];
            const std::uint8_t older = stress | scansion::table::olderFlag;
            const auto same = std::find_if(stresses.begin(), stresses.end(), [stress = stress](std::uint8_t s) {
                return s != scansion::table::noStress && (s & scansion::table::stressMask) == stress;
            });
            if (same != stresses.end()) {
                if ((*same & scansion::table::ruleFlag) != 0)
                    *same = older; // espeak-ng was right after all
                continue;
            }
            if (int(stresses.size()) >= scansion::table::maxVariants)
                stresses.pop_back();
            stresses.push_back(older);
            ++olderVariants;
        }
    }
    // hunspell-ru's forms the table still lacks, after every list of its own.
    if (formsPath && hunspell) {
        std::ifstream forms(formsPath, std::ios::binary);
        if (!forms) {
            std::cerr << "make_stress_table: cannot read " << formsPath << '\n';
            return 1;
        }
        std::ofstream formsLog;
        if (formsLogPath)
            formsLog.open(formsLogPath, std::ios::binary | std::ios::trunc);
        // The guess a word the table lacks gets first at run time
        // (placeStress in Words.cpp): its ending's, or espeak-ng's where
        // the ending says espeak-ng reads its words better.
        const auto guessOf = [&](const Key &form, int vowels) {
            int ending = -1;
            bool ruleBetter = false;
            const int longest = std::min(int(form.size()) - 1, scansion::table::longestEnding);
            for (int length = longest; length >= scansion::table::shortestEnding; --length) {
                const auto found = endingTable.find(Key(form.rbegin(), form.rbegin() + length));
                if (found == endingTable.end())
                    continue;
                const int fromEnd = found->second.front() & scansion::table::stressMask;
                if (fromEnd > vowels)
                    continue;
                ending = vowels - fromEnd;
                ruleBetter = (found->second.front() & scansion::table::ruleFlag) != 0;
                break;
            }
            const int rule = withEspeak && form.size() <= 40 ? espeak.stress(form) : -1;
            return ruleBetter && rule >= 0 ? rule : ending >= 0 ? ending : rule;
        };
        lemmaForms = addLemmaForms(table, forms, lemmasOf, guessOf, formsLogPath ? &formsLog : nullptr);
    }
    const Section sections[scansion::table::sectionCount] = {writeSection(table), writeSection(endingTable)};

    std::string body;
    std::string header(scansion::table::magic, sizeof scansion::table::magic);
    for (const Section &section : sections)
        body += section.body;
    put64(header, scansion::table::checksum(reinterpret_cast<const unsigned char *>(body.data()), body.size()));
    for (const Section &section : sections) {
        put32(header, section.entries);
        put32(header, section.blocks);
        put32(header, section.dataSize);
        put32(header, section.maxKey);
    }
    const std::string out = header + body;

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    file.close();
    if (!file) {
        std::cerr << "make_stress_table: cannot write " << argv[2] << '\n';
        return 1;
    }
    std::cout << "stress table: " << sections[0].entries << " words, " << ruleVariants
              << " rule variants, " << muellerWords << " words and " << muellerVariants
              << " variants from mueller7accent, " << olderVariants << " older stresses, " << homographs << " case homographs, " << verbVariants << " verb variants, " << paradigmVariants << " paradigm variants, " << lemmaVariants << " lemma homographs, " << lemmaForms << " forms of hunspell-ru's words, " << sections[1].entries << " endings, " << skipped
              << " entries skipped, " << out.size() << " bytes\n";
    return 0;
}
