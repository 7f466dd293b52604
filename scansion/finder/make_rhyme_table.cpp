// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the rhyme finder's word table (scansion/finder/RhymeTable.h) from:
//   festvox-ru's lexicon (form, part of speech, stressed vowel),
//   hunspell-ru's forms as unmunch expands them (for ё and the words festvox lacks),
//   hunspell-ru's .dic (which forms stand bare, without a paradigm),
//   tesseract-ocr-rus's word list (the common words),
//   mythes-ru's index (its headwords),
//   and a public-domain verse whose words are counted.
//
//   and the program's stress table (the other readings of festvox's words, and
//   a guess for hunspell's common forms festvox lacks).
//
//   and the words of half of the RIFMA fragments, with their counts and the
//   words their line ends rhyme with.
//
//   make_rhyme_table FESTVOX.scm FORMS.txt RU.dic WORDS.txt THESAURUS.idx VERSE.txt STRESS.table
//                    RIFMA-WORDS.txt OUTPUT
//
// Each row: word, stressed vowel, part of speech, flags (c common, t thesaurus
// headword, n proper name, h from hunspell alone, r a reading of the stress
// table's rules, not festvox's own), uses in verse, lemmas, the words poets
// rhymed it with.

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "scansion/stress/StressDictionary.h"

#include <hunspell.hxx>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

bool isVowel(QChar c)
{
    return QStringView(u"аеёиоуыэюя").contains(c);
}

bool isRussianWord(const QString &word)
{
    if (word.isEmpty())
        return false;
    for (QChar c : word)
        if (!((c >= u'а' && c <= u'я') || c == u'ё'))
            return false;
    return true;
}

int vowelCount(const QString &word)
{
    return int(std::count_if(word.begin(), word.end(), isVowel));
}

int vowelIndexOf(const QString &word, int position)
{
    int n = 0;
    for (int i = 0; i < position; ++i)
        n += isVowel(word[i]);
    return n;
}

QString withoutYo(QString word)
{
    return word.replace(u'ё', u'е');
}

bool readLines(const char *path, QStringList &lines)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_rhyme_table: cannot read %s (scripts/install-deps.sh installs it)\n", path);
        return false;
    }
    lines = QString::fromUtf8(file.readAll()).split(u'\n');
    return true;
}

// A verb's stressed е in a present-tense ending is ё (берёте, несёшь): festvox
// writes е, and hunspell-ru lacks many of these forms.
QString stressedYo(const QString &word, int vowel, const QString &pos)
{
    if (pos != u"v" || word.contains(u'ё'))
        return word;
    static const QStringList endings = {
        QStringLiteral("ешь"), QStringLiteral("ет"), QStringLiteral("ем"), QStringLiteral("ете"),
        QStringLiteral("ется"), QStringLiteral("ешься"), QStringLiteral("емся"), QStringLiteral("етесь")};
    for (const QString &ending : endings) {
        if (!word.endsWith(ending) || word.size() <= ending.size())
            continue;
        const int at = int(word.size() - ending.size());
        const QChar before = word[at - 1];
        // After a vowel or a consonant, not a sign of the stem's own е (бреет is unstressed anyway).
        if (vowelIndexOf(word, at) == vowel && before != u'ь' && before != u'ъ') {
            QString spelled = word;
            spelled[at] = u'ё';
            return spelled;
        }
    }
    return word;
}

struct Entry
{
    QString word;
    int vowel = 0;
    QString pos = QStringLiteral("?");
    bool festvox = false;
    bool rule = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 10) {
        std::fprintf(stderr, "usage: make_rhyme_table FESTVOX.scm FORMS.txt RU.dic WORDS.txt "
                             "THESAURUS.idx VERSE.txt STRESS.table RIFMA-WORDS.txt OUTPUT\n");
        return 2;
    }
    const scansion::StressDictionary stress = scansion::StressDictionary::fromFile(QString::fromLocal8Bit(argv[7]));
    if (!stress.isValid()) {
        std::fprintf(stderr, "make_rhyme_table: %s: %s\n", argv[7], qPrintable(stress.error()));
        return 1;
    }
    QStringList festvox, forms, dic, common, thesaurus, verse, poets;
    if (!readLines(argv[1], festvox) || !readLines(argv[2], forms) || !readLines(argv[3], dic)
        || !readLines(argv[4], common) || !readLines(argv[5], thesaurus) || !readLines(argv[6], verse)
        || !readLines(argv[8], poets))
        return 1;

    // festvox-ru: ("слово" pos (n)), one or more numbers of the stressed vowel.
    std::vector<Entry> entries;
    QSet<QString> festvoxWords;
    const QRegularExpression entryPattern(QStringLiteral("^\\(\"([^\"]+)\" (\\S+) \\(([0-9 ]+)\\)[^()]*\\)"));
    for (const QString &line : festvox) {
        const QRegularExpressionMatch m = entryPattern.match(line);
        if (!m.hasMatch())
            continue;
        const QString word = m.captured(1);
        // fix_yo marks a spelling with е for ё, the ё one listed beside it.
        if (!isRussianWord(word) || line.contains(QLatin1String("fix_yo")))
            continue;
        const int vowels = vowelCount(word);
        for (const QString &number : m.captured(3).split(u' ', Qt::SkipEmptyParts)) {
            int n = number.toInt();
            if (n < 1 || n > vowels)
                continue;
            // ё is always stressed, whatever a number says.
            if (word.count(u'ё') == 1)
                n = vowelIndexOf(word, int(word.indexOf(u'ё'))) + 1;
            entries.push_back({stressedYo(word, n - 1, m.captured(2)), n - 1, m.captured(2), true});
        }
        festvoxWords.insert(word);
    }
    if (entries.size() < 1000) {
        std::fprintf(stderr, "make_rhyme_table: %s is not festvox-ru's lexicon\n", argv[1]);
        return 1;
    }

    // Verse's forms of the nouns in -ние and -тие, with the stress where it was:
    // вдохнове́нье, вдохнове́нья, забве́ньем (the и after the stress drops).
    QHash<QString, QString> poeticBase; // such a form -> the form it comes from
    {
        const QRegularExpression nounEnd(QStringLiteral("^(.+[нт])и(е|я|ю|ем|ям|ями|ях)$"));
        const std::size_t count = entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Entry entry = entries[i];
            const QRegularExpressionMatch m = nounEnd.match(entry.word);
            // A noun of the kind, whose nominative ends in -ие (not династия).
            if (entry.pos != u"n" || !m.hasMatch() || vowelIndexOf(entry.word, int(m.capturedEnd(1))) <= entry.vowel
                || !festvoxWords.contains(m.captured(1) + QStringLiteral("ие")))
                continue;
            const QString poetic = m.captured(1) + u'ь' + m.captured(2);
            if (festvoxWords.contains(poetic) || poeticBase.contains(poetic))
                continue;
            poeticBase.insert(poetic, entry.word);
            entries.push_back({poetic, entry.vowel, entry.pos, true});
        }
    }

    // hunspell-ru: forms in lower case are common words, capitalised ones names.
    // A bare .dic entry ending in a hard consonant that festvox lacks is an
    // abbreviation (соч, проч; вперёд and вдруг stand in festvox).
    QSet<QString> bareAbbreviations;
    for (const QString &line : dic) {
        if (line.contains(u'/') || !isRussianWord(line))
            continue;
        const QChar last = line.back();
        if (!isVowel(last) && last != u'ь' && last != u'й' && !festvoxWords.contains(line)
            && !festvoxWords.contains(withoutYo(line)))
            bareAbbreviations.insert(line);
    }
    QSet<QString> lowerForms;
    QSet<QString> properForms;
    QHash<QString, QString> yoOf; // a form written with е -> the same form with ё
    for (const QString &form : forms) {
        if (form.isEmpty())
            continue;
        if (form.front().isUpper()) {
            const QString lower = form.toLower();
            if (isRussianWord(lower))
                properForms.insert(lower);
            continue;
        }
        if (!isRussianWord(form) || bareAbbreviations.contains(form))
            continue;
        lowerForms.insert(form);
        if (form.contains(u'ё'))
            yoOf.insert(withoutYo(form), form);
    }

    // ё restored: festvox writes е where hunspell-ru has ё. hunspell-ru also
    // spells every such form with е, so the stress decides: festvox's stress
    // on the vowel hunspell writes ё. Where festvox has both, the е spelling
    // goes, but for все and всё, two words.
    std::size_t restored = 0;
    const std::size_t festvoxEntries = entries.size();
    for (std::size_t i = 0; i < festvoxEntries; ++i) {
        Entry &entry = entries[i];
        const auto yo = yoOf.constFind(entry.word);
        if (yo == yoOf.constEnd())
            continue;
        const QString spelled = *yo;
        if (spelled.count(u'ё') != 1)
            continue;
        const int vowel = vowelIndexOf(spelled, int(spelled.indexOf(u'ё')));
        if (festvoxWords.contains(spelled)) {
            // festvox has both spellings: the е one with the ё's stress is the same word.
            if (vowel == entry.vowel && entry.word != u"все")
                entry.word.clear();
            continue;
        }
        if (vowel == entry.vowel) {
            entry.word = spelled;
        } else {
            continue;
        }
        ++restored;
    }
    // The stress table's other readings of festvox's words: homographs festvox
    // keeps one reading of (гла́за, глаза́), and espeak-ng's where it differs.
    std::size_t readings = 0;
    {
        std::vector<scansion::TableStress> stresses;
        QSet<QString> had;
        for (std::size_t i = 0; i < festvoxEntries; ++i)
            if (!entries[i].word.isEmpty())
                had.insert(withoutYo(entries[i].word) + u'#' + QString::number(entries[i].vowel));
        const std::size_t count = entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Entry entry = entries[i];
            if (!entry.festvox || entry.word.isEmpty() || !stress.lookup(withoutYo(entry.word), stresses))
                continue;
            for (const scansion::TableStress &reading : stresses) {
                const QString id = withoutYo(entry.word) + u'#' + QString::number(reading.vowel);
                if (reading.vowel < 0 || had.contains(id))
                    continue;
                had.insert(id);
                QString spelled = withoutYo(entry.word);
                const auto yo = yoOf.constFind(spelled);
                if (yo != yoOf.constEnd() && vowelIndexOf(*yo, int(yo->indexOf(u'ё'))) == reading.vowel)
                    spelled = *yo;
                else
                    spelled = stressedYo(spelled, reading.vowel, entry.pos);
                Entry variant{spelled, reading.vowel, entry.pos, true, true};
                entries.push_back(variant);
                ++readings;
            }
        }
    }

    QSet<QString> commonWords;
    for (const QString &word : common)
        if (isRussianWord(word))
            commonWords.insert(withoutYo(word));
    QSet<QString> festvoxStresses;
    for (const Entry &entry : entries)
        if (!entry.word.isEmpty())
            festvoxStresses.insert(withoutYo(entry.word) + u'#' + QString::number(entry.vowel));
    // Forms festvox lacks whose stress is certain: one vowel, or ё; and common
    // ones with a guess.
    std::size_t added = 0;
    for (const QString &form : std::as_const(lowerForms)) {
        // hunspell-ru spells each ё form with е too; the е spelling is no word of its own.
        if (festvoxWords.contains(form) || (!form.contains(u'ё') && yoOf.contains(form) && form != u"все"))
            continue;
        const int vowels = vowelCount(form);
        int vowel = -1;
        bool guessed = false;
        if (form.count(u'ё') == 1) {
            vowel = vowelIndexOf(form, int(form.indexOf(u'ё')));
        } else if (vowels == 1 && !form.contains(u'ё')) {
            vowel = 0;
        } else if (vowels > 1 && !form.contains(u'ё') && commonWords.contains(form)) {
            // A common word festvox lacks, stressed where most words of its ending are.
            vowel = stress.guessByEnding(form).vowel;
            guessed = true;
        }
        // festvox may write the same form with е (слезы́ is another form than слёзы).
        if (vowel < 0 || festvoxStresses.contains(withoutYo(form) + u'#' + QString::number(vowel)))
            continue;
        entries.push_back({form, vowel, QStringLiteral("?"), false, guessed});
        ++added;
    }

    QSet<QString> headwords;
    for (const QString &line : thesaurus) {
        const QString word = line.section(u'|', 0, 0);
        if (isRussianWord(word))
            headwords.insert(withoutYo(word));
    }
    QHash<QString, int> counts;
    const QRegularExpression letters(QStringLiteral("[а-яё]+"));
    for (const QString &line : verse) {
        const QString lower = line.toLower();
        for (auto it = letters.globalMatch(lower); it.hasNext();)
            ++counts[withoutYo(it.next().captured())];
    }
    const QHash<QString, int> verseCounts = counts; // the verse's own words, archaic forms among them
    // The words of poets' verse, at a line's end and within one, counted as
    // uses too, and the words their line ends rhymed with.
    QHash<QString, QString> rhymedWith;
    for (const QString &line : poets) {
        if (line.startsWith(u'#'))
            continue;
        const QString word = line.section(u'\t', 0, 0);
        if (!isRussianWord(word))
            continue;
        counts[withoutYo(word)] += line.section(u'\t', 1, 1).toInt() + line.section(u'\t', 2, 2).toInt();
        const QString partners = line.section(u'\t', 3, 3);
        if (!partners.isEmpty())
            rhymedWith.insert(withoutYo(word), partners);
    }

    // The word's lemmas, by hunspell-ru, so that the finder never offers a form of the word itself.
    QString aff = QString::fromLocal8Bit(argv[3]);
    aff.chop(4);
    aff += QStringLiteral(".aff");
    Hunspell hunspell(aff.toLocal8Bit().constData(), argv[3]);
    QHash<QString, QString> lemmaCache;
    const auto lemmasOf = [&](const QString &word) {
        const auto cached = lemmaCache.constFind(word);
        if (cached != lemmaCache.constEnd())
            return *cached;
        QStringList lemmas;
        for (const std::string &stem : hunspell.stem(word.toStdString())) {
            const QString lemma = QString::fromStdString(stem);
            if (!lemmas.contains(lemma))
                lemmas += lemma;
        }
        return *lemmaCache.insert(word, lemmas.join(u','));
    };

    // word, vowel -> its row; the first entry of a pair wins (festvox's own
    // order), a name's last: festvox lists нам, белых, голов as names too.
    const auto isNamePos = [](const QString &pos) { return pos == u"name" || pos == u"surname" || pos == u"sname"; };
    std::stable_partition(entries.begin(), entries.end(), [&](const Entry &entry) { return !isNamePos(entry.pos); });
    QSet<QString> wordsBesideNames; // spellings festvox has as something other than a name
    for (const Entry &entry : entries)
        if (entry.festvox && !isNamePos(entry.pos))
            wordsBesideNames.insert(entry.word);
    std::map<std::pair<QString, int>, QString> rows;
    for (const Entry &entry : entries) {
        if (entry.word.isEmpty())
            continue;
        const auto key = std::make_pair(entry.word, entry.vowel);
        if (rows.count(key))
            continue;
        const QString plain = withoutYo(entry.word);
        // A word hunspell-ru does not spell is a name, a foreign or broken token,
        // unless the verse uses it.
        const bool spelled = lowerForms.contains(entry.word) || lowerForms.contains(plain)
                             || lowerForms.contains(poeticBase.value(entry.word));
        if (!spelled && verseCounts.value(plain) == 0)
            continue;
        QString flags;
        if (commonWords.contains(plain))
            flags += u'c';
        if (headwords.contains(plain))
            flags += u't';
        // A name that hunspell-ru also spells in lower case is a word as well
        // (вера), but not on a stress of its own beside the word's (Белы́х).
        const bool lower = lowerForms.contains(entry.word) || (plain == entry.word && lowerForms.contains(plain));
        if ((isNamePos(entry.pos) && (!lower || wordsBesideNames.contains(entry.word)))
            || (properForms.contains(entry.word) && !lower))
            flags += u'n';
        if (!entry.festvox)
            flags += u'h';
        if (entry.rule)
            flags += u'r';
        if (flags.isEmpty())
            flags = QStringLiteral("-");
        rows[key] = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
                        .arg(entry.word)
                        .arg(entry.vowel)
                        .arg(entry.pos, flags)
                        .arg(counts.value(plain))
                        .arg(lemmasOf(poeticBase.value(entry.word, entry.word)), rhymedWith.value(plain));
    }

    QFile out(QString::fromLocal8Bit(argv[9]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "make_rhyme_table: cannot write %s\n", argv[9]);
        return 1;
    }
    QByteArray text = "ladomer-rhymes 2\n";
    for (const auto &row : rows)
        text += row.second.toUtf8() + '\n';
    if (out.write(text) != text.size() || !out.flush()) {
        std::fprintf(stderr, "make_rhyme_table: cannot write %s\n", argv[9]);
        return 1;
    }
    std::printf("rhyme table: %zu words, %zu with ё restored, %zu other readings, %zu from hunspell-ru, %lld bytes\n",
                rows.size(), restored, readings, added, static_cast<long long>(text.size()));
    return 0;
}
