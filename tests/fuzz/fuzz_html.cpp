// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// Rich text as another program may put it on the clipboard: any HTML imports
// to pane text, loading nothing and nesting no deeper than the limit.
#include "pane/FormattedText.h"
#include "pane/HtmlSanitizer.h"

#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The importer's fonts and formats need a GUI application, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const FormattedText pasted = FormattedText::fromHtml(html);
    const QString &text = pasted.text();
    for (const QChar c : text) {
        // Block and frame marks would split lines the pane never shows.
        if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1 || c == QChar::ParagraphSeparator
            || c == QChar::ObjectReplacementCharacter)
            std::abort();
    }
    qsizetype end = 0;
    for (const FormattedText::Run &run : pasted.runs()) {
        if (run.start < end || run.length <= 0 || run.start + run.length > text.size()
            || run.format.properties().isEmpty())
            std::abort();
        end = run.start + run.length;
    }

    // What the importer is given nests within the limit: flattening it again drops nothing.
    const HtmlSanitizer::Result safe = HtmlSanitizer::flatten(html);
    if (safe.parts.size() != 1 || HtmlSanitizer::flatten(safe.parts.front()).flattened)
        std::abort();

    // The rich text this program puts on the clipboard reads back as the same lines.
    if (FormattedText::fromHtml(QString::fromUtf8(pasted.toHtml())).text() != text)
        std::abort();

    HtmlSanitizer::plainText(html);
    return 0;
}
