// Start-up as the user waits for it: from starting the process to its window
// being mapped on the screen, for Ладомер and, in the same run and on the same
// desktop, for a bare Qt window of the same size that also connects to the
// speech service and greets, as the program does before its window shows.
// Watched from outside through the X server. Run inside scripts/with-desktop.sh.
//
//   bench_startup [RUNS]      measures (default 15 runs of each, alternating)
//   bench_startup --bare [--speech] [--text]   is the bare window itself
//
// A window with any text in it loads the fonts before it is mapped; a bare one
// does not. The variant with one line of text shows how much of the difference
// that is.
#include "speech/axControl.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char *const title = "ЛадомеР";

int bareWindow(int &argc, char **argv, bool speech, bool text)
{
    QApplication application(argc, argv);
    std::unique_ptr<TAxControl> control;
    if (speech) {
        try {
            control = std::make_unique<TAxControl>(nullptr, TAxControl::speechServiceClassId());
            control->Speak(QStringLiteral("Приветствуем вас !"));
        } catch (...) {
            std::fprintf(stderr, "bench_startup: the bare window reached no speech service\n");
            return 3;
        }
    }
    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(title));
    window.resize(620, 326);
    if (text)
        window.setCentralWidget(new QLabel(QStringLiteral("Подсчитать слоги"), &window));
    window.show();
    return QApplication::exec();
}

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Watches the X server for top-level windows being mapped.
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
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        m_pid = XInternAtom(m_display, "_NET_WM_PID", False);
        m_name = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        XSync(m_display, False);
    }
    ~MapWatch() { XCloseDisplay(m_display); }
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    // Seconds from started until a window of process pid with the title is
    // mapped (with the window manager: its frame), or a negative value when the
    // process ends first or nothing comes within the timeout.
    double waitForWindow(pid_t pid, double started, double timeout)
    {
        std::map<Window, Window> frameOf; // client -> the frame it was put in
        while (now() - started < timeout) {
            if (!XPending(m_display)) {
                pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
                poll(&fd, 1, 50);
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid)
                    return -1;
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ReparentNotify) {
                frameOf[event.xreparent.window] = event.xreparent.parent;
            } else if (event.type == MapNotify) {
                const Window mapped = event.xmap.window;
                const double at = now();
                if (isOurs(mapped, pid))
                    return at - started;
                for (const auto &[client, frame] : frameOf)
                    if (frame == mapped && isOurs(client, pid))
                        return at - started;
            }
        }
        return -1;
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
};

// One start of a program; the seconds until its window was mapped.
double startOnce(MapWatch &watch, const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &argument : command)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const double started = now();
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bench_startup: cannot start %s: %s\n", argv[0], std::strerror(errno));
        std::exit(2);
    }
    const double seconds = watch.waitForWindow(pid, started, 30.0);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (seconds < 0) {
        std::fprintf(stderr, "bench_startup: %s showed no window \"%s\" (a message box instead?)\n",
                     argv[0], title);
        std::exit(1);
    }
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--bare") == 0)
    {
        const auto has = [&](const char *option) {
            return std::any_of(argv + 2, argv + argc, [&](const char *a) { return std::strcmp(a, option) == 0; });
        };
        return bareWindow(argc, argv, has("--speech"), has("--text"));
    }

    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string self = "/proc/self/exe";
    char path[4096] = {};
    const ssize_t length = readlink(self.c_str(), path, sizeof path - 1);
    if (length <= 0)
        return 2;
    const std::vector<std::vector<std::string>> commands{
        {path, "--bare"},
        {path, "--bare", "--speech"},
        {path, "--bare", "--speech", "--text"},
        {LADOMER_BINARY},
    };
    const char *const names[] = {"bare window", "bare window + speech connection",
                                 "  the same with one line of text", "Ладомер"};

    MapWatch watch;
    // The first start of each also autospawns the speech service and fills
    // the file caches; it is not counted.
    for (const auto &command : commands)
        startOnce(watch, command);
    std::vector<std::vector<double>> times(commands.size());
    for (int run = 0; run < runs; ++run)
        for (size_t i = 0; i < commands.size(); ++i)
            times[i].push_back(startOnce(watch, commands[i]));

    std::printf("start-up to the window mapped, median of %d runs each\n", runs);
    for (size_t i = 0; i < commands.size(); ++i) {
        // Padded by characters, not bytes: the names are UTF-8.
        const QString name = QString::fromUtf8(names[i]).leftJustified(34);
        std::printf("  %s %8.1f ms  (fastest %.1f ms)\n", name.toUtf8().constData(),
                    median(times[i]) * 1e3, *std::min_element(times[i].begin(), times[i].end()) * 1e3);
    }
    std::printf("  ratio Ладомер / (bare window + speech connection): %.2f (target <= 1.30)\n",
                median(times[3]) / median(times[1]));
    std::printf("  ratio Ладомер / (the same with one line of text): %.2f\n",
                median(times[3]) / median(times[2]));
    return 0;
}
