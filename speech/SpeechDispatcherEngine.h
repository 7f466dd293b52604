#pragma once

#include "speech/SpeechEngine.h"

// The system speech service (speech-dispatcher), reached through its client
// library loaded at run time, so that the program starts without it.
class SpeechDispatcherEngine final : public SpeechEngine
{
public:
    SpeechDispatcherEngine();
    ~SpeechDispatcherEngine() override;

    void select(int voice) override;
    void speak(const QString &text) override;
};
