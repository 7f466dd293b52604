// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Layout.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "counting/Syllables.h"
#include "pane/FormattedText.h"
#include "pane/PasteJob.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

// Whatever the poet pastes and however the window is sized, the counts stay
// what the vowel rule gives, beside their lines, and the verse stays as pasted.
//
// Faults once found, and where each is held:
// | fault                                                        | test (row)                                  |
// |--------------------------------------------------------------|---------------------------------------------|
// | 10 MB of verse, a 1 MB line, NUL, mixed line ends pasted     | pastedFromOtherProgram                      |
// | window at its minimum size or maximised, one or two pairs    | extremeWindowSizes                          |
// | pasted HTML's style sheet or image on a FIFO froze the window | richTextReachesNothingOutside (FIFO rows)   |
// | a style sheet on /dev/zero: out of memory, then no exit      | richTextReachesNothingOutside (/dev/zero)   |
// | pasted HTML opened any file it named                         | richTextReachesNothingOutside (file rows)   |
// | tables or lists nested 10,000 deep froze the window          | deepNestingIsFlattened                      |
// | 50 MB of HTML: 48 s frozen and 3.1 GB                        | largeRichTextGoesInPlain; bench_paste       |
// | U+FDD0, U+FDD1 broke a line, no-break spaces became blanks   | tst_clipboard charactersSurviveCopyAndPaste |
// | a clipboard owner that never answers froze a paste for 15 s  | tst_clipboard silentOwnerLeavesTheText      |
class TestRobustness final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pastedFromOtherProgram_data();
    void pastedFromOtherProgram();
    void richTextReachesNothingOutside_data();
    void richTextReachesNothingOutside();
    void deepNestingIsFlattened_data();
    void deepNestingIsFlattened();
    void largeRichTextGoesInPlain();
    void outOfMemoryLeavesThePane();
    void extremeWindowSizes_data();
    void extremeWindowSizes();

private:
    std::unique_ptr<RecordedSeams> m_seams;
    std::unique_ptr<TForm1> m_form;
};

namespace {

QString normalisedLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The first text line at which the count pane does not hold that line's count.
int firstMiscount(const Pane &text, const Pane &counts)
{
    for (int i = 0; i < text.lineCount(); ++i) {
        if (counts.line(i) != countText(text.line(i)))
            return i;
    }
    return -1;
}

// While alive, the process may take only so many more bytes of address space.
class AddressSpaceLimit final
{
public:
    explicit AddressSpaceLimit(qint64 more)
    {
        getrlimit(RLIMIT_AS, &m_previous);
        QFile status(QStringLiteral("/proc/self/status"));
        qint64 used = 0;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    used = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
            }
        }
        rlimit limit = m_previous;
        limit.rlim_cur = rlim_t(used + more);
        m_set = used > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_previous); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;
    bool isSet() const { return m_set; }

private:
    rlimit m_previous{};
    bool m_set = false;
};

} // namespace

void TestRobustness::init()
{
    m_seams = std::make_unique<RecordedSeams>();
    m_form = std::make_unique<TForm1>();
    QVERIFY(showAndActivate(*m_form));
}

void TestRobustness::cleanup()
{
    m_form.reset();
    m_seams.reset();
}

void TestRobustness::pastedFromOtherProgram_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expectedText");

    const QString utf8 = QStringLiteral("UTF8_STRING");
    const QString tenMegabytes = oneginText(260000);
    QTest::newRow("10 MB of verse") << utf8 << tenMegabytes.toUtf8() << tenMegabytes;
    // With the scheme off a line goes in whole, however long.
    const QString megabyteLine = QString(1 << 20, QChar(u'ы'));
    QTest::newRow("one 1 MB line") << utf8 << megabyteLine.toUtf8() << megabyteLine;
    const QString odd = QStringLiteral("а") + QChar(0) + QStringLiteral("я\nשלום мир\nза\u0301мок е\u0308\n🌙 луна 🌙");
    QTest::newRow("NUL, right-to-left, combining marks and emoji") << utf8 << odd.toUtf8() << odd;
    QTest::newRow("Windows, Mac and Unix line ends mixed")
        << utf8 << QByteArray("\xd0\xb0\r\n\xd0\xbe\xd0\xbe\r\xd1\x83\n\xd1\x8b") << QStringLiteral("а\nоо\nу\nы");
    QTest::newRow("rich text: table, picture and link")
        << QStringLiteral("text/html")
        << QByteArray("<p>Мороз и <b>солнце</b></p>"
                      "<table><tr><td>день</td><td>чудесный</td></tr></table>"
                      "<p>Ещё ты <img src=\"data:image/png;base64,iVBORw0KGgo=\"> <a href=\"https://example.org/\">дремлешь</a></p>")
        << QStringLiteral("Мороз и солнце\nдень\nчудесный\nЕщё ты  дремлешь");
}

void TestRobustness::pastedFromOtherProgram()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedText);

    QVERIFY(copyInOtherProgram(target, content));
    m_form->N4->trigger();
    Pane &text = *m_form->RichEdit1;
    Pane &counts = *m_form->RichEdit2;
    QCOMPARE(text.wholeText(), normalisedLineEnds(expectedText));

    m_form->N5->trigger();
    QCOMPARE(firstMiscount(text, counts), -1);

    // One arrow step, then the far end: the panes grow equal and show the same lines.
    for (const auto action : {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderToMaximum}) {
        m_form->ScrollBar1->triggerAction(action);
        QCOMPARE(text.lineCount(), counts.lineCount());
        QCOMPARE(text.textCursor().blockNumber(), counts.textCursor().blockNumber());
        QCOMPARE(topLine(text), topLine(counts));
    }
    // Lengthening added only empty lines after the verse.
    const QString after = text.wholeText();
    const QString pasted = normalisedLineEnds(expectedText);
    QVERIFY(after.startsWith(pasted));
    QCOMPARE(after.mid(pasted.size()), QString(after.size() - pasted.size(), QLatin1Char('\n')));
    QCOMPARE(firstMiscount(text, counts), -1);
}

void TestRobustness::richTextReachesNothingOutside_data()
{
    // %1 stands for a path in a folder of the test's own: "pipe" a FIFO that
    // nobody writes to, "watched" a file whose opening is seen.
    QTest::addColumn<QString>("html");

    QTest::newRow("style sheet on a FIFO") << "<link rel=\"stylesheet\" href=\"%1/pipe\">";
    QTest::newRow("image on a FIFO") << "<img src=\"file://%1/pipe\">";
    QTest::newRow("style sheet import of a FIFO") << "<style>@import url(\"%1/pipe\");</style>";
    QTest::newRow("background image on a FIFO") << "<p style=\"background-image: url(%1/pipe)\">x</p>";
    QTest::newRow("style sheet on /dev/zero") << "<link rel=\"stylesheet\" href=\"/dev/zero\">";
    QTest::newRow("image on /dev/zero") << "<img src=\"/dev/zero\" width=\"10\">";
    QTest::newRow("style sheet in a file") << "<link rel=\"stylesheet\" type=\"text/css\" href=\"file://%1/watched\">";
    QTest::newRow("image in a file") << "<img src=\"%1/watched\">";
    QTest::newRow("image in the program's resources") << "<img src=\"qrc:/icons/16x16/apps/ladomer.png\">";
    QTest::newRow("table background in a file") << "<table background=\"%1/watched\"><tr><td>x</td></tr></table>";
}

void TestRobustness::richTextReachesNothingOutside()
{
    QFETCH(QString, html);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pipe = folder.filePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile watched(folder.filePath(QStringLiteral("watched")));
    QVERIFY(watched.open(QIODevice::WriteOnly));
    watched.write("p { font-weight: 700; }");
    watched.close();
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN | IN_ACCESS) >= 0);

    const QString verse = QStringLiteral("Мороз и солнце; день чудесный!");
    const QString content = QStringLiteral("<meta charset=\"utf-8\">") + html.arg(folder.path())
        + QStringLiteral("<p>") + verse + QStringLiteral("</p>");
    QVERIFY(copyInOtherProgram(QStringLiteral("text/html"), content.toUtf8()));
    m_form->N4->trigger();

    const QStringList lines = m_form->RichEdit1->wholeText().split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(verse), qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(m_seams->boxes().empty());
    char events[4096];
    const ssize_t seen = read(watch, events, sizeof events);
    close(watch);
    QCOMPARE(seen, ssize_t(-1)); // nothing in the folder was opened
}

void TestRobustness::deepNestingIsFlattened_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expectedText");

    const int depth = 10000;
    QTest::newRow("tables 10,000 deep")
        << QStringLiteral("<table><tr><td>").repeated(depth) + QStringLiteral("глубоко")
            + QStringLiteral("</td></tr></table>").repeated(depth) + QStringLiteral("<p>после</p>")
        << QStringLiteral("глубоко\nпосле");
    QTest::newRow("lists 10,000 deep, a line at each level")
        << QStringLiteral("<ul><li>ах").repeated(depth) + QStringLiteral("</li></ul>").repeated(depth)
        << QStringList(depth, QStringLiteral("ах")).join(QLatin1Char('\n'));
    QTest::newRow("blocks 10,000 deep, never closed")
        << QStringLiteral("<div><blockquote>ох").repeated(depth) << QStringList(depth, QStringLiteral("ох")).join(QLatin1Char('\n'));
    QTest::newRow("spans 10,000 deep in one line")
        << QStringLiteral("<span style=\"font-weight:700\">у").repeated(depth) << QStringLiteral("у").repeated(depth);
}

void TestRobustness::deepNestingIsFlattened()
{
    QFETCH(QString, html);
    QFETCH(QString, expectedText);

    QVERIFY(copyInOtherProgram(QStringLiteral("text/html"), html.toUtf8()));
    bool served = false;
    QMetaObject::invokeMethod(this, [&served] { served = true; }, Qt::QueuedConnection);
    m_form->N4->trigger();

    QVERIFY(served); // the window went on with its events meanwhile
    QCOMPARE(m_form->RichEdit1->wholeText(), expectedText);
    QVERIFY(m_seams->boxes().empty());
    bool flattened = false;
    FormattedText::fromHtml(html, &flattened);
    QVERIFY(flattened);
}

void TestRobustness::largeRichTextGoesInPlain()
{
    // Rich text beyond what the importer is given, without a plain-text form.
    const QStringList lines = oneginText(200000).split(QLatin1Char('\n'));
    QString html;
    for (const QString &line : lines)
        html += line.isEmpty() ? QStringLiteral("<p><br></p>\n")
                               : QStringLiteral("<p style=\"white-space: pre-wrap\"><b>") + line.toHtmlEscaped()
                + QStringLiteral("</b></p>\n");
    QVERIFY(html.size() > PasteJob::maxImportChars);
    QVERIFY(copyInOtherProgram(QStringLiteral("text/html"), html.toUtf8()));

    m_form->N4->trigger();

    QCOMPARE(m_form->RichEdit1->wholeText(), lines.join(QLatin1Char('\n')));
    QVERIFY2(m_form->Memo1->line(0).contains(QStringLiteral("вставлен простой текст")),
             qPrintable(m_form->Memo1->line(0)));
    QVERIFY(m_seams->boxes().empty());
}

void TestRobustness::outOfMemoryLeavesThePane()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer ends the process at a failed allocation instead of reporting it");
#endif
    Pane &text = *m_form->RichEdit1;
    text.setPlainText(oneginText(10));
    const QString before = text.wholeText();
    const QByteArray huge = QByteArray("Мой дядя самых честных правил,\n").repeated(2 << 20);
    QVERIFY(copyInOtherProgram(QStringLiteral("UTF8_STRING"), huge));

    {
        // Less memory than the clipboard needs.
        const AddressSpaceLimit limit(qint64(huge.size()) / 2);
        QVERIFY(limit.isSet());
        m_form->N4->trigger();
    }

    QCOMPARE(text.wholeText(), before);
    QCOMPARE(m_seams->boxes().size(), size_t(1));
    QCOMPARE(m_seams->boxes().front().text, QStringLiteral("Недостаточно памяти для этой команды."));
    // The program goes on.
    QVERIFY(copyInOtherProgram(QStringLiteral("UTF8_STRING"), QByteArray("Я помню чудное мгновенье")));
    text.clear();
    m_form->N4->trigger();
    QCOMPARE(text.wholeText(), QStringLiteral("Я помню чудное мгновенье"));
}

void TestRobustness::extremeWindowSizes_data()
{
    QTest::addColumn<bool>("twoWindows");
    QTest::addColumn<bool>("maximised");

    QTest::newRow("minimum size, one pair") << false << false;
    QTest::newRow("minimum size, two pairs") << true << false;
    QTest::newRow("maximised, one pair") << false << true;
    QTest::newRow("maximised, two pairs") << true << true;
}

void TestRobustness::extremeWindowSizes()
{
    QFETCH(bool, twoWindows);
    QFETCH(bool, maximised);

    m_form->RichEdit1->setPlainText(oneginText(20000));
    m_form->RichEdit3->setPlainText(oneginText(3000));
    if (twoWindows)
        m_form->N12->trigger();
    m_form->N5->trigger();
    m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);

    QTRY_VERIFY(m_form->frameGeometry().size() != m_form->geometry().size());
    if (maximised) {
        m_form->showMaximized();
        QTRY_VERIFY(m_form->frameGeometry().width() > 1000);
    } else {
        m_form->resize(10, 10);
        QTRY_COMPARE(m_form->frameGeometry().size(), QSize(620, 326));
    }
    QTRY_COMPARE(m_form->RichEdit1->height(), m_form->Memo1->y() - 10);

    // The rule holds for the size the window has.
    WindowLayout actual;
    actual.richEdit1 = m_form->RichEdit1->geometry();
    actual.richEdit2 = m_form->RichEdit2->geometry();
    actual.richEdit3 = m_form->RichEdit3->geometry();
    actual.richEdit4 = m_form->RichEdit4->geometry();
    actual.scrollBar1 = m_form->ScrollBar1->geometry();
    actual.memo1 = m_form->Memo1->geometry();
    const WindowLayout expected = layoutFor(actual, m_form->outerSize(), twoWindows);
    QCOMPARE(actual.richEdit1, expected.richEdit1);
    QCOMPARE(actual.scrollBar1, expected.scrollBar1);
    QCOMPARE(actual.memo1, expected.memo1);
    QCOMPARE(m_form->RichEdit3->isVisible(), twoWindows);

    // Nothing overlaps but the count pane's one-pixel border under the text
    // pane's, and everything lies inside the client area.
    QList<QWidget *> shown{m_form->RichEdit2, m_form->RichEdit1, m_form->ScrollBar1, m_form->Memo1};
    if (twoWindows)
        shown << m_form->RichEdit3 << m_form->RichEdit4;
    const QRect client = m_form->centralWidget()->rect();
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY2(client.contains(shown[i]->geometry()), qPrintable(shown[i]->objectName()));
        QVERIFY(shown[i]->width() > 0 && shown[i]->height() > 0);
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect overlap = shown[i]->geometry().intersected(shown[j]->geometry());
            const bool border = i == 0 && j == 1 && overlap.width() <= 1;
            QVERIFY2(overlap.isEmpty() || border,
                     qPrintable(shown[i]->objectName() + QLatin1String(" overlaps ") + shown[j]->objectName()));
        }
    }

    // The counts are still beside their lines after a scroll at this size.
    m_form->ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(topLine(*m_form->RichEdit1), topLine(*m_form->RichEdit2));
    QCOMPARE(firstMiscount(*m_form->RichEdit1, *m_form->RichEdit2), -1);
    if (twoWindows) {
        QCOMPARE(topLine(*m_form->RichEdit3), topLine(*m_form->RichEdit4));
        QCOMPARE(firstMiscount(*m_form->RichEdit3, *m_form->RichEdit4), -1);
    }
}

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
