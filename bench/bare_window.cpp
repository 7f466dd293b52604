// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of bench_startup: a bare Qt window of Ладомер's size and title,
// in a program that links Qt Widgets and nothing else.
//   bare_window [--text]   with --text, one line of text in it
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstring>

int main(int argc, char *argv[])
{
    const bool text = argc >= 2 && std::strcmp(argv[1], "--text") == 0;
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ЛадомеР"));
    window.resize(620, 326);
    if (text)
        window.setCentralWidget(new QLabel(QStringLiteral("Подсчитать слоги"), &window));
    window.show();
    return QApplication::exec();
}
