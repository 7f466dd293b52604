// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Pane;
class QTextDocument;

// Keeps a filled count pane beside its text as the text is edited: text blocks
// [first, first + added) took the place of removed blocks, and the counts of
// those removed lines give way to the counts of the new ones, so the counts
// below move with their lines. An edit that reaches the end of the text writes
// its new lines over the empty lines that follow the counts instead of pushing
// them down, so that padding the text never makes the count pane grow.
void updateCounts(const QTextDocument &text, Pane &count, int first, int removed, int added,
                  bool atEnd);
