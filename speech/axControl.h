#pragma once

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>

class SpeechEngine;

// Hosts a speech engine created from a class identifier given at run time.
// Construction raises a Failure for an unknown identifier or an engine that
// cannot start.
class TAxControl final : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<SpeechEngine>(const QUuid &classId)>;

    TAxControl(QObject *owner, const QUuid &classId);
    ~TAxControl() override;

    // Voice 1 is female, voice 2 male.
    void Select(int voice);
    void Speak(const QString &text);

    // The system speech service's class identifier.
    static QUuid speechServiceClassId();

    // Replaces how engines are created (an empty factory restores the system's);
    // returns the one before. Tests put a recording engine here.
    static Factory setFactory(Factory factory);

private:
    std::unique_ptr<SpeechEngine> systemEngine(const QUuid &classId);
    // A failure the engine met after its call had returned: to the general
    // error report, as a failure inside the command would have gone.
    void reportFailure(const QString &text);

    std::unique_ptr<SpeechEngine> m_engine;
};
