// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pane/MessageBox.h"
#include "speech/SpeechEngine.h"
#include "speech/axControl.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class Pane;
class TForm1;

// One call the program made on its speech engine.
struct EngineCall
{
    QString method; // "Select", "Speak" or "Stop"
    QVariant argument;
    bool operator==(const EngineCall &other) const
    {
        return method == other.method && argument == other.argument;
    }
};

// A speech engine that records its calls instead of speaking.
class RecordingEngine final : public SpeechEngine
{
public:
    explicit RecordingEngine(std::shared_ptr<std::vector<EngineCall>> calls);
    void select(int voice) override;
    void speak(const QString &text) override;
    void stop() override;

private:
    std::shared_ptr<std::vector<EngineCall>> m_calls;
};

// While alive: every engine the program creates records into calls(), and every
// message box is recorded in boxes() instead of waiting for a click.
class RecordedSeams final
{
public:
    RecordedSeams();
    ~RecordedSeams();
    RecordedSeams(const RecordedSeams &) = delete;
    RecordedSeams &operator=(const RecordedSeams &) = delete;

    std::vector<EngineCall> &calls() { return *m_calls; }
    std::vector<MessageBox::Request> &boxes() { return m_boxes; }
    // Makes engine creation fail, as on a system without a speech service.
    void failEngineCreation(bool fail) { m_failCreation = fail; }
    // Where the last engine made reports its late failures, as a real engine
    // does from its own thread.
    const SpeechEngine::Reports &engineReports() const { return m_reports; }

private:
    std::shared_ptr<std::vector<EngineCall>> m_calls;
    std::vector<MessageBox::Request> m_boxes;
    bool m_failCreation = false;
    SpeechEngine::Reports m_reports;
    TAxControl::Factory m_previousFactory;
    MessageBox::Presenter m_previousPresenter;
};

// The real verse, «Евгений Онегин», as its lines.
QStringList oneginLines();
// The verse repeated (and cut) to the given number of lines, joined by '\n'.
QString oneginText(int lines);

// Shows the window and waits until it is exposed and active.
bool showAndActivate(TForm1 &form);

// The first line a pane shows at the top of its viewport.
int topLine(const Pane &pane);

// Another program takes the clipboard with this content under an X target
// ("UTF8_STRING", "text/html", "image/png"...), as a browser or an office suite
// does when the user copies there. True once this program sees the new owner.
bool copyInOtherProgram(const QString &target, const QByteArray &content);

// What another program reads from the clipboard under an X target. The event
// loop runs while it waits, since this program may be the one that answers.
QByteArray pasteInOtherProgram(const QString &target);
