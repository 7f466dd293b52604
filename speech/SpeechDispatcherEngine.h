// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "speech/SpeechEngine.h"

#include <QByteArray>

#include <memory>
#include <thread>
#include <vector>

// Whether the languages of a service's voices (ru, en-GB-X-RP, ...) include
// Russian; Unknown where the service listed none.
enum class VoiceLanguages { Unknown, None, Russian };
VoiceLanguages offersRussian(const std::vector<QByteArray> &languages);

// The system speech service (speech-dispatcher), reached through its client
// library libspeechd, which is loaded at run time so that the program starts
// without it.
//
// The calls hand their work to a thread of the engine's own and return at once,
// in their order: the service takes seconds to accept a long text, autospawning
// it takes more than half a second, and the window must wait for neither. That
// thread opens the connection when the engine is made; the calls given before
// it is open wait behind it. A call that the service fails is tried once more
// on a fresh connection (starting the service again if it went away); if that
// fails too, the calls queued behind it are dropped and the engine reports the
// cause. A watchdog declares a call that overruns its time a service that does
// not answer, cuts it short where it can, and reports it. A third thread asks
// the service once, after the greeting, whether it has a Russian voice, and
// reports a service without one, which would read the verse in another
// language's voice.
class SpeechDispatcherEngine final : public SpeechEngine
{
public:
    // Loads the library and starts the engine's threads. Raises a Failure when
    // the library is missing or lacks a function; a service that cannot be
    // reached is reported later, through reports.startFailed.
    explicit SpeechDispatcherEngine(Reports reports);
    // Silences the service and leaves within a fraction of a second, whatever
    // the service does.
    ~SpeechDispatcherEngine() override;
    SpeechDispatcherEngine(const SpeechDispatcherEngine &) = delete;
    SpeechDispatcherEngine &operator=(const SpeechDispatcherEngine &) = delete;

    // Voice 1 is the service's first female voice, voice 2 its first male voice;
    // each text keeps the voice in force when it was handed over.
    void select(int voice) override;
    void speak(const QString &text) override;
    // Cancels what the service speaks and holds for this program, and cuts
    // short a text still being handed over.
    void stop() override;

    // What the engine shares with its threads. They hold it too, so that a
    // thread stuck on a service that does not answer can be left behind.
    struct Channel;

private:
    std::shared_ptr<Channel> m_channel;
    std::thread m_worker;
    std::thread m_watchdog;
    std::thread m_voiceCheck;
};
