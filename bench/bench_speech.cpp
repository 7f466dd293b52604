// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// Speech: start-up to the window being shown, with the speech service already
// running and with the service autospawned, against a bare window of the same
// size and the program's window with an engine that does nothing; and how long
// Speak and "Прочитать [жен]" take to return with a 100,000-line text. Run inside scripts/with-desktop.sh: it starts and stops
// the speech service of that private desktop.
#include "BenchSupport.h"

#include "pane/MessageBox.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "speech/SpeechEngine.h"
#include "speech/axControl.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void waitUntilExposed(QWidget &window)
{
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// From creating the window to its being exposed; what the window does after
// that, and closing it, is not start-up and stays untimed.
double startUpSeconds(int runs, const std::function<void()> &prepare,
                      double *busy = nullptr,
                      const std::function<std::unique_ptr<QWidget>()> &create = [] {
                          return std::unique_ptr<QWidget>(std::make_unique<TForm1>());
                      })
{
    std::vector<double> times, busyAfter;
    // The first run pays what only a process's first window pays; it is dropped.
    for (int i = 0; i <= runs; ++i) {
        prepare();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QWidget> form = create();
        form->show();
        waitUntilExposed(*form);
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
        // What the window still does at once after showing keeps it from answering.
        timer.restart();
        QApplication::processEvents();
        busyAfter.push_back(double(timer.nsecsElapsed()) / 1e9);
        form.reset();
        QApplication::processEvents();
    }
    times.erase(times.begin());
    busyAfter.erase(busyAfter.begin());
    if (busy)
        *busy = Bench::median(busyAfter);
    return Bench::median(times);
}

void fail(const char *what)
{
    std::fprintf(stderr, "bench_speech: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("LADOMER_DESKTOP_DIR"))
        fail("run inside scripts/with-desktop.sh: it starts and stops a speech service of its own");

    int boxes = 0;
    MessageBox::setPresenter([&boxes](const MessageBox::Request &request) {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
    });

    const int runs = 7;
    const double frame = 1.0 / 60;

    const double bare = startUpSeconds(runs, [] {}, nullptr, [] {
        auto window = std::make_unique<QMainWindow>();
        window->resize(620, 326);
        return std::unique_ptr<QWidget>(std::move(window));
    });

    // The program's own window with an engine that does nothing: what speech adds
    // is the difference.
    struct SilentEngine final : SpeechEngine
    {
        void select(int) override {}
        void speak(const QString &) override {}
        void stop() override {}
    };
    TAxControl::Factory systemFactory = TAxControl::setFactory(
        [](const QUuid &, const SpeechEngine::Reports &) { return std::unique_ptr<SpeechEngine>(std::make_unique<SilentEngine>()); });
    const double silent = startUpSeconds(runs, [] {});
    TAxControl::setFactory(std::move(systemFactory));

    // Autospawn: no service before each start.
    double autospawnedBusy = 0;
    const double autospawned = startUpSeconds(runs, [] { Bench::stopSpeechService(); }, &autospawnedBusy);
    Bench::stopSpeechService();

    QProcess service;
    service.start(QStringLiteral("speech-dispatcher"),
                  {QStringLiteral("--run-single"), QStringLiteral("--timeout"), QStringLiteral("0"),
                   QStringLiteral("--communication-method"), QStringLiteral("unix_socket"),
                   QStringLiteral("--socket-path"), Bench::speechSocketPath()});
    if (!service.waitForStarted())
        fail("speech-dispatcher did not start");
    QDeadlineTimer ready(10000);
    while (!Bench::speechServiceAnswers() && !ready.hasExpired())
        QThread::msleep(10);
    if (!Bench::speechServiceAnswers())
        fail("speech-dispatcher does not answer on its socket");
    double runningBusy = 0;
    const double running = startUpSeconds(runs, [] {}, &runningBusy);

    std::printf("start-up to the window shown (median of %d):\n", runs);
    std::printf("  bare window of the same size      %8.1f ms\n", bare * 1e3);
    std::printf("  program, engine that does nothing  %8.1f ms  (%.1fx bare)\n", silent * 1e3,
                silent / bare);
    std::printf("  speech service already running     %8.1f ms  (%.1fx bare)\n", running * 1e3,
                running / bare);
    std::printf("  speech service autospawned         %8.1f ms  (%.1fx bare)\n", autospawned * 1e3,
                autospawned / bare);
    std::printf("  then busy before answering: %.1f ms with the service running, %.1f ms autospawned\n",
                runningBusy * 1e3, autospawnedBusy * 1e3);
    // The goal against a bare window is bench_startup's, which starts whole
    // processes as the user does; in one process, what counts here is that the
    // window does not wait for the service.
    std::printf("  speech service running / engine that does nothing: %.2f; autospawned: %.2f\n",
                running / silent, autospawned / silent);

    // A long text: Speak hands it over and returns; the service takes seconds
    // to accept it, on the engine's own thread.
    const int lines = 100000;
    const QString text = Bench::verse(lines);
    {
        TAxControl control(nullptr, TAxControl::speechServiceClassId());
        QElapsedTimer timer;
        timer.start();
        control.Speak(text);
        const double speak = timer.nsecsElapsed() / 1e9;
        std::printf("Speak of a %d-line text (%lld characters) returns in %.3f ms  (%.4f of a frame)\n",
                    lines, static_cast<long long>(text.size()), speak * 1e3, speak / frame);
        Bench::printGoal("Speak of a 100,000-line text, in frames of 1/60 s", speak / frame, 1.0);
    }
    {
        TForm1 form;
        form.show();
        waitUntilExposed(form);
        form.RichEdit1->setPlainText(text);
        QElapsedTimer timer;
        timer.start();
        form.N9->trigger();
        const double read = timer.nsecsElapsed() / 1e9;
        std::printf("\"Прочитать [жен]\" on a %d-line pane returns in %.3f ms  (%.2f of a frame)\n", lines,
                    read * 1e3, read / frame);
        Bench::printGoal("\"Прочитать [жен]\" on a 100,000-line pane, in frames of 1/60 s",
                         read / frame, 1.0);
        timer.restart();
        form.close();
        std::printf("closing while the service still takes that text in: %.1f ms\n",
                    timer.nsecsElapsed() / 1e6);
    }

    service.terminate();
    service.waitForFinished();
    if (boxes)
        fail("the speech service failed during the benchmark");
    return 0;
}
