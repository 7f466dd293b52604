// The count pass on long verses against the floor of loading the same text
// into a pane of the same kind.
#include "BenchSupport.h"

#include "pane/MessageBox.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "speech/SpeechEngine.h"
#include "speech/axControl.h"

#include <QAction>
#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // No speech and no boxes: only the counting is measured.
    TAxControl::setFactory([](const QUuid &, const SpeechEngine::Reports &) { return std::unique_ptr<SpeechEngine>(); });
    MessageBox::setPresenter([](const MessageBox::Request &) {});

    TForm1 form;
    form.show();
    QApplication::processEvents();

    std::printf("%-8s %10s %10s %8s %10s\n", "lines", "floor s", "pass s", "ratio", "peak MiB");
    for (const int lines : {1000, 10000, 100000}) {
        const QString text = Bench::verse(lines);

        const double floor = Bench::loadFloorSeconds(form, text, 3);

        const double pass = Bench::medianSeconds(
            3, [&] { form.RichEdit1->setPlainText(text); }, [&] { form.N5->trigger(); });

        std::printf("%-8d %10.4f %10.4f %8.2f %10.1f\n", lines, floor, pass, pass / floor,
                    Bench::peakMemoryMiB());
        std::fflush(stdout);
    }
    return 0;
}
