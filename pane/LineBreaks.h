// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Every way another program or the keyboard writes a line break (CR LF, CR,
// U+2028 line separator, U+2029 paragraph separator, vertical tab, form feed,
// next line) becomes '\n', so that each break starts a line of the pane and
// every line gets its own count. The rule is the engine's (scansion/TextLines.h),
// so the scanner sees the same lines.
QString normalizeLineBreaks(QString text);

// Whether the text holds any break other than '\n'.
bool hasForeignLineBreaks(const QString &text);
