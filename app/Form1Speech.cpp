// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "pane/MessageBox.h"
#include "pane/Pane.h"
#include "speech/PraiseList.h"
#include "speech/axControl.h"

void TForm1::startSpeech()
{
    try {
        const QUuid classId = TAxControl::speechServiceClassId();
        // No parent widget: the engine never shows and takes no place in the layout.
        // It connects on its own thread, so the window shows without waiting.
        SpeechControl = new TAxControl(this, classId);
        connect(SpeechControl, &TAxControl::startFailed, this, &TForm1::speechStartFailed);
        // No Select before it: the engine's current voice greets.
        SpeechControl->Speak(QStringLiteral("Приветствуем вас !"));
    } catch (...) {
        // Once the window has shown: start-up never waits for a box.
        QMetaObject::invokeMethod(this, &TForm1::showSpeechMissing, Qt::QueuedConnection);
    }
}

void TForm1::speechStartFailed()
{
    // An engine that cannot reach its service is as good as none.
    if (SpeechControl) {
        SpeechControl->deleteLater();
        SpeechControl = nullptr;
    }
    showSpeechMissing();
}

void TForm1::showSpeechMissing()
{
    MessageBox::show(this, QStringLiteral("установите Speech API"), QStringLiteral("ошибка"));
}

void TForm1::stopSpeech()
{
    delete SpeechControl;
    SpeechControl = nullptr;
}

void TForm1::loadPraiseList()
{
    Memo2->clearLines();
    bool loaded = false;
    try {
        if (const std::optional<QStringList> phrases =
                PraiseList::loadFile(QLatin1String(PraiseList::fileName))) {
            for (const QString &phrase : *phrases)
                Memo2->appendLine(phrase);
            loaded = true;
        }
    } catch (...) {
        // The praise store could not take the file's text.
    }
    // A praise file that cannot be loaded is no error to the user: the
    // built-in phrases serve instead.
    if (!loaded) {
        Memo2->clearLines();
        for (const QString &phrase : PraiseList::builtInPhrases())
            Memo2->appendLine(phrase);
    }
}

void TForm1::N9Click()
{
    if (!SpeechControl)
        return;
    SpeechControl->Select(1);
    SpeechControl->Speak(RichEdit1->wholeText());
}

void TForm1::N15Click()
{
    if (!SpeechControl)
        return;
    SpeechControl->Select(2);
    SpeechControl->Speak(RichEdit1->wholeText());
}

void TForm1::N10Click()
{
    if (!SpeechControl)
        return;
    // The voice is drawn before the phrase.
    SpeechControl->Select(randomBelow(2) + 1);
    SpeechControl->Speak(Memo2->line(randomBelow(Memo2->lineCount())));
}

void TForm1::N81Click()
{
    if (!SpeechControl)
        return;
    SpeechControl->Select(1);
    SpeechControl->Speak(RichEdit1->wholeText());
    SpeechControl->Select(2);
    SpeechControl->Speak(Memo2->line(randomBelow(Memo2->lineCount())));
}

void TForm1::StopReadingClick()
{
    if (!SpeechControl)
        return;
    SpeechControl->Stop();
}
