// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// What a line is, from bytes in pieces of any size and from the decoded text,
// and the scanner's report of any bytes.
#include "scansion/ScanReport.h"
#include "scansion/TextLines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Cut
{
    QList<QByteArray> lines;
    scansion::Utf8Lines::Fault fault = scansion::Utf8Lines::Fault::None;
    bool anyCut = false;
};

Cut cut(QByteArrayView bytes, qsizetype piece)
{
    Cut result;
    scansion::Utf8Lines splitter;
    const auto take = [&result](const scansion::Utf8Lines::Line &line) {
        if (line.bytes.size() > scansion::Utf8Lines::maxLineBytes || line.length < line.bytes.size()
            || line.number != result.lines.size())
            std::abort();
        result.anyCut = result.anyCut || line.cut;
        result.lines += line.bytes.toByteArray();
        return true;
    };
    bool going = true;
    for (qsizetype at = 0; going && at < bytes.size(); at += piece)
        going = splitter.add(bytes.sliced(at, std::min(piece, bytes.size() - at)), take);
    if (going)
        splitter.finish(take);
    result.fault = splitter.fault();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 8;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    // Pieces of any size give the lines the whole gives.
    const Cut whole = cut(bytes, bytes.size() > 0 ? bytes.size() : 1);
    const Cut pieces = cut(bytes, piece);
    if (whole.lines != pieces.lines || whole.fault != pieces.fault)
        std::abort();
    // Valid UTF-8 gives the lines its text gives, to the window's rule
    // (QString::fromUtf8 drops a byte-order mark, which the scanner drops itself).
    if (whole.fault == scansion::Utf8Lines::Fault::None && !whole.anyCut && bytes.isValidUtf8()
        && !bytes.startsWith("\xEF\xBB\xBF")) {
        QStringList text;
        scansion::forEachLine(QString::fromUtf8(bytes), [&text](QStringView line) { text += line.toString(); });
        if (text.size() != whole.lines.size())
            std::abort();
        // fromUtf8 drops a U+FEFF that starts a line decoded on its own.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].remove(QChar(0xFEFF)) != QString::fromUtf8(whole.lines[i]).remove(QChar(0xFEFF)))
                std::abort();
        }
    }
    // The report holds no line break of another kind than its own.
    QByteArray report;
    scansion::reportText(bytes.toByteArray(), scansion::ReportFormat::Plain, QString(),
                         [&report](const QByteArray &part) { report += part; });
    if (report.contains('\r') || report.contains("\u2028"))
        std::abort();
    return 0;
}
