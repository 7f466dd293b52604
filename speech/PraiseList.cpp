// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/PraiseList.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PraiseList {

namespace {

bool startsWithUtf16Bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

std::optional<QString> decodedAsUtf8(const QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end is an error, not left pending.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodedText(const QByteArray &bytes)
{
    if (startsWithUtf16Bom(bytes)) {
        QStringDecoder decoder(QStringConverter::Utf16);
        QString text = decoder.decode(bytes);
        const qsizetype nul = text.indexOf(QChar(0));
        return nul < 0 ? text : text.left(nul);
    }

    const qsizetype nul = bytes.indexOf('\0');
    const QByteArrayView text = nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul);
    if (std::optional<QString> utf8 = decodedAsUtf8(text))
        return *utf8;
    QStringDecoder windows1251("windows-1251");
    return windows1251.decode(text);
}

} // namespace

QStringList builtInPhrases()
{
    return {QStringLiteral("молодец !"), QStringLiteral("прекрасно !"),
            QStringLiteral("потрясающе !"), QStringLiteral("удивительно !"),
            QStringLiteral("браво !")};
}

QStringList decode(const QByteArray &bytes)
{
    const QString text = decodedText(bytes);
    QStringList phrases;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The paragraph separator of Unicode files ends a line too: the praise
        // store would otherwise split the phrase there itself.
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QChar::ParagraphSeparator)
            continue;
        phrases.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        phrases.append(text.mid(start));
    return phrases;
}

std::optional<QByteArray> readFile(const QString &path)
{
    // Non-blocking, so that a pipe nobody writes to cannot hold up the start;
    // only a regular file is read at all.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxFileBytes)
        return std::nullopt;

    // What the file gives, not the size it reported: it may grow while read,
    // and some files report none.
    QByteArray bytes;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(chunk, got);
        if (bytes.size() > maxFileBytes)
            return std::nullopt;
    }
    return bytes;
}

std::optional<QStringList> loadFile(const QString &path)
{
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    QStringList phrases = decode(*bytes);
    if (phrases.size() > maxPhrases)
        return std::nullopt;
    return phrases;
}

} // namespace PraiseList
