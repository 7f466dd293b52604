// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/MessageBox.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// The real speech client library against a stand-in for the speech service at
// SPEECHD_ADDRESS: a service that is missing, refuses every connection, stops
// answering, refuses the Russian language, or takes it but has no Russian voice.
class TestSpeechFakeService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void greetingReachesTheService();
    void startUpFailureShowsBoxOverWindow_data();
    void startUpFailureShowsBoxOverWindow();
    void lateFailureSaysItsCause_data();
    void lateFailureSaysItsCause();
    void burstOfFailingCommandsShowsOneBox();
    void serviceWithoutRussianVoiceIsSaidOnce();
    void leavingDoesNotWaitForServiceThatHangs_data();
    void leavingDoesNotWaitForServiceThatHangs();
};

namespace {

// What the stand-in does with a connection.
enum class Mode { Serve, Refuse, Hang, NoRussian, NoRussianVoice, Missing };

// Speaks the service's protocol (SSIP) far enough for the client library: a
// reply to every command, messages taken in and remembered.
class FakeService final : public QObject
{
public:
    explicit FakeService(const QString &path)
        : m_path(path)
    {
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection())
                adopt(socket);
        });
    }

    bool listen()
    {
        QLocalServer::removeServer(m_path);
        return m_server.listen(m_path);
    }

    // Applies to the connections to come; the ones open now are dropped, as
    // when the service goes away.
    void setMode(Mode mode)
    {
        m_mode = mode;
        for (const QPointer<QLocalSocket> &socket : std::exchange(m_sockets, {}))
            if (socket)
                socket->abort();
        if (mode == Mode::Missing) {
            m_server.close();
            QLocalServer::removeServer(m_path);
        } else if (!m_server.isListening()) {
            listen();
        }
    }

    // Keeps the connections open but answers nothing more on them.
    void stopAnswering() { m_mode = Mode::Hang; }

    QStringList spoken;

private:
    void adopt(QLocalSocket *socket)
    {
        socket->setParent(this);
        if (m_mode == Mode::Refuse) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_sockets.push_back(socket);
        auto receiving = std::make_shared<bool>(false);
        auto message = std::make_shared<QStringList>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, receiving, message] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine().trimmed();
                if (m_mode == Mode::Hang)
                    continue;
                if (*receiving) {
                    if (line == ".") {
                        *receiving = false;
                        spoken << message->join(QLatin1Char('\n'));
                        message->clear();
                        socket->write("225-1\r\n225 OK MESSAGE QUEUED\r\n");
                    } else {
                        *message << QString::fromUtf8(line);
                    }
                    continue;
                }
                const QByteArray command = line.toUpper();
                if (command == "SPEAK") {
                    *receiving = true;
                    socket->write("230 OK RECEIVING DATA\r\n");
                } else if (command.startsWith("HISTORY GET CLIENT_ID")) {
                    socket->write("245-7\r\n245 OK CLIENT ID SENT\r\n");
                } else if (command.startsWith("SET SELF LANGUAGE") && m_mode == Mode::NoRussian) {
                    socket->write("410 ERR LANGUAGE NOT SUPPORTED\r\n");
                } else if (command == "LIST SYNTHESIS_VOICES") {
                    // As speech-dispatcher lists them: name, language, variant.
                    if (m_mode != Mode::NoRussianVoice)
                        socket->write("249-Russian\tru\tnone\r\n");
                    socket->write("249-English (Received Pronunciation)\ten-GB-X-RP\tnone\r\n"
                                  "249 OK VOICE LIST SENT\r\n");
                } else if (command == "QUIT") {
                    socket->write("231 HAPPY HACKING\r\n");
                    socket->disconnectFromServer();
                } else {
                    socket->write("200 OK\r\n");
                }
            }
        });
    }

    QString m_path;
    QLocalServer m_server;
    Mode m_mode = Mode::Serve;
    std::vector<QPointer<QLocalSocket>> m_sockets;
};

FakeService *service = nullptr;

// The presenter's view of the boxes: one stays open while the engine goes on
// failing, until nothing more has come for a while.
struct Boxes
{
    std::vector<MessageBox::Request> opened;
    QStringList shown;
    int openNow = 0;
    int mostOpenAtOnce = 0;
    // Each box came over the window, not before it.
    bool ownerShown = true;
};
Boxes boxes;

void present(const MessageBox::Request &request)
{
    boxes.opened.push_back(request);
    boxes.ownerShown = boxes.ownerShown && request.owner && request.owner->isVisible();
    ++boxes.openNow;
    boxes.mostOpenAtOnce = std::max(boxes.mostOpenAtOnce, boxes.openNow);
    QString text = MessageBox::openText(request.owner, request.caption);
    QElapsedTimer quiet;
    quiet.start();
    // The user reads it for as long as more keeps coming.
    while (quiet.elapsed() < 1500) {
        QTest::qWait(50);
        const QString now = MessageBox::openText(request.owner, request.caption);
        if (now != text) {
            text = now;
            quiet.restart();
        }
    }
    boxes.shown << text;
    --boxes.openNow;
}

QString modeName(Mode mode)
{
    switch (mode) {
    case Mode::Serve:
        return QStringLiteral("serve");
    case Mode::Refuse:
        return QStringLiteral("refuse");
    case Mode::Hang:
        return QStringLiteral("hang");
    case Mode::NoRussian:
        return QStringLiteral("no Russian");
    case Mode::NoRussianVoice:
        return QStringLiteral("no Russian voice");
    case Mode::Missing:
        return QStringLiteral("missing");
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Mode)

void TestSpeechFakeService::initTestCase()
{
    static QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("speechd.sock"));
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(path));
    service = new FakeService(path);
    QVERIFY(service->listen());
    MessageBox::setPresenter(present);
}

void TestSpeechFakeService::cleanupTestCase()
{
    MessageBox::setPresenter({});
    delete service;
    service = nullptr;
    qunsetenv("SPEECHD_ADDRESS");
}

void TestSpeechFakeService::init()
{
    boxes = {};
    service->setMode(Mode::Serve);
    service->spoken.clear();
}

void TestSpeechFakeService::cleanup()
{
    // Lets an engine left waiting on a connection that hangs go.
    service->setMode(Mode::Serve);
}

void TestSpeechFakeService::greetingReachesTheService()
{
    TForm1 form;
    QVERIFY(showAndActivate(form));
    QTRY_COMPARE_WITH_TIMEOUT(service->spoken, QStringList{QStringLiteral("Приветствуем вас !")}, 10000);
    form.RichEdit1->setPlainText(oneginText(2));
    form.N9->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(service->spoken.size(), 2, 10000);
    QCOMPARE(service->spoken.back(), form.RichEdit1->wholeText().trimmed());
    QVERIFY(boxes.opened.empty());
}

void TestSpeechFakeService::startUpFailureShowsBoxOverWindow_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("no service") << Mode::Missing;
    QTest::newRow("service refuses the connection") << Mode::Refuse;
    QTest::newRow("service does not answer") << Mode::Hang;
    QTest::newRow("service has no Russian voice") << Mode::NoRussian;
}

void TestSpeechFakeService::startUpFailureShowsBoxOverWindow()
{
    QFETCH(Mode, mode);
    service->setMode(mode);

    QElapsedTimer started;
    started.start();
    TForm1 form;
    QVERIFY(boxes.opened.empty());
    QVERIFY(showAndActivate(form));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.opened.size(), size_t(1), 15000);
    QVERIFY(boxes.ownerShown);
    QCOMPARE(boxes.opened.front().text, QStringLiteral("установите Speech API"));
    QCOMPARE(boxes.opened.front().caption, QStringLiteral("ошибка"));
    QVERIFY(boxes.opened.front().owner == &form);
    QTRY_VERIFY(!form.SpeechControl);

    // Nothing more, whatever the user asks for.
    for (QAction *command : {form.N9, form.N15, form.N10, form.StopReading})
        command->trigger();
    QTest::qWait(200);
    QCOMPARE(boxes.opened.size(), size_t(1));
    qInfo("%s: box after %lld ms", qPrintable(modeName(mode)), static_cast<long long>(started.elapsed()));
}

void TestSpeechFakeService::lateFailureSaysItsCause_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("text");
    const QString broken = QStringLiteral("Связь со службой речи speech-dispatcher прервалась, "
                                          "и восстановить её не удалось: ");
    QTest::newRow("service went away") << Mode::Missing
                                       << broken + "служба не запущена, и запустить её не удалось.";
    QTest::newRow("service came back refusing connections") << Mode::Refuse
                                                            << broken + "служба отказала в соединении.";
    QTest::newRow("service came back without a Russian voice") << Mode::NoRussian
                                                               << broken + "в службе нет русского голоса.";
    QTest::newRow("service came back and does not answer") << Mode::Hang
                                                           << "Служба речи speech-dispatcher не отвечает.";
}

void TestSpeechFakeService::lateFailureSaysItsCause()
{
    QFETCH(Mode, mode);
    QFETCH(QString, text);
    TForm1 form;
    QVERIFY(showAndActivate(form));
    QTRY_COMPARE_WITH_TIMEOUT(service->spoken.size(), 1, 10000);

    service->setMode(mode);
    form.RichEdit1->setPlainText(oneginText(2));
    form.N9->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), 1, 20000);
    QCOMPARE(boxes.shown.front(), text);
    QVERIFY(boxes.opened.front().owner == &form);
    QCOMPARE(boxes.opened.front().caption, QCoreApplication::applicationName());
    // The engine is kept: the service may come back.
    QVERIFY(form.SpeechControl);

    // And when it does, the next reading reaches it (a service that hangs
    // holds the engine's call until it answers, which this one never will).
    if (mode == Mode::Hang)
        return;
    service->setMode(Mode::Serve);
    form.N15->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(service->spoken.size(), 2, 15000);
    QCOMPARE(boxes.opened.size(), size_t(1));
}

void TestSpeechFakeService::burstOfFailingCommandsShowsOneBox()
{
    TForm1 form;
    QVERIFY(showAndActivate(form));
    QTRY_COMPARE_WITH_TIMEOUT(service->spoken.size(), 1, 10000);
    service->setMode(Mode::Refuse);

    // Fifty readings as fast as the poet clicks: one box, which tells of all.
    form.RichEdit1->setPlainText(oneginText(1));
    for (int i = 0; i < 50; ++i)
        form.N9->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), 1, 20000);
    QCOMPARE(boxes.opened.size(), size_t(1));
    QCOMPARE(boxes.mostOpenAtOnce, 1);
    const QString text = boxes.shown.front();
    QVERIFY2(text.contains(QStringLiteral("служба отказала в соединении.")), qPrintable(text));
    int failures = 0;
    for (const QString &paragraph : text.split(QStringLiteral("\n\n"))) {
        static const QRegularExpression repeated(QStringLiteral("^Это повторилось ещё (\\d+) раза?\\.$"));
        const QRegularExpressionMatch match = repeated.match(paragraph);
        failures += match.hasMatch() ? match.captured(1).toInt() : 1;
    }
    QVERIFY2(failures == 50, qPrintable(text));

    // Once the box is closed, the next failing command has a box of its own.
    form.N10->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), 2, 20000);
    QCOMPARE(boxes.opened.size(), size_t(2));
}

void TestSpeechFakeService::serviceWithoutRussianVoiceIsSaidOnce()
{
    // speech-dispatcher takes the Russian language whatever voices it has, and
    // reads Russian in the voice it has: the user is told why it sounds wrong.
    service->setMode(Mode::NoRussianVoice);
    TForm1 form;
    QVERIFY(showAndActivate(form));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), 1, 15000);
    QCOMPARE(boxes.shown.front(), QStringLiteral("Служба речи speech-dispatcher прочтёт текст не русским голосом: "
                                                 "в службе нет русского голоса."));
    QVERIFY(boxes.opened.front().owner == &form);

    // Speech goes on, and the cause is not said again.
    form.RichEdit1->setPlainText(oneginText(1));
    form.N9->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(service->spoken.size(), 2, 10000);
    QCOMPARE(service->spoken.front(), QStringLiteral("Приветствуем вас !"));
    QVERIFY(form.SpeechControl);
    QTest::qWait(300);
    QCOMPARE(boxes.opened.size(), size_t(1));
}

void TestSpeechFakeService::leavingDoesNotWaitForServiceThatHangs_data()
{
    QTest::addColumn<bool>("whileConnecting");
    QTest::newRow("service stops answering a reading") << false;
    QTest::newRow("service never answers the connection") << true;
}

void TestSpeechFakeService::leavingDoesNotWaitForServiceThatHangs()
{
    QFETCH(bool, whileConnecting);
    auto form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*form));
    QTRY_COMPARE_WITH_TIMEOUT(service->spoken.size(), 1, 10000);
    if (whileConnecting)
        service->setMode(Mode::Hang);
    else
        service->stopAnswering();
    form->RichEdit1->setPlainText(oneginText(14));
    form->N9->trigger();
    form->N81->trigger();
    QTest::qWait(300);

    QElapsedTimer leaving;
    leaving.start();
    form->close();
    form.reset();
    const qint64 ms = leaving.elapsed();
    qInfo("left in %lld ms", static_cast<long long>(ms));
    QVERIFY2(ms < 500, qPrintable(QString::number(ms)));
}

QTEST_MAIN(TestSpeechFakeService)
#include "tst_speech_fakeservice.moc"
