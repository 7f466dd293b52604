// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pane/MessageBox.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <csignal>

// The real speech service end to end: speech-dispatcher with espeak-ng speaks
// into the private desktop's null sink, and the test listens to its monitor.
class TestSpeechService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startUpWithoutServiceShowsBoxOnce();
    void greetingIsHeard();
    void femaleVoiceIsHigherThanMale();
    void serviceKilledMidReadingIsStartedAgain();
    void serviceKilledAndNotRestartableIsReported();
    void longReadingAndBurstLeaveWindowResponsive();
    void stopSilencesAtOnce_data();
    void stopSilencesAtOnce();
    void stopCutsLongTextBeingHandedOver();
    void serviceThatStopsAnsweringIsReported();

private:
    void startForm();
    void disableAutospawn(bool disable);
    void stopService();

    std::unique_ptr<QTemporaryDir> m_config;
    QByteArray m_previousConfigHome;
    MessageBox::Presenter m_previousPresenter;
    std::vector<MessageBox::Request> m_boxes;
    std::unique_ptr<TForm1> m_form;
};

namespace {

constexpr int sampleRate = 16000;
constexpr int frameSamples = sampleRate / 50; // 20 ms
constexpr double loudRms = 300.0;

// The null sink's monitor, recorded as 16-bit mono samples while the test runs.
class SoundCapture final
{
public:
    bool start()
    {
        QObject::connect(&m_pacat, &QProcess::readyReadStandardOutput, &m_pacat,
                         [this] { m_pcm += m_pacat.readAllStandardOutput(); });
        m_pacat.start(QStringLiteral("pacat"),
                      {QStringLiteral("--record"), QStringLiteral("--device=ladomer_null.monitor"),
                       QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                       QStringLiteral("--latency-msec=20")});
        return m_pacat.waitForStarted();
    }
    void stop()
    {
        m_pacat.terminate();
        m_pacat.waitForFinished();
    }
    // The sound server delivers samples at its own pace once a stream runs.
    bool flowing() const { return frameCount() > 10; }

    // Forgets everything heard so far.
    void skip() { m_from = frameCount(); }

    // The frame being recorded now (the sound server delivers it a little
    // later, which only makes a measured delay longer).
    int now() const { return frameCount(); }
    // Milliseconds of sound heard after the frame given.
    int soundAfterMs(int frame) const
    {
        const std::optional<int> last = lastLoud();
        return last && *last >= frame ? (*last - frame + 1) * 20 : 0;
    }

    bool soundStarted() const { return firstLoud().has_value(); }

    // Sound, then quiet for the given time: an utterance is over.
    bool utteranceOver(int quietMs = 900) const
    {
        const std::optional<int> last = lastLoud();
        return last && (frameCount() - 1 - *last) * 20 >= quietMs;
    }

    bool quietFor(int ms) const
    {
        const std::optional<int> last = lastLoud();
        return (frameCount() - 1 - last.value_or(m_from - 1)) * 20 >= ms;
    }

    // The samples of the utterance heard since the last skip.
    std::vector<double> utterance() const
    {
        std::vector<double> out;
        const std::optional<int> first = firstLoud();
        const std::optional<int> last = lastLoud();
        if (!first || !last)
            return out;
        for (int i = *first * frameSamples; i < (*last + 1) * frameSamples; ++i)
            out.push_back(sample(i));
        return out;
    }

private:
    int frameCount() const { return int(m_pcm.size() / 2 / frameSamples); }
    double sample(int i) const
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_pcm.constData()) + 2 * i;
        return double(qint16(quint16(bytes[0] | (bytes[1] << 8))));
    }
    bool loud(int frame) const
    {
        double energy = 0;
        for (int i = frame * frameSamples; i < (frame + 1) * frameSamples; ++i)
            energy += sample(i) * sample(i);
        return std::sqrt(energy / frameSamples) > loudRms;
    }
    std::optional<int> firstLoud() const
    {
        for (int f = m_from; f < frameCount(); ++f)
            if (loud(f))
                return f;
        return std::nullopt;
    }
    std::optional<int> lastLoud() const
    {
        for (int f = frameCount() - 1; f >= m_from; --f)
            if (loud(f))
                return f;
        return std::nullopt;
    }

    QProcess m_pacat;
    QByteArray m_pcm;
    int m_from = 0;
};

SoundCapture *capture = nullptr;

// The median fundamental frequency of the voiced parts, in Hz, by normalised
// autocorrelation over 40 ms windows; the shortest period close to the best
// one is taken, so that a period twice as long does not halve the pitch.
double medianPitch(const std::vector<double> &samples)
{
    const int window = sampleRate / 25;
    const int minLag = sampleRate / 400;
    const int maxLag = sampleRate / 60;
    std::vector<double> pitches;
    for (size_t start = 0; start + window + maxLag < samples.size(); start += window / 2) {
        const double *x = samples.data() + start;
        double energy = 0;
        for (int i = 0; i < window; ++i)
            energy += x[i] * x[i];
        if (std::sqrt(energy / window) < 1000)
            continue;
        std::vector<double> r(maxLag + 1, 0.0);
        double best = 0;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            double cross = 0;
            double shifted = 0;
            for (int i = 0; i < window; ++i) {
                cross += x[i] * x[i + lag];
                shifted += x[i + lag] * x[i + lag];
            }
            r[lag] = cross / std::sqrt(energy * shifted + 1e-9);
            best = std::max(best, r[lag]);
        }
        if (best < 0.6)
            continue;
        for (int lag = minLag; lag <= maxLag; ++lag) {
            if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
                pitches.push_back(double(sampleRate) / lag);
                break;
            }
        }
    }
    if (pitches.empty())
        return 0;
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

QString serviceDir()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/speech-dispatcher");
}

bool processGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // A zombie has ended; nothing here reaps it.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// The speech service started for this desktop, or 0.
pid_t servicePid()
{
    QFile file(serviceDir() + QStringLiteral("/pid/speech-dispatcher.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const pid_t pid = file.readAll().trimmed().toInt();
    if (pid <= 0 || processGone(pid))
        return 0;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains("speech-dispatcher"))
        return 0;
    return pid;
}

// Waits until the speech service has spoken one utterance since the last skip.
#define LISTEN_TO_UTTERANCE(samples)                                                         \
    do {                                                                                     \
        QTRY_VERIFY_WITH_TIMEOUT(capture->utteranceOver(), 30000);                           \
        samples = capture->utterance();                                                      \
        capture->skip();                                                                     \
    } while (false)

} // namespace

void TestSpeechService::initTestCase()
{
    // The test stops and starts the speech service: never a real session's.
    const QString desktop = qEnvironmentVariable("LADOMER_DESKTOP_DIR");
    if (desktop.isEmpty() || !qEnvironmentVariable("XDG_RUNTIME_DIR").startsWith(desktop))
        QSKIP("runs only inside scripts/with-desktop.sh, which gives it a speech service of its own");
    QVERIFY2(qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS"), "SPEECHD_ADDRESS would lead outside the desktop");
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/speech-dispatcher")),
             "speech-dispatcher is not installed: scripts/install-deps.sh test");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty(),
             "pacat is not installed: scripts/install-deps.sh test");

    // The service reads its settings from here, not from the user's own.
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    QVERIFY(QDir(m_config->path()).mkpath(QStringLiteral("speech-dispatcher")));
    m_previousConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));

    m_previousPresenter = MessageBox::setPresenter(
        [this](const MessageBox::Request &request) { m_boxes.push_back(request); });

    capture = new SoundCapture;
    QVERIFY(capture->start());
}

void TestSpeechService::cleanupTestCase()
{
    if (!capture)
        return;
    m_form.reset();
    stopService();
    capture->stop();
    delete capture;
    capture = nullptr;
    MessageBox::setPresenter(std::move(m_previousPresenter));
    if (m_previousConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_previousConfigHome);
}

void TestSpeechService::init()
{
    m_boxes.clear();
}

void TestSpeechService::cleanup()
{
    m_form.reset();
    disableAutospawn(false);
}

void TestSpeechService::startForm()
{
    capture->skip();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestSpeechService::disableAutospawn(bool disable)
{
    QFile config(m_config->filePath(QStringLiteral("speech-dispatcher/speechd.conf")));
    if (!disable) {
        config.remove();
        return;
    }
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("DisableAutoSpawn\n");
}

void TestSpeechService::stopService()
{
    const pid_t pid = servicePid();
    if (!pid)
        return;
    // The service can hang on SIGTERM while it speaks.
    QCOMPARE(::kill(pid, SIGTERM), 0);
    if (!QTest::qWaitFor([pid] { return processGone(pid); }, 2000))
        ::kill(pid, SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 10000);
}

void TestSpeechService::startUpWithoutServiceShowsBoxOnce()
{
    stopService();
    disableAutospawn(true);

    // The window shows first; the engine finds no service on its own thread.
    TForm1 form;
    QVERIFY(m_boxes.empty());
    QVERIFY(showAndActivate(form));
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), size_t(1), 10000);
    QCOMPARE(m_boxes.front().text, QStringLiteral("установите Speech API"));
    QCOMPARE(m_boxes.front().caption, QStringLiteral("ошибка"));
    QVERIFY(m_boxes.front().owner == &form);
    QVERIFY(!form.SpeechControl);

    form.RichEdit1->setPlainText(QStringLiteral("Мой дядя самых честных правил,"));
    form.N5->trigger();
    QCOMPARE(form.RichEdit2->line(0).trimmed(), QStringLiteral("9"));
    form.N9->trigger();
    QCOMPARE(m_boxes.size(), size_t(1));
}

void TestSpeechService::greetingIsHeard()
{
    QTRY_VERIFY_WITH_TIMEOUT(capture->flowing(), 10000);
    startForm();
    QVERIFY(m_form->SpeechControl);
    std::vector<double> greeting;
    LISTEN_TO_UTTERANCE(greeting);
    const double seconds = double(greeting.size()) / sampleRate;
    qInfo("greeting heard for %.2f s at %.0f Hz", seconds, medianPitch(greeting));
    QVERIFY2(seconds > 0.5 && seconds < 5, qPrintable(QString::number(seconds)));
    QVERIFY(servicePid() != 0);
    QVERIFY(m_boxes.empty());
}

void TestSpeechService::femaleVoiceIsHigherThanMale()
{
    startForm();
    std::vector<double> samples;
    LISTEN_TO_UTTERANCE(samples);
    m_form->RichEdit1->setPlainText(oneginText(2));

    m_form->N9->trigger();
    LISTEN_TO_UTTERANCE(samples);
    const double female = medianPitch(samples);

    m_form->N15->trigger();
    LISTEN_TO_UTTERANCE(samples);
    const double male = medianPitch(samples);

    qInfo("Прочитать [жен] at %.0f Hz, Прочитать [муж] at %.0f Hz", female, male);
    QVERIFY2(male > 60 && female > 1.3 * male,
             qPrintable(QStringLiteral("female %1 Hz, male %2 Hz").arg(female).arg(male)));
    QVERIFY(m_boxes.empty());
}

void TestSpeechService::serviceKilledMidReadingIsStartedAgain()
{
    startForm();
    std::vector<double> samples;
    LISTEN_TO_UTTERANCE(samples);

    m_form->RichEdit1->setPlainText(oneginText(14));
    m_form->N9->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(capture->soundStarted(), 15000);
    const pid_t killed = servicePid();
    QVERIFY(killed);
    QCOMPARE(::kill(killed, SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(killed), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(capture->quietFor(900), 15000);
    capture->skip();

    // The next command finds the service gone, starts it again and is heard,
    // in the voice it chose.
    m_form->RichEdit1->setPlainText(oneginText(1));
    m_form->N15->trigger();
    LISTEN_TO_UTTERANCE(samples);
    const double male = medianPitch(samples);
    qInfo("after the restart Прочитать [муж] at %.0f Hz", male);
    QVERIFY2(male > 60 && male < 150, qPrintable(QString::number(male)));
    QVERIFY(servicePid() != 0);
    QVERIFY(servicePid() != killed);
    QVERIFY(m_boxes.empty());
}

void TestSpeechService::serviceKilledAndNotRestartableIsReported()
{
    startForm();
    std::vector<double> samples;
    LISTEN_TO_UTTERANCE(samples);

    const pid_t killed = servicePid();
    QVERIFY(killed);
    QCOMPARE(::kill(killed, SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(killed), 10000);
    disableAutospawn(true);

    m_form->RichEdit1->setPlainText(oneginText(1));
    m_form->N9->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), size_t(1), 10000);
    QVERIFY2(m_boxes.front().text.startsWith(
                 QStringLiteral("Связь со службой речи speech-dispatcher прервалась")),
             qPrintable(m_boxes.front().text));
    QCOMPARE(m_boxes.front().caption, QCoreApplication::applicationName());
    QVERIFY(m_boxes.front().owner == m_form.get());
    QVERIFY(m_form->SpeechControl);

    // Once the service can start again, the next command is heard; the failed
    // command left no second report behind.
    disableAutospawn(false);
    capture->skip();
    m_form->N15->trigger();
    LISTEN_TO_UTTERANCE(samples);
    QVERIFY(!samples.empty());
    QCOMPARE(m_boxes.size(), size_t(1));
}

void TestSpeechService::longReadingAndBurstLeaveWindowResponsive()
{
    startForm();
    std::vector<double> samples;
    LISTEN_TO_UTTERANCE(samples);

    // Commands as fast as a poet can click: the first of them is heard.
    m_form->RichEdit1->setPlainText(oneginText(1));
    for (int i = 0; i < 50; ++i) {
        m_form->N10->trigger();
        m_form->N15->trigger();
        m_form->N81->trigger();
    }
    QTRY_VERIFY_WITH_TIMEOUT(capture->soundStarted(), 15000);

    // 10 MB of verse read aloud: the service takes a minute to take it in, and
    // the window goes on serving events and counting meanwhile.
    m_form->RichEdit1->setPlainText(oneginText(260000));
    m_form->N9->trigger();
    bool served = false;
    QMetaObject::invokeMethod(this, [&served] { served = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(served, 5000);
    m_form->RichEdit1->setPlainText(QStringLiteral("Мой дядя самых честных правил,"));
    m_form->N5->trigger();
    QCOMPARE(m_form->RichEdit2->line(0), QStringLiteral("9"));
    QVERIFY(m_boxes.empty());

    // Closing with all that still on its way neither hangs nor fails.
    m_form.reset();
    QVERIFY(m_boxes.empty());
}

void TestSpeechService::stopSilencesAtOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Остановить чтение") << "StopReading";
    QTest::newRow("Escape in the window") << "Escape";
    QTest::newRow("Очистить") << "N7";
    QTest::newRow("leaving the program") << "close";
}

void TestSpeechService::stopSilencesAtOnce()
{
    QFETCH(QString, command);
    startForm();
    std::vector<double> samples;
    LISTEN_TO_UTTERANCE(samples);

    // A reading with praise queued behind it, stopped once it is well under way.
    m_form->RichEdit1->setPlainText(oneginText(14));
    m_form->N81->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(capture->soundStarted(), 15000);
    const int spoken = capture->now();
    QTRY_VERIFY_WITH_TIMEOUT(capture->now() - spoken > 25, 5000);
    QVERIFY2(!capture->quietFor(200), "the reading paused before it was stopped");

    const int stopped = capture->now();
    if (command == "StopReading") {
        m_form->StopReading->trigger();
    } else if (command == "Escape") {
        m_form->RichEdit1->setFocus();
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
    } else if (command == "N7") {
        m_form->N7->trigger();
        QCOMPARE(m_form->RichEdit1->lineCount(), 0);
    } else {
        m_form->close();
        m_form.reset();
    }
    // Neither the rest of the reading nor the praise queued behind it.
    QTRY_VERIFY_WITH_TIMEOUT(capture->now() - stopped > 150, 10000);
    const int heard = capture->soundAfterMs(stopped);
    qInfo("%s: sound for %d ms after the command", qPrintable(command), heard);
    QVERIFY2(heard <= 300, qPrintable(QString::number(heard)));
    QVERIFY(m_boxes.empty());

    // The engine reads again on the next command.
    if (m_form) {
        capture->skip();
        m_form->RichEdit1->setPlainText(oneginText(1));
        m_form->N15->trigger();
        LISTEN_TO_UTTERANCE(samples);
        QVERIFY(!samples.empty());
    }
}

void TestSpeechService::stopCutsLongTextBeingHandedOver()
{
    startForm();
    std::vector<double> samples;
    LISTEN_TO_UTTERANCE(samples);

    // A reading is heard while 10 MB of verse is still being handed to the
    // service behind it: the engine's thread is busy sending.
    m_form->RichEdit1->setPlainText(oneginText(14));
    m_form->N9->trigger();
    m_form->RichEdit1->setPlainText(oneginText(260000));
    m_form->N15->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(capture->soundStarted(), 15000);
    const int spoken = capture->now();
    QTRY_VERIFY_WITH_TIMEOUT(capture->now() - spoken > 25, 5000);

    const int stopped = capture->now();
    m_form->StopReading->trigger();
    // Silence, and the long text never comes.
    QTRY_VERIFY_WITH_TIMEOUT(capture->now() - stopped > 250, 10000);
    const int heard = capture->soundAfterMs(stopped);
    qInfo("sound for %d ms after the command", heard);
    QVERIFY2(heard <= 300, qPrintable(QString::number(heard)));
    QVERIFY(m_boxes.empty());

    capture->skip();
    m_form->RichEdit1->setPlainText(oneginText(1));
    m_form->N9->trigger();
    LISTEN_TO_UTTERANCE(samples);
    QVERIFY(!samples.empty());
    QVERIFY(m_boxes.empty());
}

void TestSpeechService::serviceThatStopsAnsweringIsReported()
{
    startForm();
    std::vector<double> samples;
    LISTEN_TO_UTTERANCE(samples);
    const pid_t frozen = servicePid();
    QVERIFY(frozen);
    QCOMPARE(::kill(frozen, SIGSTOP), 0);
    struct Thaw
    {
        pid_t pid;
        ~Thaw() { ::kill(pid, SIGCONT); }
    } thaw{frozen};

    // The reading waits on a service that never answers: the user is told so.
    m_form->RichEdit1->setPlainText(oneginText(1));
    m_form->N9->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_boxes.empty(), 10000);
    QCOMPARE(m_boxes.front().text, QStringLiteral("Служба речи speech-dispatcher не отвечает."));
    QVERIFY(m_boxes.front().owner == m_form.get());

    // A later command is not swallowed, and leaving does not wait for the service.
    const size_t before = m_boxes.size();
    m_form->N15->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(m_boxes.size() > before, 10000);
    QElapsedTimer leaving;
    leaving.start();
    m_form->close();
    m_form.reset();
    const qint64 ms = leaving.elapsed();
    qInfo("left in %lld ms", static_cast<long long>(ms));
    QVERIFY2(ms < 500, qPrintable(QString::number(ms)));

    ::kill(frozen, SIGCONT);
    stopService();
}

QTEST_MAIN(TestSpeechService)
#include "tst_speech_service.moc"
