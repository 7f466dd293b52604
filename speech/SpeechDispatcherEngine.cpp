// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/SpeechDispatcherEngine.h"

#include "pane/ErrorReport.h"

#include <QByteArray>
#include <QLibrary>
#include <QStringList>

#include <speech-dispatcher/libspeechd.h>

#include <algorithm>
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

using Clock = std::chrono::steady_clock;

// Autospawning the service takes under a second; one that has not answered in
// several is hung (it can be, while it shuts down).
constexpr auto openTime = std::chrono::seconds(5);
// A short command; the service answers those in milliseconds.
constexpr auto callTime = std::chrono::seconds(2);
// The service takes a long text in at some 170 KB/s; a fifth of that is slow
// but still alive.
constexpr double sayBytesPerSecond = 32.0 * 1024;
// How long closing waits for the engine's thread before leaving it behind.
constexpr auto closeTime = std::chrono::milliseconds(300);

// The functions of libspeechd the engine calls, all resolved when it is loaded,
// so that a library without one of them fails at start-up, not in a command.
struct Speechd
{
    decltype(&spd_open2) open2 = nullptr;
    decltype(&spd_close) close = nullptr;
    decltype(&spd_execute_command_with_reply) ask = nullptr;
    decltype(&spd_set_voice_type) setVoiceType = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_cancel_uid) cancelUid = nullptr;
    decltype(&spd_list_synthesis_voices) listVoices = nullptr;
    decltype(&free_spd_voices) freeVoices = nullptr;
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
    resolve(speechd->ask, "spd_execute_command_with_reply");
    resolve(speechd->setVoiceType, "spd_set_voice_type");
    resolve(speechd->say, "spd_say");
    resolve(speechd->cancel, "spd_cancel");
    resolve(speechd->cancelUid, "spd_cancel_uid");
    resolve(speechd->listVoices, "spd_list_synthesis_voices");
    resolve(speechd->freeVoices, "free_spd_voices");
    if (!missing.isEmpty())
        throw Failure(QStringLiteral("В библиотеке службы речи libspeechd.so.2 нет функций: %1")
                          .arg(missing.join(QStringLiteral(", "))));
    return speechd;
}

SPDVoiceType voiceType(int voice)
{
    return voice == 1 ? SPD_FEMALE1 : SPD_MALE1;
}

const char *voiceName(SPDVoiceType voice)
{
    return voice == SPD_FEMALE1 ? "FEMALE1" : "MALE1";
}

struct Command
{
    enum Kind { Select, Speak } kind = Speak;
    int voice = 0;
    QString text;
};

// Why the service cannot be used, as the user is told it.
enum class Cause { None, NoService, Refused, NoRussianVoice, AlreadyReported };

QString causeText(Cause cause)
{
    switch (cause) {
    case Cause::NoService:
        return QStringLiteral("служба не запущена, и запустить её не удалось");
    case Cause::Refused:
        return QStringLiteral("служба отказала в соединении");
    case Cause::NoRussianVoice:
        return QStringLiteral("в службе нет русского голоса");
    case Cause::None:
    case Cause::AlreadyReported:
        break;
    }
    return {};
}

// The value of a one-value reply ("251-espeak-ng\r\n251 OK GET RETURNED"):
// its first line without the code.
QByteArray replyValue(const QByteArray &reply)
{
    return reply.left(reply.indexOf('\n')).mid(4).trimmed();
}

QString unavailableText(Cause cause)
{
    return QStringLiteral("Служба речи speech-dispatcher недоступна: %1.").arg(causeText(cause));
}

QString notAnsweringText()
{
    return QStringLiteral("Служба речи speech-dispatcher не отвечает.");
}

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
    Reports reports;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Command> queue;
    bool stopping = false;
    // The first connection is open: later failures are no failure to start.
    bool started = false;
    bool finished = false;
    // stop() was called: what the service holds for us is to be cancelled.
    bool cancelWanted = false;

    // The call under way on the service, watched by the watchdog.
    bool busy = false;
    bool busySpeaking = false;
    quint64 callSerial = 0;
    Clock::time_point deadline;
    // The call under way overran its time and was reported.
    bool hung = false;
    // The call under way (a text being handed over) was cut short by stop().
    bool cut = false;
    // Replaced only by the engine's thread, under the mutex.
    SPDConnection *connection = nullptr;

    // The command being carried out is a voice, whose text follows in the queue.
    bool currentIsSelect = false;

    // The engine's thread alone uses these.
    // A second connection that only cancels: a text cut short leaves the main
    // one closed, and opening another takes longer than a stop may.
    SPDConnection *control = nullptr;
    int clientId = 0;
    // A connection cut mid-call, whose texts the service may still speak.
    int orphanClientId = 0;
    // The voice of the texts to come, kept for a fresh connection.
    SPDVoiceType voice = SPD_UNSPECIFIED;

    // The connection that asks the service for its voices, while it asks;
    // the list is done (or given up) once voicesChecked is set.
    SPDConnection *voiceQuery = nullptr;
    bool voicesChecked = false;
    // The first command (the greeting) has been handed over: the voices are
    // asked for only then, so that it is not kept waiting.
    bool firstDone = false;

    void work();
    void watch();
    void checkVoices();

    // Called with the mutex held.
    void reportLocked(const QString &text);
    // Drops what is queued and has what the service speaks cancelled; a text
    // still being handed over is cut short. Called with the mutex held.
    void cancelLocked();

private:
    struct CallEnd
    {
        bool hung = false;
        bool cut = false;
    };
    enum class Outcome { Done, Failed, Cut, Hung };

    bool beginCall(bool speaking, Clock::duration allowed, bool skipWhenCancelled);
    CallEnd endCall();
    enum class Answer { Yes, No, Silent };
    Answer ask(SPDConnection *on, const QByteArray &command, QByteArray *reply = nullptr);
    bool open(Cause *cause, bool autospawn);
    void closeConnection(bool orphan);
    Outcome perform(const Command &command);
    void execute(const Command &command);
    void cancelSpeech();
    void report(const QString &text);
    bool isStopping();
};

bool SpeechDispatcherEngine::Channel::beginCall(bool speaking, Clock::duration allowed,
                                                bool skipWhenCancelled)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A stop that came after the command was taken from the queue drops it too.
        if (skipWhenCancelled && (cancelWanted || stopping))
            return false;
        busy = true;
        busySpeaking = speaking;
        ++callSerial;
        deadline = Clock::now() + allowed;
        hung = false;
        cut = false;
    }
    changed.notify_all();
    return true;
}

SpeechDispatcherEngine::Channel::CallEnd SpeechDispatcherEngine::Channel::endCall()
{
    CallEnd end;
    {
        std::lock_guard<std::mutex> lock(mutex);
        end = {hung, cut};
        busy = false;
        busySpeaking = false;
        hung = false;
        cut = false;
    }
    changed.notify_all();
    return end;
}

SpeechDispatcherEngine::Channel::Answer SpeechDispatcherEngine::Channel::ask(SPDConnection *on,
                                                                             const QByteArray &command,
                                                                             QByteArray *reply)
{
    char *text = nullptr;
    speechd->ask(on, command.constData(), &text);
    if (!text)
        return Answer::Silent;
    const QByteArray answer(text);
    std::free(text);
    if (reply)
        *reply = answer;
    // Replies of the protocol start with a code; 2xx accepts.
    return answer.startsWith('2') ? Answer::Yes : Answer::No;
}

bool SpeechDispatcherEngine::Channel::open(Cause *cause, bool autospawn)
{
    beginCall(false, openTime, false);
    char *spdError = nullptr;
    SPDConnection *fresh = speechd->open2("ladomer", "main", nullptr, SPD_MODE_SINGLE, nullptr,
                                          autospawn ? 1 : 0, &spdError);
    std::free(spdError);
    if (!fresh) {
        *cause = endCall().hung ? Cause::AlreadyReported : Cause::NoService;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        connection = fresh;
    }
    // A stop that cuts a long text short is heard only once the service has read
    // what was already in flight, and it reads slowly: little may be.
    const int inFlight = 16 * 1024;
    ::setsockopt(fresh->socket, SOL_SOCKET, SO_SNDBUF, &inFlight, sizeof inFlight);

    // The client's number lets a later connection cancel what this one left.
    QByteArray reply;
    Answer answer = ask(fresh, "HISTORY GET CLIENT_ID", &reply);
    const int id = answer == Answer::Yes ? replyValue(reply).toInt() : 0;
    // The language first: setting it may reset the voice.
    if (answer != Answer::Silent)
        answer = ask(fresh, "SET self LANGUAGE ru");
    if (answer == Answer::Yes && voice != SPD_UNSPECIFIED)
        answer = ask(fresh, QByteArray("SET self VOICE_TYPE ") + voiceName(voice));
    const CallEnd end = endCall();

    if (answer == Answer::Yes && !end.hung) {
        clientId = id;
        return true;
    }
    closeConnection(false);
    if (end.hung)
        *cause = Cause::AlreadyReported;
    else
        *cause = answer == Answer::Silent ? Cause::Refused : Cause::NoRussianVoice;
    return false;
}

void SpeechDispatcherEngine::Channel::closeConnection(bool orphan)
{
    // A failed call may have left a SIGPIPE pending.
    discardPendingSigpipe();
    SPDConnection *closing = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        closing = std::exchange(connection, nullptr);
    }
    if (orphan && clientId)
        orphanClientId = clientId;
    clientId = 0;
    if (closing)
        speechd->close(closing);
}

SpeechDispatcherEngine::Channel::Outcome SpeechDispatcherEngine::Channel::perform(const Command &command)
{
    bool done = false;
    if (command.kind == Command::Select) {
        voice = voiceType(command.voice);
        if (!beginCall(false, callTime, true))
            return Outcome::Done;
        done = speechd->setVoiceType(connection, voice) == 0;
    } else {
        const QByteArray text = command.text.toUtf8();
        // The service refuses an empty message and leaves the connection waiting
        // for a reply that never comes; an empty text has nothing to say anyway.
        if (std::strlen(text.constData()) == 0)
            return Outcome::Done;
        const auto allowed = callTime
            + std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(text.size()) / sayBytesPerSecond));
        if (!beginCall(true, allowed, true))
            return Outcome::Done;
        // A message, not a text: a text would cancel the one before it.
        done = speechd->say(connection, SPD_MESSAGE, text.constData()) >= 0;
    }
    const CallEnd end = endCall();
    if (end.cut)
        return Outcome::Cut;
    if (end.hung)
        return Outcome::Hung;
    return done ? Outcome::Done : Outcome::Failed;
}

bool SpeechDispatcherEngine::Channel::isStopping()
{
    std::lock_guard<std::mutex> lock(mutex);
    return stopping;
}

void SpeechDispatcherEngine::Channel::execute(const Command &command)
{
    Cause cause = Cause::None;
    if (!connection && !open(&cause, true)) {
        if (cause != Cause::AlreadyReported)
            report(unavailableText(cause));
        return;
    }
    Outcome outcome = perform(command);
    if (outcome == Outcome::Done)
        return;
    // What a cut connection left at the service is cancelled on the next one.
    closeConnection(outcome == Outcome::Cut);
    if (outcome != Outcome::Failed || isStopping())
        return;

    // The service may have gone away since the last call: one fresh connection,
    // one more try.
    if (!open(&cause, true)) {
        if (cause != Cause::AlreadyReported)
            report(QStringLiteral("Связь со службой речи speech-dispatcher прервалась, "
                                  "и восстановить её не удалось: %1.")
                       .arg(causeText(cause)));
        return;
    }
    outcome = perform(command);
    if (outcome == Outcome::Done)
        return;
    closeConnection(outcome == Outcome::Cut);
    if (outcome == Outcome::Failed)
        report(QStringLiteral("Служба речи speech-dispatcher не выполнила команду."));
}

void SpeechDispatcherEngine::Channel::cancelSpeech()
{
    if (orphanClientId && control) {
        beginCall(false, callTime, false);
        const bool done = speechd->cancelUid(control, orphanClientId) == 0;
        endCall();
        if (done) {
            orphanClientId = 0;
        } else {
            discardPendingSigpipe();
            speechd->close(std::exchange(control, nullptr));
        }
    }
    if (!connection) {
        if (!orphanClientId)
            return;
        // Only to cancel: a service that has gone speaks nothing, so none is started.
        Cause cause = Cause::None;
        if (!open(&cause, false)) {
            orphanClientId = 0;
            return;
        }
    }
    beginCall(false, callTime, false);
    bool done = true;
    if (orphanClientId)
        done = speechd->cancelUid(connection, std::exchange(orphanClientId, 0)) == 0;
    if (done)
        done = speechd->cancel(connection) == 0;
    endCall();
    if (!done) {
        closeConnection(false);
    }
}

void SpeechDispatcherEngine::Channel::reportLocked(const QString &text)
{
    // The calls queued behind a failed one would fail the same way: they are
    // dropped, and each text among them is reported as a failure of its own
    // (the window folds them into one box), but for the text of the voice that
    // failed, which belongs to the same command.
    qsizetype dropped = std::count_if(queue.begin(), queue.end(),
                                      [](const Command &command) { return command.kind == Command::Speak; });
    queue.clear();
    if (currentIsSelect && dropped > 0)
        --dropped;
    if (stopping)
        return;
    if (!started) {
        // One failure to start covers whatever waited for it.
        if (reports.startFailed)
            reports.startFailed(text);
        return;
    }
    if (!reports.failed)
        return;
    for (qsizetype i = 0; i <= dropped; ++i)
        reports.failed(text);
}

void SpeechDispatcherEngine::Channel::cancelLocked()
{
    queue.clear();
    cancelWanted = true;
    // The service takes a long text in for seconds and holds the connection
    // meanwhile: the text is cut short, and a fresh connection cancels the rest.
    if (busySpeaking && connection && !cut) {
        ::shutdown(connection->socket, SHUT_RDWR);
        cut = true;
    }
    changed.notify_all();
}

void SpeechDispatcherEngine::Channel::report(const QString &text)
{
    std::lock_guard<std::mutex> lock(mutex);
    reportLocked(text);
}

void SpeechDispatcherEngine::Channel::work()
{
    blockSigpipe();
    Cause cause = Cause::None;
    const bool ready = open(&cause, true);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!ready) {
            if (cause != Cause::AlreadyReported)
                reportLocked(unavailableText(cause));
            finished = true;
        }
        started = ready;
    }
    changed.notify_all();
    if (!ready)
        return;
    // The service is up by now; without this connection a stop only takes longer.
    beginCall(false, callTime, false);
    control = speechd->open2("ladomer", "control", nullptr, SPD_MODE_SINGLE, nullptr, 0, nullptr);
    endCall();

    for (;;) {
        Command command;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return stopping || cancelWanted || !queue.empty(); });
            if (cancelWanted) {
                cancelWanted = false;
                lock.unlock();
                cancelSpeech();
                continue;
            }
            if (stopping)
                break;
            command = std::move(queue.front());
            queue.pop_front();
            currentIsSelect = command.kind == Command::Select;
        }
        execute(command);
        {
            std::lock_guard<std::mutex> lock(mutex);
            currentIsSelect = false;
            firstDone = true;
        }
        changed.notify_all();
    }

    closeConnection(false);
    if (control)
        speechd->close(std::exchange(control, nullptr));
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    changed.notify_all();
}

void SpeechDispatcherEngine::Channel::checkVoices()
{
    const auto done = [this] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            voicesChecked = true;
            voiceQuery = nullptr;
        }
        changed.notify_all();
    };
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return firstDone || finished || stopping; });
        if (!started || stopping) {
            lock.unlock();
            done();
            return;
        }
    }
    blockSigpipe();
    // A connection of its own, so that the engine's thread never waits for it.
    SPDConnection *query = speechd->open2("ladomer", "voices", nullptr, SPD_MODE_SINGLE, nullptr, 0, nullptr);
    if (!query) {
        done();
        return;
    }
    bool asking = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        asking = !stopping;
        voiceQuery = asking ? query : nullptr;
    }
    // The module that would read Russian. espeak-ng always has its Russian
    // voice, and its list runs to thousands of voices, which take the service
    // most of a second to send while it answers no other client (a stop, a
    // screen reader): for it the list is not asked for.
    if (asking) {
        ask(query, "SET self LANGUAGE ru");
        QByteArray reply;
        const QByteArray module = ask(query, "GET OUTPUT_MODULE", &reply) == Answer::Yes ? replyValue(reply) : QByteArray();
        if (module == "espeak-ng" || module == "espeak")
            asking = false;
    }
    SPDVoice **voices = asking ? speechd->listVoices(query) : nullptr;
    std::vector<QByteArray> languages;
    for (SPDVoice **entry = voices; entry && *entry; ++entry)
        languages.emplace_back((*entry)->language ? (*entry)->language : "");
    if (voices)
        speechd->freeVoices(voices);
    {
        std::lock_guard<std::mutex> lock(mutex);
        voiceQuery = nullptr;
    }
    discardPendingSigpipe();
    speechd->close(query);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Speech goes on in whatever voice the service picks; the user is told why it sounds wrong.
        if (!stopping && offersRussian(languages) == VoiceLanguages::None && reports.failed)
            reports.failed(QStringLiteral("Служба речи speech-dispatcher прочтёт текст не русским голосом: %1.")
                               .arg(causeText(Cause::NoRussianVoice)));
    }
    done();
}

void SpeechDispatcherEngine::Channel::watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (!busy || hung) {
            changed.wait(lock, [this] { return stopping || (busy && !hung); });
            continue;
        }
        const quint64 serial = callSerial;
        const Clock::time_point due = deadline;
        changed.wait_until(lock, due, [&] { return stopping || !busy || callSerial != serial; });
        if (stopping || !busy || callSerial != serial || Clock::now() < due)
            continue;
        hung = true;
        // Unblocks the call where the connection is known; a connection still
        // being opened cannot be reached, and its thread waits on.
        if (connection)
            ::shutdown(connection->socket, SHUT_RDWR);
        reportLocked(notAnsweringText());
    }
}

VoiceLanguages offersRussian(const std::vector<QByteArray> &languages)
{
    if (languages.empty())
        return VoiceLanguages::Unknown;
    for (const QByteArray &language : languages) {
        const QByteArray code = language.toLower();
        if (code == "ru" || code.startsWith("ru-") || code.startsWith("ru_"))
            return VoiceLanguages::Russian;
    }
    return VoiceLanguages::None;
}

SpeechDispatcherEngine::SpeechDispatcherEngine(Reports reports)
    : m_channel(std::make_shared<Channel>())
{
    m_channel->speechd = loadSpeechd();
    m_channel->reports = std::move(reports);
    m_worker = std::thread([channel = m_channel] { channel->work(); });
    m_watchdog = std::thread([channel = m_channel] { channel->watch(); });
    m_voiceCheck = std::thread([channel = m_channel] { channel->checkVoices(); });
}

SpeechDispatcherEngine::~SpeechDispatcherEngine()
{
    std::unique_lock<std::mutex> lock(m_channel->mutex);
    m_channel->stopping = true;
    // The program is closing: what the service still speaks for it goes too.
    m_channel->cancelLocked();
    // The list of voices is not waited for.
    if (m_channel->voiceQuery)
        ::shutdown(m_channel->voiceQuery->socket, SHUT_RDWR);
    m_channel->changed.notify_all();
    const auto deadline = Clock::now() + closeTime;
    const bool finished = m_channel->changed.wait_until(lock, deadline, [this] { return m_channel->finished; });
    const bool voicesChecked = m_channel->changed.wait_until(lock, deadline, [this] { return m_channel->voicesChecked; });
    lock.unlock();
    if (finished)
        m_worker.join();
    else
        m_worker.detach();
    if (voicesChecked)
        m_voiceCheck.join();
    else
        m_voiceCheck.detach();
    m_watchdog.join();
}

void SpeechDispatcherEngine::select(int voice)
{
    if (voice != 1 && voice != 2)
        throw Failure(QStringLiteral("Голоса %1 нет: есть голоса 1 (женский) и 2 (мужской).").arg(voice));
    std::lock_guard<std::mutex> lock(m_channel->mutex);
    // A service that does not answer takes nothing more; the text that follows
    // the voice tells the user why.
    if (m_channel->hung)
        return;
    m_channel->queue.push_back({Command::Select, voice, {}});
    m_channel->changed.notify_all();
}

void SpeechDispatcherEngine::speak(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_channel->mutex);
    // Reported at once: queued, it would wait behind the call that hangs.
    if (m_channel->hung) {
        // A start that hangs is reported as such once.
        if (m_channel->started)
            m_channel->reportLocked(notAnsweringText());
        return;
    }
    m_channel->queue.push_back({Command::Speak, 0, text});
    m_channel->changed.notify_all();
}

void SpeechDispatcherEngine::stop()
{
    std::lock_guard<std::mutex> lock(m_channel->mutex);
    m_channel->cancelLocked();
}
