// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "speech/SpeechEngine.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>

// Hosts a speech engine created from a class identifier given at run time.
// Construction raises a Failure for an unknown identifier or an engine that
// cannot be made; an engine that is made but cannot reach its service says so
// later, through startFailed.
class TAxControl final : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<SpeechEngine>(const QUuid &classId,
                                                                const SpeechEngine::Reports &reports)>;

    TAxControl(QObject *owner, const QUuid &classId);
    ~TAxControl() override;

    // Voice 1 is female, voice 2 male.
    void Select(int voice);
    void Speak(const QString &text);
    // Silences the engine at once and drops what it was still to say.
    void Stop();

    // The system speech service's class identifier.
    static QUuid speechServiceClassId();

    // Replaces how engines are created (an empty factory restores the system's);
    // returns the one before. Tests put a recording engine here.
    static Factory setFactory(Factory factory);

Q_SIGNALS:
    // The engine could not start after all and will speak nothing; emitted at
    // most once, on the thread the control lives in.
    void startFailed(const QString &text);

private:
    SpeechEngine::Reports reports();
    // A failure the engine met after its call had returned: to the general
    // error report, as a failure inside the command would have gone.
    void reportFailure(const QString &text);
    void reportStartFailure(const QString &text);

    bool m_startFailed = false;
    std::unique_ptr<SpeechEngine> m_engine;
};
