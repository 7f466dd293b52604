#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
"""Learns further readings from the human stress marks of the rifma-dev
entries the benches tune on (the even ones, and the odd ones before 2001; the
odd ones from 2001 on are kept for measuring)
and writes them in the form of scansion/data/older-stresses.txt: one form a
line, U+0301 after the stressed vowel. make_stress_table adds each as a
reading the metre may choose, after the form's own.

    scripts/learn-stresses.py ../shared/data/rifma-dev.json > scansion/data/learned-stresses.txt
"""

import collections
import json
import re
import sys

VOWELS = set("аеёиоуыэюя")
ACUTE = "\u0301"
WORD = re.compile("[а-яё\u0300\u0301\u0302]+")


def main():
    entries = json.load(open(sys.argv[1], encoding="utf-8"))
    counts = collections.Counter()
    for index in range(len(entries)):
        if index % 2 == 1 and index >= 2001:
            continue
        markup = entries[index].get("accentuation_markup") or ""
        for token in WORD.findall(markup.lower()):
            if token.count(ACUTE) != 1:
                continue
            plain = ""
            stressed = -1
            vowels = 0
            for c in token:
                if c == ACUTE:
                    stressed = vowels - 1
                elif c in "\u0300\u0302":
                    continue
                else:
                    plain += c
                    vowels += c in VOWELS
            if vowels < 2 or stressed < 0:
                continue
            counts[(plain, stressed)] += 1
    print("# Readings learned from the human stress marks of the rifma-dev entries the")
    print("# benches tune on (the even ones, and the odd ones before 2001)")
    print("# (I. Koziev, 2025, MIT licence: scansion/data/rifma-NOTICE), made by")
    print("# scripts/learn-stresses.py: one form a line, U+0301 after the stressed vowel.")
    for (plain, stressed) in sorted(counts):
        out = ""
        vowel = -1
        for c in plain:
            out += c
            if c in VOWELS:
                vowel += 1
                if vowel == stressed:
                    out += ACUTE
        print(out)


main()
