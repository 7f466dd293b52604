#include "app/Layout.h"
#include "pane/Pane.h"
#include "app/Unit1.h"
#include "counting/Syllables.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>

// Whatever the poet pastes and however the window is sized, the counts stay
// what the vowel rule gives, beside their lines, and the verse stays as pasted.
class TestRobustness final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pastedFromOtherProgram_data();
    void pastedFromOtherProgram();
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
