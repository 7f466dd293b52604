// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace scansion {

// The sound of a line's rhyming part: from its last stressed vowel to its end.
// Consonants are letters (a soft one in upper case, й for the glide), the
// stressed vowel a small Cyrillic letter, unstressed vowels reduced to ə (а, о),
// ɪ (е, и, я, э, ы) and ʊ (у, ю).
struct RhymeKey
{
    QChar support;        // the sound before the stressed vowel, null at a word's start
    QString sound;        // the stressed vowel and all after it
    int afterStress = -1; // syllables after the stressed one; -1 where the line has no stress
    QChar written;        // the stressed vowel's letter

    bool isValid() const { return afterStress >= 0 && !sound.isEmpty(); }
};

// The rhyming part of a word stressed on its vowel-th vowel, followed by the
// unstressed words that lean on it (не так ли). Words are lower case without
// accent marks.
RhymeKey rhymeKey(QStringView word, int vowel, QStringView after = {});

// How far two rhyming parts are from an exact rhyme: 0 for the same sound,
// a fraction for each small difference (softness, a final й, a reduced vowel),
// and more than any tolerance where the stressed vowels or the clausulas differ.
double rhymeDistance(const RhymeKey &a, const RhymeKey &b);

// The inexact rhymes accepted; tuned on the rhyme bench.
double defaultRhymeTolerance();

bool rhymes(const RhymeKey &a, const RhymeKey &b, double tolerance = defaultRhymeTolerance());

// How a reader hears two rhyming parts: the same sound, a near one, or none.
enum class RhymeDegree { None, Approximate, Exact };

struct RhymeMatch
{
    RhymeDegree degree = RhymeDegree::None;
    double distance = 0; // ranks approximate rhymes: the smaller, the nearer
};

// Exact at distance 0; approximate within the tolerance the scheme joins lines
// by, and also for a poet's looser inexact rhymes the scheme does not count
// (ве́тер / ве́чер, го́род / хо́лод), which a list of rhymes offers last.
RhymeMatch compareRhymes(const RhymeKey &a, const RhymeKey &b);

// How far a stanza's lines may stand apart and still rhyme.
constexpr int rhymeReach = 12;

// A stanza's rhyme letters, one a line: lines that rhyme share a letter, upper
// case for feminine and longer clausulas, lower case for masculine; '-' for a
// line that rhymes with no other.
// With severalThreads a long stanza's distances are worked out in parts at once.
QString rhymeScheme(const std::vector<RhymeKey> &keys, double tolerance = defaultRhymeTolerance(),
                    bool severalThreads = false);

} // namespace scansion
