#pragma once

#include <QTextFormat>

class Pane;

// A screen reader's view of a pane whose marks are display formats (the
// stressed vowels, the breaks of the metre): Qt's own text interface reports
// only the document's character formats, so such a pane gets an interface of
// its own that reports what is drawn, the layout's formats merged over the
// document's.
namespace PaneAccessible {

// A display format may carry attributes of its own for a screen reader
// ("stress:certain;"), reported as they stand beside the drawn ones.
constexpr int attributesProperty = QTextFormat::UserProperty + 0x4c44;

// Installs the interface factory once; from then on the pane reports its
// display formats. Call before a screen reader first asks for the pane.
void reportDisplayFormats(Pane &pane);

// The attributes a screen reader is given at a position of the pane's text,
// and the run [start, end) they hold for, as QAccessibleTextInterface::attributes.
QString attributesAt(const Pane &pane, int offset, int *start, int *end);

} // namespace PaneAccessible
