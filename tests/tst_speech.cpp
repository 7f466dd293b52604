// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "speech/axControl.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <thread>

// The speech commands and start-up as the engine sees them: which calls reach
// it, with what, in what order; and what the window does without an engine.
class TestSpeech final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function, and around each data row of the
    // table-driven ones, so no recorded call or box carries over to the next row.
    void init();
    void cleanup();

    void commandCalls_data();
    void commandCalls();
    void withoutEngine_data();
    void withoutEngine();
    void startFailureAfterTheWindowShows();
    void lateFailuresFoldIntoOneBox();
    void greetingFailureKeepsTheEngine();
    void engineFailureInCommandReachesErrorReport();
    void closeFreesTheEngine();
    void unknownClassIsRefused();

private:
    // Exists before a test builds its form, because start-up already reaches the engine from the
    // constructor. It may be empty by the time cleanup runs.
    std::unique_ptr<RecordedSeams> m_seams;
};

namespace {

// Compared letter for letter with the text the form speaks at start-up, including the space before
// the exclamation mark.
const QString greeting = QStringLiteral("Приветствуем вас !");

// An engine that fails on demand and tells when it goes.
class FailingEngine final : public SpeechEngine
{
public:
    // Switches and record shared by the test and the engine. The engine belongs to the control and
    // dies with it, so what a test reads afterwards has to live outside it.
    struct Behaviour
    {
        bool failSpeak = false;
        bool failSelect = false;
        bool destroyed = false;
        std::vector<EngineCall> calls;
    };
    explicit FailingEngine(std::shared_ptr<Behaviour> behaviour)
        : m_behaviour(std::move(behaviour))
    {
    }
    // The members outlive the destructor's body, so the shared record can still be written here.
    ~FailingEngine() override { m_behaviour->destroyed = true; }
    void select(int voice) override
    {
        // Recorded before the throw, so a call that fails still appears in the list. The tests
        // count on that when they compare calls after a failure.
        m_behaviour->calls.push_back({QStringLiteral("Select"), voice});
        if (m_behaviour->failSelect)
            throw Failure(QStringLiteral("голос не выбран"));
    }
    void speak(const QString &text) override
    {
        m_behaviour->calls.push_back({QStringLiteral("Speak"), text});
        if (m_behaviour->failSpeak)
            throw Failure(QStringLiteral("текст не произнесён"));
    }
    void stop() override { m_behaviour->calls.push_back({QStringLiteral("Stop"), {}}); }

private:
    std::shared_ptr<Behaviour> m_behaviour;
};

// Puts a FailingEngine behind TAxControl while alive.
class FailingFactory final
{
public:
    FailingFactory()
        : behaviour(std::make_shared<FailingEngine::Behaviour>())
        , m_previous(TAxControl::setFactory([b = behaviour](const QUuid &, const SpeechEngine::Reports &) {
            // Every engine made while this factory is installed shares the one record, so calls
            // from several engines would land in the same list.
            return std::unique_ptr<SpeechEngine>(std::make_unique<FailingEngine>(b));
        }))
    {
    }
    // Puts back the factory that the constructor displaced. Tests declare the FailingFactory
    // before the form, so the form and its engine go first.
    ~FailingFactory() { TAxControl::setFactory(std::move(m_previous)); }
    // A copy would put the previous factory back a second time, at the end of its own life.
    FailingFactory(const FailingFactory &) = delete;
    FailingFactory &operator=(const FailingFactory &) = delete;

    // Must stay declared above m_previous. Members are initialised in declaration order, and the
    // lambda passed to setFactory copies this pointer while m_previous is being initialised.
    std::shared_ptr<FailingEngine::Behaviour> behaviour;

private:
    TAxControl::Factory m_previous;
};

// A name with no branch of its own gives N81, so a new command in the data tables needs a branch
// here or its row will trigger the wrong action.
QAction *commandAction(TForm1 &form, const QString &name)
{
    if (name == "StopReading")
        return form.StopReading;
    if (name == "N7")
        return form.N7;
    if (name == "N9")
        return form.N9;
    if (name == "N15")
        return form.N15;
    if (name == "N10")
        return form.N10;
    return form.N81;
}

// The calls as words: what a voice or a text is, not the random pick.
QStringList describe(const std::vector<EngineCall> &calls, const QString &verse, const TForm1 &form)
{
    // The phrases are read from the form itself, so the expected words need not repeat the list or
    // know which phrase was drawn.
    QStringList phrases;
    for (int i = 0; i < form.Memo2->lineCount(); ++i)
        phrases << form.Memo2->line(i);
    QStringList out;
    for (const EngineCall &call : calls) {
        if (call.method == "Stop") {
            out << QStringLiteral("Stop");
            continue;
        }
        if (call.method == "Select") {
            out << QStringLiteral("Select(%1)").arg(call.argument.toInt());
            continue;
        }
        const QString text = call.argument.toString();
        // The verse is tried first, so with an empty verse an empty text becomes Speak(verse). A
        // text that is neither verse nor phrase is written out in full, which is how the greeting,
        // or a verse changed by even one space, shows up in a failed comparison.
        if (text == verse)
            out << QStringLiteral("Speak(verse)");
        else if (phrases.contains(text))
            out << QStringLiteral("Speak(phrase)");
        else
            out << QStringLiteral("Speak(%1)").arg(text);
    }
    return out;
}

} // namespace

void TestSpeech::init()
{
    m_seams = std::make_unique<RecordedSeams>();
}

void TestSpeech::cleanup()
{
    m_seams.reset();
}

void TestSpeech::commandCalls_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("verse");
    QTest::addColumn<bool>("twoWindows");
    // Written in the words that describe() produces, except Select(drawn), which commandCalls()
    // matches itself.
    QTest::addColumn<QStringList>("expected");

    const QString stanza = oneginText(4);
    // No Select is expected, so a start-up that chose a voice would fail this row.
    QTest::newRow("start-up: the greeting alone, in the engine's current voice")
        << "start-up" << "" << false << QStringList{"Speak(" + greeting + ")"};
    QTest::newRow("Прочитать [жен]: female voice, whole first pane")
        << "N9" << stanza << false << QStringList{"Select(1)", "Speak(verse)"};
    QTest::newRow("Прочитать [муж]: male voice, whole first pane")
        << "N15" << stanza << false << QStringList{"Select(2)", "Speak(verse)"};
    QTest::newRow("Похвалить: a voice drawn, then a phrase")
        << "N10" << stanza << false << QStringList{"Select(drawn)", "Speak(phrase)"};
    QTest::newRow("Прочитать и похвалить: reading, then praise in the male voice")
        << "N81" << stanza << false
        << QStringList{"Select(1)", "Speak(verse)", "Select(2)", "Speak(phrase)"};
    QTest::newRow("Прочитать [жен] with an empty first pane speaks an empty text")
        << "N9" << "" << false << QStringList{"Select(1)", "Speak(verse)"};
    QTest::newRow("Прочитать [муж] in two-window mode reads the first pane only")
        << "N15" << stanza << true << QStringList{"Select(2)", "Speak(verse)"};
    QTest::newRow("reading keeps every line break, the empty and the last one too")
        << "N9" << "раз\n\nдва\n" << false << QStringList{"Select(1)", "Speak(verse)"};
    // The text is two spaces, 5000 letters, two spaces, a line break and one more letter.
    // Trimming, cutting or hard wrapping would make it differ from the verse.
    QTest::newRow("reading keeps spaces and long lines as they stand")
        << "N15" << "  " + QString(5000, QChar(0x0416)) + "  \nб" << false
        << QStringList{"Select(2)", "Speak(verse)"};
    QTest::newRow("Остановить чтение: the engine stops")
        << "StopReading" << stanza << false << QStringList{"Stop"};
    // Escape is a key and not an action, so commandCalls() sends it to the pane instead of asking
    // commandAction().
    QTest::newRow("Escape typed in the text pane stops the engine")
        << "Escape" << stanza << false << QStringList{"Stop"};
    QTest::newRow("Очистить stops the reading of the text it empties")
        << "N7" << stanza << true << QStringList{"Stop"};
}

void TestSpeech::commandCalls()
{
    QFETCH(QString, command);
    QFETCH(QString, verse);
    QFETCH(bool, twoWindows);
    QFETCH(QStringList, expected);

    TForm1 form;
    if (command == "start-up") {
        // All before the window shows.
        QVERIFY(!form.isVisible());
        // No event loop has run yet, so the greeting must have been spoken inside the form's
        // constructor.
        QCOMPARE(describe(m_seams->calls(), verse, form), expected);
        QVERIFY(form.SpeechControl);
        QVERIFY(form.SpeechControl->parent() == &form);
        QVERIFY(m_seams->boxes().empty());
        return;
    }

    QVERIFY(showAndActivate(form));
    if (twoWindows) {
        form.N12->trigger();
        QVERIFY(form.TwoWindows);
        // A text unlike the verse, so that reading the second pane as well would appear as a Speak
        // of its own.
        form.RichEdit3->setPlainText(QStringLiteral("второй текст"));
    }
    form.RichEdit1->setPlainText(verse);
    // Drops the greeting and anything the preparation caused. Without this each row would begin
    // with the start-up call.
    m_seams->calls().clear();

    if (command == "Escape") {
        form.RichEdit1->setFocus();
        QTest::keyClick(form.RichEdit1, Qt::Key_Escape);
    } else {
        commandAction(form, command)->trigger();
    }
    QStringList calls = describe(m_seams->calls(), verse, form);
    // A drawn voice is either of the two.
    for (int i = 0; i < std::min(calls.size(), expected.size()); ++i) {
        // Only voices 1 and 2 count as drawn: Select(2) becomes Select(drawn), while Select(3)
        // stays as it is and fails the comparison. The loop stops at the shorter list, and a
        // difference in length is left to QCOMPARE.
        if (expected[i] == "Select(drawn)" && (calls[i] == "Select(1)" || calls[i] == "Select(2)"))
            calls[i] = expected[i];
    }
    QCOMPARE(calls, expected);
    QVERIFY(m_seams->boxes().empty());
}

void TestSpeech::withoutEngine_data()
{
    QTest::addColumn<QString>("command");
    // Shown first, as the program starts: the engine is asked for after the first paint.
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("Прочитать [жен] does nothing") << "N9" << false;
    QTest::newRow("Прочитать [муж] does nothing") << "N15" << false;
    QTest::newRow("Похвалить does nothing") << "N10" << false;
    QTest::newRow("Прочитать и похвалить does nothing") << "N81" << false;
    QTest::newRow("shown first, Прочитать [жен] does nothing") << "N9" << true;
}

void TestSpeech::withoutEngine()
{
    QFETCH(QString, command);
    QFETCH(bool, shownFirst);
    // Has to precede the form, whose constructor may already ask for the engine.
    m_seams->failEngineCreation(true);

    TForm1 form(nullptr, shownFirst);
    // Start-up does not wait for the box: it comes once the window shows, once,
    // owned by it.
    QVERIFY(m_seams->boxes().empty());
    QVERIFY(showAndActivate(form));
    // The box comes through the event loop, so it is waited for and not checked at once.
    QTRY_COMPARE(m_seams->boxes().size(), size_t(1));
    const MessageBox::Request box = m_seams->boxes().front();
    QCOMPARE(box.text, QStringLiteral("установите Speech API"));
    QCOMPARE(box.caption, QStringLiteral("ошибка"));
    QVERIFY(box.owner == &form);
    QVERIFY(!form.SpeechControl);

    // The window then counts.
    form.RichEdit1->setPlainText(QStringLiteral("Мой дядя самых честных правил,\nКогда не в шутку занемог,"));
    form.N5->trigger();
    // The two lines hold 9 and 8 vowels, one for each syllable. The result is trimmed because only
    // the number matters here, not its padding.
    QCOMPARE(form.RichEdit2->line(0).trimmed(), QStringLiteral("9"));
    QCOMPARE(form.RichEdit2->line(1).trimmed(), QStringLiteral("8"));

    // And the speech commands have nothing to call.
    commandAction(form, command)->trigger();
    QVERIFY(m_seams->calls().empty());
    QCOMPARE(m_seams->boxes().size(), size_t(1));
    QVERIFY(!form.SpeechControl);
    form.close();
    QVERIFY(!form.SpeechControl);
}

void TestSpeech::startFailureAfterTheWindowShows()
{
    // The engine was made, then finds no service, as the real one does on its
    // thread after the window has shown.
    TForm1 form;
    QVERIFY(showAndActivate(form));
    QVERIFY(form.SpeechControl);
    // The form drops its own pointer first and the control may be deleted later, so this guarded
    // pointer is what tells when the object itself is gone.
    QPointer<TAxControl> control = form.SpeechControl;
    const SpeechEngine::Reports reports = m_seams->engineReports();
    std::thread engineThread([&reports] {
        reports.startFailed(QStringLiteral("служба не запущена"));
        reports.startFailed(QStringLiteral("служба не запущена"));
    });
    // The main thread is blocked here and handles no events, so startFailed must return without
    // waiting for it. A blocking call across threads would hang the test. Two reports are made,
    // and one box is expected.
    engineThread.join();

    QTRY_COMPARE(m_seams->boxes().size(), size_t(1));
    QCOMPARE(m_seams->boxes().front().text, QStringLiteral("установите Speech API"));
    QCOMPARE(m_seams->boxes().front().caption, QStringLiteral("ошибка"));
    QVERIFY(m_seams->boxes().front().owner == &form);
    QVERIFY(!form.SpeechControl);
    QTRY_VERIFY(!control);

    // The commands then have no engine, and say nothing more.
    m_seams->calls().clear();
    for (QAction *command : {form.N9, form.N15, form.N10, form.N81, form.StopReading, form.N7})
        command->trigger();
    // Gives a box that was merely queued the chance to appear before the count is checked.
    QCoreApplication::processEvents();
    QVERIFY(m_seams->calls().empty());
    QCOMPARE(m_seams->boxes().size(), size_t(1));
}

void TestSpeech::lateFailuresFoldIntoOneBox()
{
    TForm1 form;
    QVERIFY(showAndActivate(form));
    const QString caption = QCoreApplication::applicationName();
    const QString refused = QStringLiteral("Служба речи отказала в соединении.");
    const QString silent = QStringLiteral("Служба речи не отвечает.");

    // The user leaves the first box open while the engine goes on failing on its
    // own thread; then reads it and closes it.
    std::vector<MessageBox::Request> boxes;
    QStringList shown;
    MessageBox::setPresenter([&](const MessageBox::Request &request) {
        boxes.push_back(request);
        // Waiting runs the event loop inside the presenter, so reports from the engine's thread
        // are delivered while this box still counts as open. It ends when the last message has
        // been folded in, or after ten seconds.
        const bool allCame = QTest::qWaitFor(
            [&] { return MessageBox::openText(request.owner, request.caption).contains(silent); }, 10000);
        Q_UNUSED(allCame); // what the box showed by then is compared below
        // Read before the presenter returns, because the text is gone once the box closes.
        shown << MessageBox::openText(request.owner, request.caption);
    });
    const SpeechEngine::Reports reports = m_seams->engineReports();
    std::thread engineThread([&] {
        // Fifty equal reports: the first opens the box and the other 49 become the repeat count.
        // The different message then gets a paragraph of its own.
        for (int i = 0; i < 50; ++i)
            reports.failed(refused);
        reports.failed(silent);
    });
    engineThread.join();

    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(boxes.size(), size_t(1));
    QVERIFY(boxes.front().owner == &form);
    QCOMPARE(boxes.front().caption, caption);
    QCOMPARE(shown.front(), refused + "\n\nЭто повторилось ещё 49 раз.\n\n" + silent);

    // Once it is closed, the next failure has a box of its own.
    QVERIFY(MessageBox::openText(&form, caption).isEmpty());
    std::thread([&] { reports.failed(silent); }).join();
    // The text already contains the awaited message, so the presenter returns at once. The new box
    // starts without the earlier text or count.
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(shown.back(), silent);
}

void TestSpeech::greetingFailureKeepsTheEngine()
{
    FailingFactory factory;
    factory.behaviour->failSpeak = true;
    TForm1 form;
    // The test never shows the window, yet the box arrives as soon as events are handled.
    QTRY_COMPARE(m_seams->boxes().size(), size_t(1));
    QCOMPARE(m_seams->boxes().front().text, QStringLiteral("установите Speech API"));
    QCOMPARE(m_seams->boxes().front().caption, QStringLiteral("ошибка"));
    QVERIFY(form.SpeechControl);

    // The later commands use the engine that was kept.
    factory.behaviour->failSpeak = false;
    form.RichEdit1->setPlainText(QStringLiteral("стих"));
    form.N9->trigger();
    // The failed greeting comes first because speak() records before it throws. The two calls
    // after it show that the same engine is still in use.
    QCOMPARE(factory.behaviour->calls,
             (std::vector<EngineCall>{{QStringLiteral("Speak"), greeting},
                                      {QStringLiteral("Select"), 1},
                                      {QStringLiteral("Speak"), QStringLiteral("стих")}}));
    QCOMPARE(m_seams->boxes().size(), size_t(1));
}

void TestSpeech::engineFailureInCommandReachesErrorReport()
{
    FailingFactory factory;
    TForm1 form;
    QVERIFY(showAndActivate(form));
    // Set only after start-up, so the greeting passes and the command is the first thing to fail.
    factory.behaviour->failSelect = true;
    factory.behaviour->calls.clear();

    form.N15->trigger();
    // The failure ends the handler: no text after the failed voice.
    QCOMPARE(factory.behaviour->calls, (std::vector<EngineCall>{{QStringLiteral("Select"), 2}}));
    // Compared without waiting: the exception has been caught and reported by the time trigger()
    // returns.
    QCOMPARE(m_seams->boxes().size(), size_t(1));
    QCOMPARE(m_seams->boxes().front().text, QStringLiteral("голос не выбран"));
    QCOMPARE(m_seams->boxes().front().caption, QCoreApplication::applicationName());
    QVERIFY(m_seams->boxes().front().owner == &form);

    // The program goes on.
    factory.behaviour->failSelect = false;
    form.N9->trigger();
    // Three calls: the failed Select, then the Select and Speak of the second command.
    QCOMPARE(factory.behaviour->calls.size(), size_t(3));
}

void TestSpeech::closeFreesTheEngine()
{
    FailingFactory factory;
    TForm1 form;
    QVERIFY(showAndActivate(form));
    QPointer<TAxControl> control = form.SpeechControl;
    // Without this check a control that never existed would pass the null checks below.
    QVERIFY(control);
    form.N2->trigger();
    QVERIFY(!form.SpeechControl);
    // No events are handled in between, so closing must delete the control directly and not leave
    // it for later.
    QVERIFY(!control);
    QVERIFY(factory.behaviour->destroyed);
}

void TestSpeech::unknownClassIsRefused()
{
    // The system's own engines, not the recording one.
    m_seams.reset();
    // A fresh random identifier matches no known engine class, so the constructor itself has to
    // throw.
    QVERIFY_THROWS_EXCEPTION(Failure, TAxControl(nullptr, QUuid::createUuid()));
}

QTEST_MAIN(TestSpeech)
#include "tst_speech.moc"
