// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/ScanReport.h"
#include "scansion/cli/RhymesCommand.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

int main(int argc, char *argv[])
{
    // File names are bytes: a name in another encoding opens as it is.
    QList<QByteArray> arguments;
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        arguments += QByteArray(argv[i]);
        words += QFile::decodeName(argv[i]);
    }
    if (scansion::asksForRhymes(words))
        return scansion::runRhymes(words);
    return scansion::runScanner(arguments);
}
