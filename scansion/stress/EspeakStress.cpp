// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/stress/EspeakStress.h"

#include "scansion/stress/EspeakPhonemes.h"

#include <QByteArray>
#include <QHash>
#include <QLibrary>
#include <QString>

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace scansion {

namespace {

// Longer words are no Russian words; espeak-ng would only take longer over them.
constexpr qsizetype longestWord = 40;
// Readings kept so that a text scanned again costs no second reading.
constexpr qsizetype cacheLimit = 100000;

// The library is loaded on first use, not with the program: it brings some
// twenty sound libraries of its own, which the window's start need not wait for.
struct Espeak
{
    std::mutex mutex; // espeak-ng keeps global state: one caller at a time
    bool started = false;
    bool available = false;
    QHash<QString, int> readings;
    QLibrary library;
    decltype(&espeak_TextToPhonemes) textToPhonemes = nullptr;

    void start()
    {
        if (started)
            return;
        started = true;
        library.setFileNameAndVersion(QStringLiteral("espeak-ng"), 1);
        if (!library.load())
            return;
        const auto initialize = reinterpret_cast<decltype(&espeak_Initialize)>(library.resolve("espeak_Initialize"));
        const auto setVoice = reinterpret_cast<decltype(&espeak_SetVoiceByName)>(library.resolve("espeak_SetVoiceByName"));
        textToPhonemes = reinterpret_cast<decltype(&espeak_TextToPhonemes)>(library.resolve("espeak_TextToPhonemes"));
        available = initialize && setVoice && textToPhonemes
                    && initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) > 0
                    && setVoice("ru") == EE_OK;
    }
};

Espeak &sharedEngine()
{
    static Espeak instance;
    return instance;
}

bool isRussianLetter(QChar c)
{
    return (c >= u'а' && c <= u'я') || c == u'ё';
}

} // namespace

int EspeakStress::stress(QStringView key, int vowels)
{
    if (key.isEmpty() || key.size() > longestWord || vowels < 1)
        return -1;
    for (const QChar c : key) {
        if (!isRussianLetter(c))
            return -1;
    }
    Espeak &engine = sharedEngine();
    const std::lock_guard<std::mutex> lock(engine.mutex);
    engine.start();
    if (!engine.available)
        return -1;
    const QString word = key.toString();
    const auto cached = engine.readings.constFind(word);
    if (cached != engine.readings.cend())
        return *cached;

    const QByteArray text = word.toUtf8();
    const void *pointer = text.constData();
    const char *phonemes = engine.textToPhonemes(&pointer, espeakCHARS_UTF8, '_' << 8);
    const espeak::PhonemeStress read = espeak::readPhonemes(phonemes);
    const int result = read.vowels == vowels ? read.stress : -1;
    if (engine.readings.size() >= cacheLimit)
        engine.readings.clear();
    engine.readings.insert(word, result);
    return result;
}

bool EspeakStress::available()
{
    Espeak &engine = sharedEngine();
    const std::lock_guard<std::mutex> lock(engine.mutex);
    engine.start();
    return engine.available;
}

} // namespace scansion
