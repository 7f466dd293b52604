// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/axControl.h"

#include "pane/ErrorReport.h"
#include "speech/SpeechDispatcherEngine.h"

#include <QWidget>

#include <utility>

namespace {

// Creates a speech engine for a class identifier and passes voice choice, text and stop straight
// on to it. The engine comes from a replaceable factory held in one static that all controls
// share, or, while that is empty, from the system speech service. Failures reported on the
// engine's threads are queued to the control's own thread, where a failed start becomes a signal
// and a failed call goes to the error report.
TAxControl::Factory &factory()
{
    static TAxControl::Factory instance;
    return instance;
}

QString unknownClass(const QUuid &classId)
{
    return QStringLiteral("Класс %1 не зарегистрирован").arg(classId.toString());
}

} // namespace

SpeechEngine::Reports TAxControl::reports()
{
    // The engine reports from its own threads; the window hears it on its own.
    return {
        [this](const QString &text) {
            // The copy of text lives until the queued call runs; with this as context, Qt drops
            // the call if the control is destroyed first.
            QMetaObject::invokeMethod(this, [this, text] { reportStartFailure(text); }, Qt::QueuedConnection);
        },
        [this](const QString &text) {
            QMetaObject::invokeMethod(this, [this, text] { reportFailure(text); }, Qt::QueuedConnection);
        },
    };
}

TAxControl::TAxControl(QObject *owner, const QUuid &classId)
    : QObject(owner)
{
    // An installed factory is handed any identifier; only the built-in branch compares it. A null
    // engine from the factory counts as an unknown class below.
    if (factory()) {
        m_engine = factory()(classId, reports());
    } else {
        if (classId != speechServiceClassId())
            throw Failure(unknownClass(classId));
        m_engine = std::make_unique<SpeechDispatcherEngine>(reports());
    }
    if (!m_engine)
        throw Failure(unknownClass(classId));
}

TAxControl::~TAxControl() = default;

void TAxControl::reportFailure(const QString &text)
{
    ErrorReport::run(qobject_cast<QWidget *>(parent()), [&text] { throw Failure(text); });
}

void TAxControl::reportStartFailure(const QString &text)
{
    // The exchange yields the old flag: false on the first report, which goes on to emit, and true
    // on later ones, which end here.
    if (std::exchange(m_startFailed, true))
        return;
    Q_EMIT startFailed(text);
}

void TAxControl::Select(int voice)
{
    m_engine->select(voice);
}

void TAxControl::Speak(const QString &text)
{
    m_engine->speak(text);
}

void TAxControl::Stop()
{
    m_engine->stop();
}

QUuid TAxControl::speechServiceClassId()
{
    return QUuid(QStringLiteral("{EEE78591-FE22-11D0-8BEF-0060081841DE}"));
}

TAxControl::Factory TAxControl::setFactory(Factory replacement)
{
    return std::exchange(factory(), std::move(replacement));
}
