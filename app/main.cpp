#include "app/Unit1.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int argc, char *argv[])
{
    // A speech service that goes away must not take the program with it: writing
    // to its closed socket would otherwise end the process.
    std::signal(SIGPIPE, SIG_IGN);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ладомер"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ladomer"));
    // The icon installed into the hicolor theme; none when run from the build tree.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ladomer")));

    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
