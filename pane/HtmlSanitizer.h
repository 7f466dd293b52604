// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <limits>
#include <vector>

// What pasted rich text may ask of the importer, made harmless before it gets
// there: a clipboard comes from any program, and the importer's cost grows
// with the depth of the nesting.
namespace HtmlSanitizer {

// Elements open deeper than this are dropped with their tags; their text stays,
// a line of its own where the element was a block.
constexpr int maxDepth = 64;

struct Result
{
    // Documents of their own, each read alone giving the lines that follow the
    // previous one's (one document unless split).
    std::vector<QString> parts;
    bool flattened = false; // some nesting was deeper than maxDepth
};

// The same HTML with no element nested deeper than maxDepth, as the importer
// would nest it, and without comments, scripts and links to other documents.
// Where the text between two blocks passes splitAfter characters, and the
// blocks stand in nothing but containers such as <body>, <div> or <b>, a new
// part begins, with the style sheets and those containers opened again.
Result flatten(QStringView html, qsizetype splitAfter = std::numeric_limits<qsizetype>::max());

// The text a reader sees in the HTML, without its markup: blocks and line
// breaks give lines, entities are decoded, runs of white space are one blank.
// Used where the rich text is too large or too slow to import.
QString plainText(QStringView html);

} // namespace HtmlSanitizer
