// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextFormat>

class Pane;

// A screen reader's view of a pane: Qt's own text interface reports only the
// document's character formats, while the marks of the scheme (the stressed
// vowels, the breaks of the metre) are display formats; so every pane gets an
// interface of its own that reports what is drawn, the layout's formats merged
// over the document's.
namespace PaneAccessible {

// A display format may carry attributes of its own for a screen reader
// ("invalid:grammar;"), reported as they stand beside the drawn ones.
constexpr int attributesProperty = QTextFormat::UserProperty + 0x4c44;

// Installs the interface factory once, before the first pane is made: a
// screen reader may ask for a pane while it is being built.
void install();

// The attributes a screen reader is given at a position of the pane's text,
// and the run [start, end) they hold for, as QAccessibleTextInterface::attributes.
QString attributesAt(const Pane &pane, int offset, int *start, int *end);

} // namespace PaneAccessible
