// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Rhyme.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace scansion {

// One word that rhymes with the word asked for.
struct FoundRhyme
{
    QString word;       // lower case, ё where the word has it
    int vowel = 0;      // index of its stressed vowel
    int syllables = 0;
    RhymeDegree degree = RhymeDegree::None;
    double distance = 0; // within a degree, the nearer first among equally common words
    bool fits = false;   // has the syllables asked for (RhymeQuery::syllables)
};

struct RhymeQuery
{
    QString word;          // as the poet wrote it; an acute accent after a vowel marks its stress
    int vowel = -1;        // the stressed vowel; -1 for the word's own (its accent, ё, the dictionary)
    int limit = 50;
    int syllables = -1;    // the syllables left in the line: words of that length come first
    bool properNames = false;
};

// What the finder takes a word for: its spelling (ё restored), its stress.
struct RhymeSubject
{
    QString word;
    int vowel = -1;
    bool isValid() const { return vowel >= 0 && !word.isEmpty(); }
};

// How rhymes are ordered: a sum over what the table knows of a word and how it
// answers the word asked for. The defaults are what bench_rhymes --learn chose
// on its learning part. A list shows its exact rhymes first whatever their
// rank, so the approximate handicap only decides which near rhymes of common
// words (ночь / но) earn a place in it beside rare exact ones.
struct RhymeRanking
{
    float uses = 2.0f;        // per log(1 + uses in verse)
    float lemmaUses = 0.25f;  // per log(1 + uses in verse of all the forms of its lemma)
    float common = 2.0f;      // a common word of the web (tesseract-ocr-rus's list)
    float headword = 1.5f;    // a headword of mythes-ru
    float rare = 0.0f;        // neither of the two
    float mainPos = 0.5f;     // a noun, verb or adjective
    float reading = -2.0f;    // a reading of the stress table's rules, not the dictionary's own
    float samePos = 0.0f;     // the part of speech of the word asked for
    float support = 2.0f;     // the same sound before the stressed vowel
    float ending = 0.0f;      // the same last two letters (идёт / поёт: a grammatical rhyme)
    float partner = 2.0f;     // poets rhymed it with the word asked for (half of rifma-dev)
    float lengthGap = 0.25f;  // per syllable more or fewer than the word asked for
    float distance = 10.0f;   // per unit of rhymeDistance
    float approximate = 0.75f; // an approximate rhyme's handicap
};

// Rhymes for a word from the table compiled at build time
// (scansion/finder/make_rhyme_table.cpp): festvox-ru's and hunspell-ru's word
// forms, ranked by how common a word is. Immutable once loaded, so lookups
// need no lock.
class RhymeFinder final
{
public:
    // extraCounts: more uses of words in verse, added to the table's (the bench
    // learns them on one part of its data).
    static RhymeFinder fromData(const QByteArray &table, const QHash<QString, int> &extraCounts = {},
                                const RhymeRanking &ranking = {});

    // The table the program ships, loaded on first use (thread-safe), from the
    // file named by LADOMER_RHYME_TABLE if that is set, else from the resources.
    static const RhymeFinder &shared();
    // The same words, ordered by another ranking.
    RhymeFinder withRanking(const RhymeRanking &ranking) const;
    const RhymeRanking &ranking() const { return m_ranking; }
    static QByteArray sharedTable();

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    int size() const { return int(m_entries.size()); }

    RhymeSubject subject(QStringView word, int vowel = -1) const;

    // The best rhymes of either degree by the ranking (of `limit`, or 50 if
    // fewer are asked for, so that a short list starts a longer one), grouped:
    // exact rhymes, then approximate ones, each best first (words that fit the
    // syllables asked for first, then the more common); the first `limit`.
    std::vector<FoundRhyme> find(const RhymeQuery &query) const;

    // Whether the table holds the word (any stress), as a common word or a name.
    bool knows(QStringView word) const;

    // The other forms of the word's lemmas that the table holds (любовь ->
    // любви, любовью...), each spelling once, with its stress.
    std::vector<RhymeSubject> formsOf(QStringView word) const;

private:
    struct Entry
    {
        QString word;
        RhymeKey key;
        float score = 0; // what the ranking gives the word alone
        std::uint32_t lemmas[2] = {0, 0}; // ids in m_lemmaIds; 0 for none
        std::uint8_t vowel = 0;
        std::uint8_t syllables = 0;
        std::uint32_t uses = 0; // in verse
        std::uint32_t lemmaUses = 0; // of all the forms of its first lemma
        std::uint32_t sound = 0; // the same for entries whose keys are alike
        std::uint8_t pos = 0; // 0 unknown, then n, v, adj, adverbs, the others
        bool common = false;
        bool headword = false;
        bool rule = false;
        bool proper = false;
    };

    std::uint32_t lemmaId(QStringView lemma) const;
    // The lemmas of a word the table holds, and of the word itself as a lemma.
    std::vector<std::uint32_t> lemmasOf(QStringView word) const;

    RhymeFinder() = default;
    void rank(const RhymeRanking &ranking);

    RhymeRanking m_ranking;
    std::vector<Entry> m_entries;
    // Entries by stressed sound and syllables after it, most common first.
    QHash<std::uint32_t, std::vector<std::uint32_t>> m_buckets;
    // Entries by the sound every exact rhyme of theirs shares.
    QHash<QString, std::vector<std::uint32_t>> m_exact;
    // Entries in the order of their spelling without ё, for a word's own entries.
    std::vector<std::uint32_t> m_byWord;
    // The entries of a spelling (ё or е alike), in the table's order.
    std::vector<std::uint32_t> entriesOf(QStringView word) const;
    QHash<QString, std::uint32_t> m_lemmaIds; // hunspell-ru's lemmas, spelled without ё
    QHash<QString, QStringList> m_partners;   // the words poets rhymed a spelling with, without ё
    QString m_error;
};

// Whether one word is the other or a form of it (любовь / нелюбовь, ночь / ночи
// by a prefix of negation or a verbal prefix), which never make a rhyme.
bool sameWord(QStringView a, QStringView b);

// The word with an acute accent (U+0301) after its vowel-th vowel: вечер, 0 -> ве́чер.
QString withAccent(QStringView word, int vowel);

// "exact" or "approximate", as the scanner writes them.
const char *degreeName(RhymeDegree degree);

} // namespace scansion
