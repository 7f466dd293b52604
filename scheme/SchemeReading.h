// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace scansion {
class LiveScheme;
}

// What the window tells of single lines of a live scheme: the lines off the
// metre one after another, a line's reason and rhyme partner, and the caret's
// line and stanza in the information pane.
namespace SchemeReading {

// The nearest line after from (before it, going back) that is off the metre,
// round past the end; -1 for a text without one.
int nextOffLine(const scansion::LiveScheme &scheme, int from, bool forward);

// The nearest line of the same stanza with the same rhyme letter, -1 for none.
int rhymePartner(const scansion::LiveScheme &scheme, int line);

// Why the line is off its metre («ударение на 3-м слоге, по размеру безударном»),
// empty for a line that keeps it.
QString reasonAt(const scansion::LiveScheme &scheme, int line);

// For the caret's line: the line itself, then its stanza («строфа 2 из 5,
// строки 6–9: …»); nothing for a line the scheme has not reached.
QStringList caretLines(const scansion::LiveScheme &scheme, int line);

} // namespace SchemeReading
