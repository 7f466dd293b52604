// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/ScanReport.h"
#include "scansion/cli/RhymesCommand.h"

#include <QFile>
#include <QStringList>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QFile::decodeName(argv[i]);
    if (scansion::asksForRhymes(arguments))
        return scansion::runRhymes(arguments);
    return scansion::runScanner(arguments);
}
