// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "pane/ErrorReport.h"
#include "pane/Pane.h"
#include "app/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <utility>

RecordingEngine::RecordingEngine(std::shared_ptr<std::vector<EngineCall>> calls)
    : m_calls(std::move(calls))
{
}

void RecordingEngine::select(int voice)
{
    m_calls->push_back({QStringLiteral("Select"), voice});
}

void RecordingEngine::speak(const QString &text)
{
    m_calls->push_back({QStringLiteral("Speak"), text});
}

void RecordingEngine::stop()
{
    m_calls->push_back({QStringLiteral("Stop"), {}});
}

RecordedSeams::RecordedSeams()
    : m_calls(std::make_shared<std::vector<EngineCall>>())
{
    m_previousFactory = TAxControl::setFactory([this](const QUuid &, const SpeechEngine::Reports &reports)
                                                   -> std::unique_ptr<SpeechEngine> {
        // Thrown before m_reports is set, so after a failed creation the reports of the last
        // engine made remain.
        if (m_failCreation)
            throw Failure(QStringLiteral("no speech engine in this test"));
        m_reports = reports;
        return std::make_unique<RecordingEngine>(m_calls);
    });
    m_previousPresenter = MessageBox::setPresenter(
        [this](const MessageBox::Request &request) { m_boxes.push_back(request); });
}

RecordedSeams::~RecordedSeams()
{
    // Both installed lambdas hold this object, so they must be out before it is gone. Nested
    // instances have to end in reverse order, since each puts back what it found.
    TAxControl::setFactory(std::move(m_previousFactory));
    MessageBox::setPresenter(std::move(m_previousPresenter));
}

QStringList oneginLines()
{
    QFile file(QStringLiteral(LADOMER_TEST_DATA "/onegin.txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the verse fixture %s", qPrintable(file.fileName()));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece: "a\nb\n" splits into "a", "b" and "", and
    // only the first two are verse.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString oneginText(int lines)
{
    static const QStringList verse = oneginLines();
    QStringList out;
    out.reserve(lines);
    // With a verse of 3 lines and 5 wanted, the first pass adds 3 and the second 2. The verse
    // needs at least one line for the loop to advance.
    while (out.size() < lines)
        out += verse.mid(0, lines - out.size());
    return out.join(QLatin1Char('\n'));
}

bool showAndActivate(TForm1 &form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

int topLine(const Pane &pane)
{
    return pane.cursorForPosition(QPoint(1, 1)).blockNumber();
}

bool copyInOtherProgram(const QString &target, const QByteArray &content)
{
    QClipboard &clipboard = *QApplication::clipboard();
    // Watching starts before xclip does, so that its change of owner cannot be missed.
    QSignalSpy changed(&clipboard, &QClipboard::dataChanged);
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(content);
    // xclip reads its input to the end; without this it would go on waiting for more and not
    // finish.
    xclip.closeWriteChannel();
    // xclip serves the clipboard from a child of its own and returns before
    // that child owns it: the owner has changed once the clipboard says so.
    if (!xclip.waitForFinished(10000) || xclip.exitCode() != 0)
        return false;
    // Qt offers the X target UTF8_STRING under the MIME type text/plain.
    const QString mimeType = target == QLatin1String("UTF8_STRING") ? QStringLiteral("text/plain") : target;
    return QTest::qWaitFor([&] {
        // The format alone proves nothing, as the clipboard's earlier content may have had it too.
        return !changed.isEmpty() && !clipboard.ownsClipboard() && clipboard.mimeData()
            && clipboard.mimeData()->hasFormat(mimeType);
    });
}

QByteArray pasteInOtherProgram(const QString &target)
{
    QProcess xclip;
    QSignalSpy finished(&xclip, &QProcess::finished);
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"), target});
    // The spy's wait keeps the event loop running; QProcess::waitForFinished would block the
    // thread that must serve xclip when this program owns the clipboard.
    if (!finished.wait(20000))
        return "<xclip did not finish>";
    return xclip.readAllStandardOutput();
}
