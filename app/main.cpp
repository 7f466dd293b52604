#include "app/Unit1.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // A speech service that goes away must not take the program with it: writing
    // to its closed socket would otherwise end the process.
    std::signal(SIGPIPE, SIG_IGN);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ладомер"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ladomer"));

    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
