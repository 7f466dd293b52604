// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/ScanReport.h"

#include <QByteArray>
#include <QList>

int main(int argc, char *argv[])
{
    // File names are bytes: a name in another encoding opens as it is.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QByteArray(argv[i]);
    return scansion::runScanner(arguments);
}
