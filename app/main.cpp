// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtTranslations.h"
#include "app/Unit1.h"
#include "pane/BackgroundWork.h"

#include <QApplication>
#include <QIcon>

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <cstdlib>
#include <thread>

int main(int argc, char *argv[])
{
    // A speech service that goes away must not take the program with it: writing
    // to its closed socket would otherwise end the process.
    std::signal(SIGPIPE, SIG_IGN);

    // fontconfig reads its configuration and font caches on first use, which
    // takes about as long as the connection to the display: done meanwhile,
    // the window's fonts are found at once.
    std::thread fontSetup([] { FcInit(); });

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ладомер"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ladomer"));
    loadQtTranslations(application);

    // The picture the theme installs, built into the program. It is set before
    // the window is mapped, so that the window manager is given every size at
    // once, never a window without its icon.
    QIcon icon;
    for (const char *size : {"16x16", "32x32", "48x48", "64x64"})
        icon.addFile(QStringLiteral(":/icons/%1/apps/ladomer.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);

    fontSetup.join();
    // The window first: on the screen before its controls are made.
    TForm1 Form1(nullptr, true);
    const int status = QApplication::exec();
    // Work nobody waits for any more holds nothing of the user's; the program
    // ends without waiting for it.
    if (BackgroundWork::running())
        std::_Exit(status);
    return status;
}
