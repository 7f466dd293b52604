#include "speech/SpeechDispatcherEngine.h"

#include "app/ErrorReport.h"

SpeechDispatcherEngine::SpeechDispatcherEngine()
{
    throw Failure(QStringLiteral("Служба речи недоступна"));
}

SpeechDispatcherEngine::~SpeechDispatcherEngine() = default;

void SpeechDispatcherEngine::select(int) {}

void SpeechDispatcherEngine::speak(const QString &) {}
