// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// A text-to-speech engine as the program uses it: choose a voice, speak a text,
// stop speaking. The calls return at once; speech goes on in the engine.
class SpeechEngine
{
public:
    // Where an engine tells of failures it meets after its call has returned.
    // Both may be called from any thread.
    struct Reports
    {
        // The engine could not start: it will speak nothing.
        std::function<void(const QString &text)> startFailed;
        // A call failed; the calls queued behind it were dropped.
        std::function<void(const QString &text)> failed;
    };

    virtual ~SpeechEngine() = default;
    virtual void select(int voice) = 0;
    virtual void speak(const QString &text) = 0;
    // Silences the engine at once and drops every text not yet spoken.
    virtual void stop() = 0;
};
