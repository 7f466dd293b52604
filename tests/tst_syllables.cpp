// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "counting/Syllables.h"

#include <QTest>

// Checks the two layers of the counter: CountSyllables gives the number for a line, countText the
// text shown for it, which is empty for a blank line.
class TestSyllables final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countSyllables_data();
    void countSyllables();
    void countText_data();
    void countText();
};

void TestSyllables::countSyllables_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty line") << QString() << 0;
    QTest::newRow("Pushkin's line") << QStringLiteral("Мороз и солнце; день чудесный!") << 9;
    QTest::newRow("every occurrence counts") << QStringLiteral("аа") << 2;
    QTest::newRow("all ten small vowels") << QStringLiteral("аеёиоуыэюя") << 10;
    QTest::newRow("all ten capital vowels") << QStringLiteral("АЕЁИОУЫЭЮЯ") << 10;
    QTest::newRow("capitals: Ель") << QStringLiteral("Ель") << 1;
    QTest::newRow("capitals: Юла") << QStringLiteral("Юла") << 2;
    QTest::newRow("capitals: ЁЖ") << QStringLiteral("ЁЖ") << 1;
    QTest::newRow("й ъ ь are not vowels") << QStringLiteral("йЙъЪьЬ") << 0;
    QTest::newRow("consonants only") << QStringLiteral("вскрзд") << 0;
    QTest::newRow("Latin vowels never count") << QStringLiteral("Mama AEIOUY aeiouy") << 0;
    QTest::newRow("Latin look-alikes of а е о") << QStringLiteral("aeoAEO") << 0;
    QTest::newRow("digits and punctuation") << QStringLiteral("1234567890 .,;:!?-—«»") << 0;
    QTest::newRow("decomposed ё counts once") << QStringLiteral("е\u0308ж Е\u0308Ж") << 2;
    // An и followed by a combining breve is й, so only the о counts. The counter must look at the
    // mark after the letter and not at the letter alone.
    QTest::newRow("decomposed й is not a vowel") << QStringLiteral("Мои\u0306 И\u0306") << 1;
    QTest::newRow("stress mark keeps its vowel") << QStringLiteral("за\u0301мок") << 2;
    // Composing the line to NFC before counting would break this row: И with a grave would become
    // one precomposed letter, and the next row expects such letters in lower case to count 0.
    // splitLine differs there, reading ѐ and ѝ as е and и.
    QTest::newRow("grave stress mark keeps its vowel") << QStringLiteral("не\u0300изме\u0301нной И\u0300") << 5;
    QTest::newRow("precomposed ѐ ѝ are not Russian vowels") << QStringLiteral("\u0450\u045D") << 0;
    QTest::newRow("Ukrainian і ї є are not Russian vowels") << QStringLiteral("іїєІЇЄ") << 0;
    // QString carries its length, so a NUL does not end the line and the о behind it still counts.
    QTest::newRow("NUL and lone surrogates are ignored")
        << (QStringLiteral("а") + QChar(0) + QChar(0xD800) + QStringLiteral("о") + QChar(0xDC00)) << 2;
    QTest::newRow("emoji between vowels") << QStringLiteral("а😀я") << 2;
    QTest::newRow("long line counts whole")
        << QString(100000, QChar(u'я')) << 100000;
}

void TestSyllables::countSyllables()
{
    QFETCH(QString, line);
    QFETCH(int, expected);
    QCOMPARE(CountSyllables(line), expected);
}

void TestSyllables::countText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // QCOMPARE treats null and empty strings as equal, so either result passes.
    QTest::newRow("empty line shows nothing") << QString() << QString();
    QTest::newRow("blanks and tabs show nothing") << QStringLiteral(" \t  \t") << QString();
    QTest::newRow("control characters show nothing") << QStringLiteral("\r\x01\x1f") << QString();
    QTest::newRow("consonants show 0") << QStringLiteral("Брр!") << QStringLiteral("0");
    QTest::newRow("digits show 0") << QStringLiteral("2026") << QStringLiteral("0");
    QTest::newRow("leading blanks do not matter") << QStringLiteral("   \tМой дядя") << QStringLiteral("3");
    // QString::trimmed would strip this space too and leave nothing to show, so a blank test built
    // on it would fail this row.
    QTest::newRow("no-break space is not trimmed, shows 0") << QStringLiteral("\u00a0") << QStringLiteral("0");
    QTest::newRow("decimal without sign or zeros")
        << QStringLiteral("Мой дядя самых честных правил,") << QStringLiteral("9");
    QTest::newRow("two digits") << QString(12, QChar(u'о')) << QStringLiteral("12");
}

void TestSyllables::countText()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    // The leading :: is required: inside the class the plain name finds the test slot, which takes
    // no arguments and hides the free function.
    QCOMPARE(::countText(line), expected);
}

// Runs without an application object, so code tested here must not depend on one.
QTEST_APPLESS_MAIN(TestSyllables)
#include "tst_syllables.moc"
