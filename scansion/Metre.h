// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scansion/Scan.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace scansion {

// How one line reads in one metre: which stress each word takes and which
// syllables break the metre.
struct LineReading
{
    std::vector<ResolvedWord> words;
    QString pattern;         // '/' stressed, '-' not, '?' unknown
    std::vector<int> stress; // stressed syllables
    std::vector<int> off;    // syllables that break the metre
    int lastStress = -1;     // the line's last stressed syllable, -1 without one
    int pyrrhics = 0;        // strong positions left without stress (classical metres)
    int feet = 0;            // feet of a classical metre, stresses of dolnik and taktovik
    int bound = 0;           // stresses that may break a classical metre (not free monosyllables)
    int secondReadings = 0;  // words the metre gave a reading other than their most trusted

    bool fits() const { return off.empty(); }
};

// Classical metres by their strong positions (period and first strong
// syllable), dolnik and taktovik by the gaps between stresses (one or two
// syllables; one to three), None by each word's most trusted stress.
LineReading readLine(const LineWords &words, Metre metre);

// Iamb, trochee, dactyl, amphibrach and anapaest: metres of strong places.
bool isClassical(Metre metre);

// Whether a syllable is a strong place of a classical metre (false for the others).
bool isStrong(Metre metre, int syllable);

// The feet of a classical line whose last stress falls on lastStress.
int classicalFeet(Metre metre, int lastStress);

// The clausula of a line whose last stress falls on lastStress.
Clausula clausulaOf(int syllables, int lastStress);

// The metre that suits a stanza's lines best, or None where nothing fits.
// With severalThreads a long stanza's lines are weighed in parts at once, to
// the same choice.
Metre chooseMetre(const std::vector<const LineWords *> &lines, bool severalThreads = false);

// The feet most lines of a stanza have, and whether the lines differ.
struct FeetCount
{
    int feet = 0;
    bool variable = false;
};
FeetCount commonFeet(const std::vector<std::pair<int, int>> &feetAndWeight);

} // namespace scansion
