#pragma once

#include <QString>
#include <QStringView>

// What pasted rich text may ask of the importer, made harmless before it gets
// there: a clipboard comes from any program, and the importer's cost grows
// with the depth of the nesting.
namespace HtmlSanitizer {

// Elements open deeper than this are dropped with their tags; their text stays,
// a line of its own where the element was a block.
constexpr int maxDepth = 64;

struct Result
{
    QString html;
    bool flattened = false; // some nesting was deeper than maxDepth
};

// The same HTML with no element nested deeper than maxDepth, as the importer
// would nest it, and without comments, scripts and links to other documents.
Result flatten(QStringView html);

// The text a reader sees in the HTML, without its markup: blocks and line
// breaks give lines, entities are decoded, runs of white space are one blank.
// Used where the rich text is too large or too slow to import.
QString plainText(QStringView html);

} // namespace HtmlSanitizer
