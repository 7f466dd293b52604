// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/ErrorReport.h"
#include "pane/MessageBox.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "speech/SpeechDispatcherEngine.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// A machine whose libspeechd.so.2 cannot serve: this test runs with a library
// path that leads the program to a libspeechd.so.2 lacking its functions
// (LADOMER_INCOMPLETE_SPEECHD_DIR), and starts the real program against a file
// that is no library at all.
class TestSpeechNoLibrary final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the other slots and skips them if it fails, so the library path is
    // known to be right before an engine is made.
    void initTestCase();
    void libraryLackingFunctionsIsRefused();
    void startUpShowsBoxOnceThenCounts();
    void realProgramShowsBoxOverItsWindow_data();
    void realProgramShowsBoxOverItsWindow();
};

namespace {

// Gives the non-empty lines of xdotool's output. A tool that can't start or takes over 5 seconds
// gives an empty list, which callers can't tell from a search that found nothing.
QStringList xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The visible windows of a process, by their titles.
QStringList visibleWindowTitles(qint64 pid)
{
    QStringList titles;
    for (const QString &id : xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(pid)})) {
        const QStringList name = xdotool({QStringLiteral("getwindowname"), id});
        // A window can close between the search and this query. It then counts with an empty
        // title, so the list keeps one entry for each id found.
        titles << (name.isEmpty() ? QString() : name.first());
    }
    return titles;
}

} // namespace

void TestSpeechNoLibrary::initTestCase()
{
    // The dynamic loader reads LD_LIBRARY_PATH when a process starts, so setting it from inside
    // the test would come too late; it can only be checked here.
    QVERIFY2(qEnvironmentVariable("LD_LIBRARY_PATH").contains(QStringLiteral(LADOMER_INCOMPLETE_SPEECHD_DIR)),
             "run through ctest, which leads the program to the incomplete library");
}

void TestSpeechNoLibrary::libraryLackingFunctionsIsRefused()
{
    try {
        SpeechDispatcherEngine engine(SpeechEngine::Reports{});
        QFAIL("an engine was made from a library without its functions");
    } catch (const Failure &failure) {
        // The message must name the functions that are lacking and leave out spd_open2, so a text
        // that merely listed every function wanted would fail.
        QVERIFY2(failure.text().contains(QStringLiteral("spd_say")), qPrintable(failure.text()));
        QVERIFY2(failure.text().contains(QStringLiteral("spd_cancel")), qPrintable(failure.text()));
        QVERIFY2(failure.text().contains(QStringLiteral("spd_set_voice_type")), qPrintable(failure.text()));
        QVERIFY2(!failure.text().contains(QStringLiteral("spd_open2")), qPrintable(failure.text()));
    }
}

void TestSpeechNoLibrary::startUpShowsBoxOnceThenCounts()
{
    std::vector<MessageBox::Request> boxes;
    // This presenter records the request and returns at once, so no box waits for an answer while
    // the test runs.
    MessageBox::Presenter previous = MessageBox::setPresenter(
        [&boxes](const MessageBox::Request &request) { boxes.push_back(request); });
    // Puts the earlier presenter back even when a failed check returns early. The form is declared
    // later and so destroyed first, while the recording presenter and its vector still exist.
    struct Restore
    {
        MessageBox::Presenter &previous;
        ~Restore() { MessageBox::setPresenter(std::move(previous)); }
    } restore{previous};

    TForm1 form;
    QVERIFY(!form.SpeechControl);
    // The box waits for the window.
    QVERIFY(boxes.empty());
    QVERIFY(showAndActivate(form));
    QTRY_COMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes.front().text, QStringLiteral("установите Speech API"));
    QCOMPARE(boxes.front().caption, QStringLiteral("ошибка"));
    QVERIFY(boxes.front().owner == &form);

    form.RichEdit1->setPlainText(QStringLiteral("Мой дядя самых честных правил,"));
    form.N5->trigger();
    // Counting works without speech: the line has 1 + 2 + 2 + 2 + 2 = 9 vowels, word by word.
    QCOMPARE(form.RichEdit2->line(0).trimmed(), QStringLiteral("9"));
    for (QAction *command : {form.N9, form.N15, form.N10, form.N81})
        command->trigger();
    QCOMPARE(boxes.size(), size_t(1));
}

void TestSpeechNoLibrary::realProgramShowsBoxOverItsWindow_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("library lacks its functions") << "incomplete";
    QTest::newRow("library file is no shared object") << "not a library";
}

void TestSpeechNoLibrary::realProgramShowsBoxOverItsWindow()
{
    QFETCH(QString, library);
    // Declared before the process, so the directory is removed only after the program using it has
    // been stopped.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString libraryDir = QStringLiteral(LADOMER_INCOMPLETE_SPEECHD_DIR);
    if (library == "not a library") {
        libraryDir = dir.filePath(QStringLiteral("lib"));
        QVERIFY(QDir().mkpath(libraryDir));
        // Leaving this block closes the file, which writes its text out before the program starts
        // and looks for the library.
        QFile fake(libraryDir + QStringLiteral("/libspeechd.so.2"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("no library here\n");
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces the value inherited from the test's own run, so the program sees this directory
    // alone; the rest of the environment, such as the display, is passed on.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), libraryDir);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(LADOMER_BINARY));
    QVERIFY(program.waitForStarted());
    // Runs on every way out of the function, before the QProcess itself is destroyed: a polite
    // request to end, then a kill after 5 seconds.
    struct Stop
    {
        QProcess &program;
        ~Stop()
        {
            program.terminate();
            if (!program.waitForFinished(5000))
                program.kill();
        }
    } stop{program};

    // The window does not wait for the box: whatever shows first, the window is
    // among it, and the box comes over it.
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWindowTitles(program.processId()).isEmpty(), 15000);
    const QStringList first = visibleWindowTitles(program.processId());
    // The box may already be up at this look, so the window's exact title is sought among the
    // titles instead of expecting a single one.
    QVERIFY2(first.contains(QStringLiteral("ЛадомеР")), qPrintable(first.join(QLatin1Char('|'))));
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindowTitles(program.processId()).size() == 2, 15000);
    const QStringList both = visibleWindowTitles(program.processId());
    QVERIFY2(std::any_of(both.begin(), both.end(), [](const QString &title) { return title.startsWith(QStringLiteral("ошибка")); }),
             qPrintable(both.join(QLatin1Char('|'))));

    // Then the window, and no second box. The answer is typed as a user would,
    // and again should the box not have had the keyboard yet.
    const auto windowAlone = [&] {
        const QStringList titles = visibleWindowTitles(program.processId());
        if (titles.size() == 1 && titles.front().startsWith(QStringLiteral("ЛадомеР")))
            return true;
        const QStringList boxes = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), QStringLiteral("^ошибка")});
        if (!boxes.isEmpty()) {
            // The key press goes to whichever window has the focus, so the box is activated first,
            // and --sync waits until that has happened.
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), boxes.front()});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
        return false;
    };
    // Each look runs several xdotool processes, which a loaded machine makes slow.
    QTRY_VERIFY_WITH_TIMEOUT(windowAlone(), 30000);
    // Answering the box must leave the program running, not end it.
    QCOMPARE(program.state(), QProcess::Running);
}

QTEST_MAIN(TestSpeechNoLibrary)
#include "tst_speech_nolibrary.moc"
