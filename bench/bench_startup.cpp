// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up as the user waits for it: from starting the process to its window
// being mapped on the screen, for Ladomer and, in the same run and on the same
// desktop, for a bare Qt window of the same size. Ladomer is started with the
// speech service already running and with it stopped, so that its start has
// to autospawn the service; the window must not wait for either. Ладомер
// without its speech library shows what speech adds. Watched from
// outside through the X server. Run inside scripts/with-desktop.sh: it starts
// and stops that desktop's speech service.
//
//   bench_startup [RUNS]      measures (default 15 runs of each, alternating)
// The bare window is bare_window, a program of its own that links only Qt.
//
// A window with any text in it loads the fonts before it is mapped; a bare one
// does not. The variant with one line of text shows how much of the difference
// that is.
#include "BenchSupport.h"

#include <QString>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char *const title = "ЛадомеР";

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Watches the X server for top-level windows being mapped and first painted.
class MapWatch
{
public:
    MapWatch()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display) {
            std::fprintf(stderr, "bench_startup: no X display\n");
            std::exit(2);
        }
        // A window can be gone by the time its properties are read (a box that
        // closed at once): that window is simply not ours.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        int damageError = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &damageError)) {
            std::fprintf(stderr, "bench_startup: the X server has no DAMAGE extension\n");
            std::exit(2);
        }
        m_pid = XInternAtom(m_display, "_NET_WM_PID", False);
        m_name = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        XSync(m_display, False);
    }
    ~MapWatch() { XCloseDisplay(m_display); }
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    struct Times
    {
        double mapped = -1; // the window (with the window manager: its frame) on the screen
        double painted = -1; // the first drawing into it after that
    };

    // Seconds from started until a window of process pid with the title is
    // mapped and then first drawn into, or negative values when the process
    // ends first or nothing comes within the timeout. Every new top-level
    // window is watched for drawing from its creation on, so that a paint
    // right after the map is never missed.
    Times waitForWindow(pid_t pid, double started, double timeout)
    {
        Times times;
        std::map<Window, Window> frameOf; // client -> the frame it was put in
        std::map<Window, Damage> damages;
        Window ours = None;
        const auto watchDrawing = [&](Window window) {
            if (!damages.count(window))
                damages[window] = XDamageCreate(m_display, window, XDamageReportNonEmpty);
        };
        while (now() - started < timeout && times.painted < 0) {
            if (!XPending(m_display)) {
                pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
                poll(&fd, 1, 50);
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid)
                    break;
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            const double at = now();
            if (event.type == CreateNotify) {
                watchDrawing(event.xcreatewindow.window);
            } else if (event.type == ReparentNotify) {
                frameOf[event.xreparent.window] = event.xreparent.parent;
                watchDrawing(event.xreparent.window);
            } else if (event.type == MapNotify && ours == None) {
                const Window mapped = event.xmap.window;
                if (isOurs(mapped, pid))
                    ours = mapped;
                for (const auto &[client, frame] : frameOf)
                    if (frame == mapped && isOurs(client, pid))
                        ours = client;
                if (ours != None)
                    times.mapped = at - started;
            } else if (event.type == m_damageEvent + XDamageNotify) {
                const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
                XDamageSubtract(m_display, damage.damage, None, None);
                if (ours != None && damage.drawable == ours)
                    times.painted = at - started;
            }
        }
        for (const auto &[window, damage] : damages)
            XDamageDestroy(m_display, damage);
        XSync(m_display, False);
        return times;
    }

private:
    bool isOurs(Window window, pid_t pid)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        bool ours = false;
        if (XGetWindowProperty(m_display, window, m_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success && data && count == 1) {
            ours = pid_t(*reinterpret_cast<unsigned long *>(data)) == pid;
        }
        XFree(data);
        data = nullptr;
        if (ours && XGetWindowProperty(m_display, window, m_name, 0, 256, False, m_utf8, &type,
                                       &format, &count, &after, &data) == Success && data) {
            ours = std::string(reinterpret_cast<char *>(data), count) == title;
        } else {
            ours = false;
        }
        XFree(data);
        return ours;
    }

    Display *m_display;
    Atom m_pid, m_name, m_utf8;
    int m_damageEvent = 0;
};

// One start of a program; the seconds until its window was mapped and painted.
MapWatch::Times startOnce(MapWatch &watch, const std::vector<std::string> &command, const std::string &extraEnvironment = {})
{
    std::vector<char *> argv;
    for (const std::string &argument : command)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> environment;
    if (!extraEnvironment.empty())
        environment.push_back(const_cast<char *>(extraEnvironment.c_str()));
    for (char **variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back(nullptr);
    pid_t pid = 0;
    const double started = now();
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environment.data()) != 0) {
        std::fprintf(stderr, "bench_startup: cannot start %s: %s\n", argv[0], std::strerror(errno));
        std::exit(2);
    }
    const MapWatch::Times times = watch.waitForWindow(pid, started, 30.0);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (times.painted < 0) {
        std::fprintf(stderr, "bench_startup: %s showed no window \"%s\" (a message box instead?)\n",
                     argv[0], title);
        std::exit(1);
    }
    return times;
}

// The service as a user's desktop has it after an earlier client: running.
void startService()
{
    if (Bench::speechServicePid() && Bench::speechServiceAnswers())
        return;
    // Says it failed when a service is starting already; the socket tells.
    const int spawned = std::system("speech-dispatcher --spawn >/dev/null 2>&1");
    Q_UNUSED(spawned);
    for (int i = 0; i < 500 && !Bench::speechServiceAnswers(); ++i)
        QThread::msleep(10);
    if (!Bench::speechServiceAnswers()) {
        std::fprintf(stderr, "bench_startup: the speech service does not answer\n");
        std::exit(2);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("LADOMER_DESKTOP_DIR")) {
        std::fprintf(stderr, "bench_startup: run inside scripts/with-desktop.sh: it stops and starts "
                             "a speech service of its own\n");
        return 2;
    }

    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 15;
    // Ладомер without speech: its library path leads to a libspeechd.so.2 that
    // is no library, so what speech adds to start-up shows as the difference.
    char noSpeech[] = "/tmp/bench_startup.XXXXXX";
    if (!mkdtemp(noSpeech))
        return 2;
    const std::string fakeLibrary = std::string(noSpeech) + "/libspeechd.so.2";
    if (FILE *file = std::fopen(fakeLibrary.c_str(), "w")) {
        std::fputs("no library here\n", file);
        std::fclose(file);
    }
    const std::string withoutSpeech = std::string("LD_LIBRARY_PATH=") + noSpeech;

    struct Start
    {
        const char *name;
        std::vector<std::string> command;
        void (*prepare)();
        std::string environment;
    };
    const std::vector<Start> starts{
        {"bare window", {LADOMER_BARE_WINDOW}, [] {}, {}},
        {"  the same with one line of text", {LADOMER_BARE_WINDOW, "--text"}, [] {}, {}},
        {"Ладомер, speech service running", {LADOMER_BINARY}, startService, {}},
        {"Ладомер, speech service stopped", {LADOMER_BINARY}, Bench::stopSpeechService, {}},
        {"Ладомер without speech", {LADOMER_BINARY}, [] {}, withoutSpeech},
    };

    MapWatch watch;
    // The first start of each fills the file caches; it is not counted.
    for (const Start &start : starts) {
        start.prepare();
        startOnce(watch, start.command, start.environment);
    }
    // What a user waits for is the window painted, not only its frame: a
    // program may map its window before it has anything to draw in it.
    std::vector<std::vector<double>> times(starts.size());
    std::vector<std::vector<double>> mapped(starts.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < starts.size(); ++i) {
            starts[i].prepare();
            const MapWatch::Times once = startOnce(watch, starts[i].command, starts[i].environment);
            times[i].push_back(once.painted);
            mapped[i].push_back(once.mapped);
        }
    }
    Bench::stopSpeechService();

    std::printf("start-up to the window's first paint (mapped), median of %d runs each\n", runs);
    for (size_t i = 0; i < starts.size(); ++i) {
        // Padded by characters, not bytes: the names are UTF-8.
        const QString name = QString::fromUtf8(starts[i].name).leftJustified(34);
        std::printf("  %s %8.1f ms  (fastest %.1f ms; mapped at %.1f ms)\n", name.toUtf8().constData(),
                    Bench::median(times[i]) * 1e3, *std::min_element(times[i].begin(), times[i].end()) * 1e3,
                    Bench::median(mapped[i]) * 1e3);
    }
    const double bare = Bench::median(times[0]);
    Bench::printGoal("start-up, speech service running: Ладомер / bare window", Bench::median(times[2]) / bare, 1.3);
    Bench::printGoal("start-up, speech service stopped: Ладомер / bare window", Bench::median(times[3]) / bare, 1.3);
    std::printf("  Ладомер, service stopped / the bare window with one line of text: %.2f\n",
                Bench::median(times[3]) / Bench::median(times[1]));
    std::printf("  what speech adds: service running %+.1f ms, service stopped %+.1f ms\n",
                (Bench::median(times[2]) - Bench::median(times[4])) * 1e3, (Bench::median(times[3]) - Bench::median(times[4])) * 1e3);
    std::remove(fakeLibrary.c_str());
    rmdir(noSpeech);
    return 0;
}
