// The live scheme: one keystroke in the middle of a long verse with the scheme
// on (key event to marks, scheme line and count updated), and turning the
// scheme on for a long verse against the count pass of the same verse.
#include "BenchSupport.h"

#include "pane/MessageBox.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "scansion/SchemeController.h"
#include "speech/SpeechEngine.h"
#include "speech/axControl.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double percentile(std::vector<double> times, double share)
{
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, size_t(share * double(times.size())))];
}

void press(QWidget *widget, int key, const QString &text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

// Seconds until the scheme's first scan has ended, the event loop running.
double schemeOn(TForm1 &form)
{
    QElapsedTimer timer;
    timer.start();
    form.N31->trigger();
    while (form.Scheme1->isScanning())
        QApplication::processEvents();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TAxControl::setFactory([](const QUuid &, const SpeechEngine::Reports &) { return std::unique_ptr<SpeechEngine>(); });
    MessageBox::setPresenter([](const MessageBox::Request &) {});

    std::printf("%-8s %10s %10s %8s %10s %10s %10s\n", "lines", "pass s", "on s", "ratio", "key p50 ms",
                "key p99 ms", "peak MiB");
    for (const int lines : {1000, 100000}) {
        TForm1 form;
        form.show();
        QApplication::processEvents();
        const QString text = Bench::verse(lines);

        const double pass = Bench::medianSeconds(
            3, [&] { form.RichEdit1->setPlainText(text); }, [&] { form.N5->trigger(); });

        // Fresh scans each time: the engine's own cache of lines is emptied by a new window.
        std::vector<double> on;
        for (int run = 0; run < 3; ++run) {
            TForm1 fresh;
            fresh.show();
            fresh.RichEdit1->setPlainText(text);
            QApplication::processEvents();
            on.push_back(schemeOn(fresh));
        }
        const double turnOn = percentile(on, 0.5);

        // The window under test: counted, then the scheme on, so every keystroke recounts too.
        form.RichEdit1->setPlainText(text);
        form.N5->trigger();
        schemeOn(form);
        Pane &pane = *form.RichEdit1;
        pane.setFocus();
        QTextCursor cursor(pane.document()->findBlockByNumber(lines / 2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        pane.setTextCursor(cursor);
        QApplication::processEvents();

        std::vector<double> keys;
        for (int i = 0; i < 1000; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (i % 2 == 0)
                press(&pane, Qt::Key_unknown, QString(QChar(u'а' + i % 20)));
            else
                press(&pane, Qt::Key_Backspace, QString());
            // The marks and the scheme pane are painted from the event loop.
            QApplication::processEvents();
            keys.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double p50 = percentile(keys, 0.5);
        const double p99 = percentile(keys, 0.99);
        std::printf("%-8d %10.4f %10.4f %8.2f %10.3f %10.3f %10.1f\n", lines, pass, turnOn, turnOn / pass, p50,
                    p99, Bench::peakMemoryMiB());
        std::fflush(stdout);
        const QByteArray what = QByteArray::number(lines);
        Bench::printGoal(("keystroke p99 ms, " + what + " lines").constData(), p99, 4.0);
        if (lines == 100000)
            Bench::printGoal("scheme on / count pass, 100000 lines", turnOn / pass, 1.5);
    }
    return 0;
}
