// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtTranslations.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "pane/BackgroundWork.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <csignal>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // A speech service that goes away must not take the program with it: writing
    // to its closed socket would otherwise end the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Beside the connection to the display: fontconfig's set-up and the icon's
    // pictures; then the window's fonts, while the window is being shown.
    StartupHelper helper;

    QApplication application(argc, argv);
    helper.applicationMade();
    QApplication::setApplicationName(QStringLiteral("Ладомер"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ladomer"));
    loadQtTranslations(application);

    // The picture the theme installs, built into the program. It is set before
    // the window is mapped, so that the window manager is given every size at
    // once, never a window without its icon.
    QIcon icon;
    for (const QImage &image : helper.takeIconImages())
        icon.addPixmap(QPixmap::fromImage(image));
    QApplication::setWindowIcon(icon);

    // The window first: on the screen before its controls are made.
    TForm1 Form1(nullptr, true);
    const int status = QApplication::exec();
    helper.finish();
    // Work nobody waits for any more holds nothing of the user's; the program
    // ends without waiting for it.
    if (BackgroundWork::running())
        std::_Exit(status);
    return status;
}
