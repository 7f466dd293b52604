#include "speech/SpeechDispatcherEngine.h"

#include "pane/ErrorReport.h"

#include <QByteArray>
#include <QLibrary>
#include <QStringList>

#include <speech-dispatcher/libspeechd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <type_traits>
#include <utility>

#include <pthread.h>
#include <sys/socket.h>

namespace {

// Autospawning the service takes well under a second; one that has not
// answered in several is hung (it can be, while it shuts down).
constexpr auto openTimeout = std::chrono::seconds(5);
// How long closing waits for the engine's thread before leaving it behind.
constexpr auto closeTimeout = std::chrono::seconds(3);

// The functions of libspeechd the engine calls, all resolved when it is loaded,
// so that a library without one of them fails at start-up, not in a command.
struct Speechd
{
    decltype(&spd_open2) open2 = nullptr;
    decltype(&spd_close) close = nullptr;
    decltype(&spd_set_language) setLanguage = nullptr;
    decltype(&spd_set_voice_type) setVoiceType = nullptr;
    decltype(&spd_say) say = nullptr;
    QLibrary library;
};

std::unique_ptr<Speechd> loadSpeechd()
{
    auto speechd = std::make_unique<Speechd>();
    speechd->library.setFileNameAndVersion(QStringLiteral("speechd"), 2);
    if (!speechd->library.load())
        throw Failure(QStringLiteral("Не удалось загрузить библиотеку службы речи libspeechd.so.2: %1")
                          .arg(speechd->library.errorString()));
    QStringList missing;
    const auto resolve = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            speechd->library.resolve(name));
        if (!function)
            missing.append(QLatin1String(name));
    };
    resolve(speechd->open2, "spd_open2");
    resolve(speechd->close, "spd_close");
    resolve(speechd->setLanguage, "spd_set_language");
    resolve(speechd->setVoiceType, "spd_set_voice_type");
    resolve(speechd->say, "spd_say");
    if (!missing.isEmpty())
        throw Failure(QStringLiteral("В библиотеке службы речи libspeechd.so.2 нет функций: %1")
                          .arg(missing.join(QStringLiteral(", "))));
    return speechd;
}

SPDVoiceType voiceType(int voice)
{
    return voice == 1 ? SPD_FEMALE1 : SPD_MALE1;
}

struct Command
{
    enum Kind { Select, Speak } kind = Speak;
    int voice = 0;
    QString text;
};

// A write to the socket of a service that went away raises SIGPIPE, which
// would end the process. The engine's thread, the only one that talks to the
// service, keeps it blocked, and takes back any that a failed call left pending.
sigset_t sigpipeOnly()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

void blockSigpipe()
{
    const sigset_t set = sigpipeOnly();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void discardPendingSigpipe()
{
    const sigset_t set = sigpipeOnly();
    const timespec noWait{};
    while (sigtimedwait(&set, nullptr, &noWait) > 0) {
    }
}

} // namespace

struct SpeechDispatcherEngine::Channel
{
    std::unique_ptr<Speechd> speechd;
    FailureHandler onFailure;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Command> queue;
    bool stopping = false;
    // A call on the connection is under way (closing cuts it short).
    bool busy = false;
    bool opened = false;
    bool finished = false;
    QString openError;
    // Replaced only by the engine's thread, under the mutex.
    SPDConnection *connection = nullptr;

    // The voice of the texts to come, kept for a fresh connection.
    SPDVoiceType voice = SPD_UNSPECIFIED;

    void serve();

private:
    bool open(QString *error);
    void closeConnection();
    bool perform(const Command &command);
    void execute(const Command &command);
    void report(const QString &text);
    bool isStopping();
};

bool SpeechDispatcherEngine::Channel::open(QString *error)
{
    char *spdError = nullptr;
    SPDConnection *fresh = speechd->open2("ladomer", "main", nullptr, SPD_MODE_SINGLE, nullptr,
                                           1, &spdError);
    if (!fresh) {
        *error = spdError ? QString::fromLocal8Bit(spdError).trimmed() : QString();
        std::free(spdError);
        return false;
    }
    std::free(spdError);

    // The language first: setting it may reset the voice.
    if (speechd->setLanguage(fresh, "ru") != 0
        || (voice != SPD_UNSPECIFIED && speechd->setVoiceType(fresh, voice) != 0)) {
        discardPendingSigpipe();
        speechd->close(fresh);
        *error = QStringLiteral("служба не приняла русский язык или голос");
        return false;
    }

    std::lock_guard<std::mutex> lock(mutex);
    if (stopping) {
        speechd->close(fresh);
        return false;
    }
    connection = fresh;
    return true;
}

void SpeechDispatcherEngine::Channel::closeConnection()
{
    SPDConnection *closing = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        closing = std::exchange(connection, nullptr);
    }
    if (closing)
        speechd->close(closing);
}

bool SpeechDispatcherEngine::Channel::perform(const Command &command)
{
    if (command.kind == Command::Select) {
        voice = voiceType(command.voice);
        return speechd->setVoiceType(connection, voice) == 0;
    }
    const QByteArray text = command.text.toUtf8();
    // The service refuses an empty message and leaves the connection waiting
    // for a reply that never comes; an empty text has nothing to say anyway.
    if (std::strlen(text.constData()) == 0)
        return true;
    // A message, not a text: a text would cancel the one before it.
    return speechd->say(connection, SPD_MESSAGE, text.constData()) >= 0;
}

bool SpeechDispatcherEngine::Channel::isStopping()
{
    std::lock_guard<std::mutex> lock(mutex);
    return stopping;
}

void SpeechDispatcherEngine::Channel::execute(const Command &command)
{
    QString error;
    if (!connection && !open(&error)) {
        report(QStringLiteral("Служба речи speech-dispatcher недоступна: %1").arg(error));
        return;
    }
    if (perform(command))
        return;
    discardPendingSigpipe();
    closeConnection();
    if (isStopping())
        return;

    // The service may have gone away since the last call: one fresh connection,
    // one more try.
    if (!open(&error)) {
        report(QStringLiteral("Связь со службой речи speech-dispatcher прервалась, "
                              "и восстановить её не удалось: %1")
                   .arg(error));
        return;
    }
    if (perform(command))
        return;
    discardPendingSigpipe();
    closeConnection();
    report(QStringLiteral("Служба речи speech-dispatcher не выполнила команду."));
}

void SpeechDispatcherEngine::Channel::report(const QString &text)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The calls queued behind a failed one belong to the same command or to
    // commands the user gave while it was failing: one report serves them all.
    queue.clear();
    if (!stopping && onFailure)
        onFailure(text);
}

void SpeechDispatcherEngine::Channel::serve()
{
    blockSigpipe();
    QString error;
    const bool ready = open(&error);
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = ready;
        openError = error;
        finished = !ready;
    }
    changed.notify_all();
    if (!ready)
        return;

    for (;;) {
        Command command;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping)
                break;
            command = std::move(queue.front());
            queue.pop_front();
            busy = true;
        }
        execute(command);
        std::lock_guard<std::mutex> lock(mutex);
        busy = false;
    }

    closeConnection();
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    changed.notify_all();
}

SpeechDispatcherEngine::SpeechDispatcherEngine(FailureHandler onFailure)
    : m_channel(std::make_shared<Channel>())
{
    m_channel->speechd = loadSpeechd();
    m_channel->onFailure = std::move(onFailure);
    m_thread = std::thread([channel = m_channel] { channel->serve(); });

    std::unique_lock<std::mutex> lock(m_channel->mutex);
    const bool answered = m_channel->changed.wait_for(
        lock, openTimeout, [this] { return m_channel->opened || m_channel->finished; });
    if (!answered) {
        m_channel->stopping = true;
        lock.unlock();
        m_thread.detach();
        throw Failure(QStringLiteral("Служба речи speech-dispatcher не отвечает."));
    }
    if (!m_channel->opened) {
        const QString error = m_channel->openError;
        lock.unlock();
        m_thread.join();
        throw Failure(QStringLiteral("Служба речи speech-dispatcher недоступна: %1").arg(error));
    }
}

SpeechDispatcherEngine::~SpeechDispatcherEngine()
{
    std::unique_lock<std::mutex> lock(m_channel->mutex);
    m_channel->stopping = true;
    m_channel->queue.clear();
    // A long text can keep the service from answering for many seconds; the
    // program is closing, so the call is cut short instead.
    if (m_channel->busy && m_channel->connection)
        ::shutdown(m_channel->connection->socket, SHUT_RDWR);
    m_channel->changed.notify_all();
    if (m_channel->changed.wait_for(lock, closeTimeout, [this] { return m_channel->finished; })) {
        lock.unlock();
        m_thread.join();
    } else {
        lock.unlock();
        m_thread.detach();
    }
}

void SpeechDispatcherEngine::select(int voice)
{
    if (voice != 1 && voice != 2)
        throw Failure(QStringLiteral("Голоса %1 нет: есть голоса 1 (женский) и 2 (мужской).").arg(voice));
    std::lock_guard<std::mutex> lock(m_channel->mutex);
    m_channel->queue.push_back({Command::Select, voice, {}});
    m_channel->changed.notify_all();
}

void SpeechDispatcherEngine::speak(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_channel->mutex);
    m_channel->queue.push_back({Command::Speak, 0, text});
    m_channel->changed.notify_all();
}
