#pragma once

#include <QByteArray>
#include <QStringList>

// The praise phrases spoken at random.
namespace PraiseList {

// The phrases used when the praise file cannot be loaded.
QStringList builtInPhrases();

// The phrases of a praise file's bytes, one a line.
QStringList decode(const QByteArray &bytes);

} // namespace PraiseList
