#pragma once

class Pane;
class QClipboard;

// Fills a count pane from its text pane: line i of the count pane gets the
// syllable count of text line i, in the character format that line starts
// with; blank lines stay empty; as many empty lines follow as the text has.
// The text pane's content is left on the clipboard as rich and plain text.
// The count pane ends read-only and enabled; the text pane is not changed.
void countPass(Pane &text, Pane &count, QClipboard &clipboard);
