#include "speech/axControl.h"

#include "pane/ErrorReport.h"
#include "speech/SpeechDispatcherEngine.h"
#include "speech/SpeechEngine.h"

#include <QWidget>

#include <utility>

namespace {

TAxControl::Factory &factory()
{
    static TAxControl::Factory instance;
    return instance;
}

} // namespace

std::unique_ptr<SpeechEngine> TAxControl::systemEngine(const QUuid &classId)
{
    if (classId != speechServiceClassId())
        throw Failure(QStringLiteral("Класс %1 не зарегистрирован").arg(classId.toString()));
    // The service fails a call after the call has returned; the failure reaches
    // the general error report from the window's thread.
    return std::make_unique<SpeechDispatcherEngine>([this](const QString &text) {
        QMetaObject::invokeMethod(this, [this, text] { reportFailure(text); }, Qt::QueuedConnection);
    });
}

void TAxControl::reportFailure(const QString &text)
{
    ErrorReport::run(qobject_cast<QWidget *>(parent()), [&text] { throw Failure(text); });
}

TAxControl::TAxControl(QObject *owner, const QUuid &classId)
    : QObject(owner)
    , m_engine(factory() ? factory()(classId) : systemEngine(classId))
{
    if (!m_engine)
        throw Failure(QStringLiteral("Класс %1 не зарегистрирован").arg(classId.toString()));
}

TAxControl::~TAxControl() = default;

void TAxControl::Select(int voice)
{
    m_engine->select(voice);
}

void TAxControl::Speak(const QString &text)
{
    m_engine->speak(text);
}

QUuid TAxControl::speechServiceClassId()
{
    return QUuid(QStringLiteral("{EEE78591-FE22-11D0-8BEF-0060081841DE}"));
}

TAxControl::Factory TAxControl::setFactory(Factory replacement)
{
    return std::exchange(factory(), std::move(replacement));
}
