#pragma once

#include "speech/SpeechEngine.h"

#include <functional>
#include <memory>
#include <thread>

// The system speech service (speech-dispatcher), reached through its client
// library libspeechd, which is loaded at run time so that the program starts
// without it.
//
// One connection serves the whole run. The calls hand their work to a thread
// of the engine's own and return at once, in their order: the service takes
// seconds to accept a long text, and the window must not wait for it. A call
// that the service fails is tried once more on a fresh connection (starting
// the service again if it went away); if that fails too, the calls queued
// behind it are dropped and the failure handler gets a text for the user, on
// the engine's thread.
class SpeechDispatcherEngine final : public SpeechEngine
{
public:
    using FailureHandler = std::function<void(const QString &text)>;

    // Loads the library and opens the connection, starting the service when it
    // is not running. Raises a Failure when the library is missing or lacks a
    // function, or the service cannot be reached.
    explicit SpeechDispatcherEngine(FailureHandler onFailure);
    ~SpeechDispatcherEngine() override;
    SpeechDispatcherEngine(const SpeechDispatcherEngine &) = delete;
    SpeechDispatcherEngine &operator=(const SpeechDispatcherEngine &) = delete;

    // Voice 1 is the service's first female voice, voice 2 its first male voice;
    // each text keeps the voice in force when it was handed over.
    void select(int voice) override;
    void speak(const QString &text) override;

    // What the engine shares with its thread. The thread holds it too, so that
    // a thread stuck on a service that does not answer can be left behind.
    struct Channel;

private:
    std::shared_ptr<Channel> m_channel;
    std::thread m_thread;
};
