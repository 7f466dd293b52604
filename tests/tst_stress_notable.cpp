// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine with its stress table missing or damaged (LADOMER_STRESS_TABLE
// names the file): a clear message, no stress, the words and counts unchanged.
#include "counting/Syllables.h"
#include "scansion/stress/Words.h"

#include <QTest>

using namespace scansion;

class TestStressNoTable final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scansionOff();
};

void TestStressNoTable::scansionOff()
{
    const QString table = qEnvironmentVariable("LADOMER_STRESS_TABLE");
    QVERIFY(!table.isEmpty());
    const QString error = stressDictionaryError();
    QVERIFY(error.contains(table));
    QVERIFY(error.contains(QStringLiteral("разбор ударений выключен")));

    const QString line = QStringLiteral("Мой дя\u0301дя самых честных правил, ёлка");
    const LineWords analysed = analyseLine(line);
    const LineWords split = splitLine(line);
    QCOMPARE(analysed.words.size(), size_t(6));
    QCOMPARE(analysed.syllables, split.syllables);
    QCOMPARE(analysed.syllables, CountSyllables(line));
    for (std::size_t i = 0; i < analysed.words.size(); ++i) {
        QCOMPARE(analysed.words[i].key, split.words[i].key);
        QCOMPARE(analysed.words[i].vowelPositions, split.words[i].vowelPositions);
        QVERIFY(analysed.words[i].candidates.empty());
    }
    QCOMPARE(countText(line), QStringLiteral("11"));
}

QTEST_GUILESS_MAIN(TestStressNoTable)
#include "tst_stress_notable.moc"
