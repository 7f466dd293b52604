// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The praise phrases spoken at random, and how the praise file becomes them.
namespace PraiseList {

// The praise file, looked up in the working directory.
inline constexpr const char *fileName = "pohvala.txt";

// A praise file larger than this, or of more phrases, is not loaded: the
// praise store takes one line edit a phrase, and start-up must stay quick
// whatever lies under the file's name.
inline constexpr qint64 maxFileBytes = 1024 * 1024;
inline constexpr int maxPhrases = 10000;

// The phrases used when the praise file cannot be loaded.
QStringList builtInPhrases();

// The phrases of a praise file's bytes, one a line. A file that starts with a
// UTF-16 byte-order mark is UTF-16, one that is valid UTF-8 is UTF-8 (its
// byte-order mark dropped), anything else Windows-1251. The text ends at its
// first NUL character; CR LF, a lone CR and a lone LF each end a line; a break
// after the last line adds no phrase; an empty line is an empty phrase.
QStringList decode(const QByteArray &bytes);

// The bytes of a regular file, or nothing when it cannot be opened, is not a
// regular file (a directory, a pipe, a device), cannot be read or holds more
// than maxFileBytes. Never waits for a writer.
std::optional<QByteArray> readFile(const QString &path);

// The phrases of the praise file at path, or nothing when it cannot be loaded.
std::optional<QStringList> loadFile(const QString &path);

} // namespace PraiseList
