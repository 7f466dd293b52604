#pragma once

#include <QString>

// A text-to-speech engine as the program uses it: choose a voice, speak a text.
// Both calls return at once; speech goes on in the engine.
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;
    virtual void select(int voice) = 0;
    virtual void speak(const QString &text) = 0;
};
