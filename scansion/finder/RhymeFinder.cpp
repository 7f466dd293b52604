// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/finder/RhymeFinder.h"

#include "scansion/Parallel.h"
#include "scansion/stress/Words.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace scansion {

namespace {

// Knows lower-case letters alone; text that may hold capitals has to be lowered first, as
// withAccent() does.
bool isVowel(QChar c)
{
    return QStringView(u"аеёиоуыэюя").contains(c);
}

// The common spelling under which lemmas, partners and already seen words are hashed. Insertion
// and lookup must both go through it, or words with ё are missed.
QString withoutYo(QStringView word)
{
    QString plain = word.toString();
    plain.replace(u'ё', u'е');
    return plain;
}

// Buckets by stressed sound, syllables after it and the number of sounds:
// parts three sounds apart never come within a rhyme's tolerance.
constexpr int lengthReach = 2;

// What every exact rhyme of a part shares: its sounds, and for an open
// stressed end the sound before it.
QString exactKey(const RhymeKey &key)
{
    // fromData() files entries under this key and find() looks them up by it, so a change here
    // applies to both sides at once.
    return key.sound.size() == 1 ? key.sound + key.support : key.sound;
}

// Packs the three values into one number: the vowel in the high 16 bits, then 8 bits for each
// count. For и (0x0438) with 1 syllable after the stress and 3 sounds it gives 0x04380103. The
// caps at 255 keep a large count from spilling into its neighbour.
std::uint32_t bucketOf(QChar vowel, int afterStress, qsizetype sounds)
{
    return (std::uint32_t(vowel.unicode()) << 16) | (std::uint32_t(std::min(afterStress, 255)) << 8)
           | std::uint32_t(std::min<qsizetype>(sounds, 255));
}

// The stressed sounds whose words may rhyme (rhymeDistance says how near).
// ё is restored in the table, so an е never stands for ё here.
std::vector<QChar> nearVowels(QChar vowel)
{
    switch (vowel.unicode()) {
    case u'и': return {u'и', u'ы'};
    case u'ы': return {u'ы', u'и'};
    default: return {vowel};
    }
}

// 0 means an unknown part of speech: it earns no bonus in scoreOf() and never counts as the same
// part in find(). Anything unlisted, an empty field included, becomes 5.
int posCode(QStringView pos)
{
    if (pos == u"n")
        return 1;
    if (pos == u"v")
        return 2;
    if (pos == u"adj")
        return 3;
    if (pos.startsWith(u"adv"))
        return 4;
    return pos == u"?" ? 0 : 5;
}

// How common a word is, from what the table knows of it: its uses in verse,
// whether it is a common word of the web (tesseract-ocr-rus), a thesaurus
// headword, a word of the main parts of speech.
float scoreOf(const RhymeRanking &ranking, std::uint32_t count, std::uint32_t lemmaCount, bool common, bool headword,
              bool rule, int pos)
{
    // The logarithm damps large counts: going from 0 to 10 uses adds about 2.4 times the weight,
    // going from 1000 to 1010 about 0.01 times. log1p also keeps a count of 0 at exactly 0.
    float score = ranking.uses * std::log1p(float(count)) + ranking.lemmaUses * std::log1p(float(lemmaCount));
    if (common)
        score += ranking.common;
    if (headword)
        score += ranking.headword;
    // These weights are added as they are, so a penalty for rare words or for readings by rule has
    // to be a negative number in the ranking.
    if (!common && !headword)
        score += ranking.rare;
    if (rule)
        score += ranking.reading;
    if (pos >= 1 && pos <= 3)
        score += ranking.mainPos;
    else if (pos == 4)
        score += ranking.mainPos * 0.6f;
    else if (pos == 5)
        score += ranking.mainPos * 0.4f;
    return score;
}

// Spellings compared with ё and е alike.
int comparePlain(QStringView a, QStringView b)
{
    const auto plainOf = [](QChar c) { return c == u'ё' ? QChar(u'е') : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar x = plainOf(a[i]);
        const QChar y = plainOf(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int vowelsIn(QStringView word)
{
    return int(std::count_if(word.begin(), word.end(), isVowel));
}

} // namespace

// Besides equal spellings, takes two words as one when the longer is the shorter plus a single
// listed prefix: переход and ход leave "пере", which is listed, so they match. Words with
// different prefixes, such as приход and выход, do not match, since neither ends with the other.
bool sameWord(QStringView a, QStringView b)
{
    const QString x = withoutYo(a);
    const QString y = withoutYo(b);
    if (x == y)
        return true;
    const QString &longer = x.size() > y.size() ? x : y;
    const QString &shorter = x.size() > y.size() ? y : x;
    if (!longer.endsWith(shorter))
        return false;
    static const QStringView prefixes[] = {
        u"не",   u"ни",  u"без",  u"бес",  u"пере", u"пре",  u"при",  u"по",  u"за",   u"на",  u"раз",
        u"рас",  u"от",  u"ото",  u"до",   u"вы",   u"со",   u"во",   u"об",  u"обо",  u"под", u"подо",
        u"над",  u"надо", u"пред", u"из",  u"ис",   u"вз",   u"вс",   u"воз", u"вос",  u"про", u"недо",
        u"сверх", u"анти", u"контр", u"полу"};
    const QStringView rest = QStringView(longer).left(longer.size() - shorter.size());
    return std::find(std::begin(prefixes), std::end(prefixes), rest) != std::end(prefixes);
}

// vowel counts from 0 among the word's vowels: слеза with 1 becomes слеза́. With an index that no
// vowel has, the word comes back unchanged.
QString withAccent(QStringView word, int vowel)
{
    QString out;
    out.reserve(word.size() + 1);
    int seen = 0;
    for (const QChar c : word) {
        out += c;
        // seen++ must stand before the test for ё, so that a ё is counted as a vowel even though
        // it takes no accent mark of its own.
        if (isVowel(c.toLower()) && seen++ == vowel && c.toLower() != u'ё')
            out += QChar(0x0301);
    }
    return out;
}

const char *degreeName(RhymeDegree degree)
{
    switch (degree) {
    case RhymeDegree::Exact: return "exact";
    case RhymeDegree::Approximate: return "approximate";
    case RhymeDegree::None: break;
    }
    return "none";
}

// Builds a finder in steps whose order matters: rows are parsed, their rhyme keys computed, rows
// without a valid key dropped, lemma totals and sound numbers filled in, and only then the indexes
// made, since these hold positions in m_entries. A table that is refused gives a finder with
// m_error set and no entries.
RhymeFinder RhymeFinder::fromData(const QByteArray &table, const QHash<QString, int> &extraCounts,
                                  const RhymeRanking &ranking)
{
    RhymeFinder finder;
    const QString text = QString::fromUtf8(table);
    if (!text.startsWith(u"ladomer-rhymes 2\n")) {
        finder.m_error = QStringLiteral("Словарь рифм повреждён или отсутствует: рифмы недоступны.");
        return finder;
    }
    // The views below point into text, which therefore has to outlive the loop; whatever an entry
    // keeps is copied out with toString().
    const QStringView all(text);
    qsizetype at = all.indexOf(u'\n') + 1;
    finder.m_entries.reserve(300000);
    while (at < all.size()) {
        qsizetype end = all.indexOf(u'\n', at);
        if (end < 0)
            end = all.size();
        const QStringView line = all.mid(at, end - at);
        at = end + 1;
        // word, vowel, part of speech, flags, uses in verse, lemmas, partners
        QStringView fields[7];
        int n = 0;
        qsizetype from = 0;
        // Ends with n as the number of fields found, up to 7. An empty last field still counts if
        // its tab is there, text after a seventh tab is ignored, and a row of six fields is
        // skipped below.
        for (; n < 7; ++n) {
            const qsizetype tab = line.indexOf(u'\t', from);
            fields[n] = tab < 0 ? line.mid(from) : line.mid(from, tab - from);
            if (tab < 0) {
                ++n;
                break;
            }
            from = tab + 1;
        }
        if (n != 7 || fields[0].isEmpty())
            continue;
        Entry entry;
        entry.word = fields[0].toString();
        const int vowel = fields[1].toInt();
        const int syllables = vowelsIn(fields[0]);
        // The stress must point at one of the word's own vowels, counted from 0. A word without
        // vowels has 0 syllables and so fails for any index; more than 255 syllables would not fit
        // the 8-bit fields.
        if (vowel < 0 || vowel >= syllables || syllables > 255)
            continue;
        entry.vowel = std::uint8_t(vowel);
        entry.syllables = std::uint8_t(syllables);
        entry.proper = fields[3].contains(u'n');
        int count = fields[4].toInt();
        // The extra counts are kept by spelling without ё, so every row of that spelling receives
        // the same addition.
        if (!extraCounts.isEmpty())
            count += extraCounts.value(withoutYo(entry.word));
        entry.pos = std::uint8_t(posCode(fields[2]));
        // A negative sum is raised to 0 before the conversion, which would otherwise turn it into
        // a huge unsigned count.
        entry.uses = std::uint32_t(std::max(0, count));
        entry.common = fields[3].contains(u'c');
        entry.headword = fields[3].contains(u't');
        entry.rule = fields[3].contains(u'r');
        int lemma = 0;
        // At most the first two lemmas are kept. Numbers are given out from 1 in order of
        // appearance, because 0 in entry.lemmas stands for no lemma.
        for (const QStringView name : fields[5].split(u',', Qt::SkipEmptyParts)) {
            if (lemma == 2)
                break;
            const QString plain = withoutYo(name);
            auto id = finder.m_lemmaIds.constFind(plain);
            if (id == finder.m_lemmaIds.constEnd())
                id = finder.m_lemmaIds.insert(plain, std::uint32_t(finder.m_lemmaIds.size() + 1));
            entry.lemmas[lemma++] = *id;
        }
        // Rows that differ only in stress or ё share one list of partners; a later row with a list
        // of its own replaces the earlier one.
        if (!fields[6].isEmpty())
            finder.m_partners.insert(withoutYo(entry.word), fields[6].toString().split(u','));
        finder.m_entries.push_back(std::move(entry));
    }
    // The rhyming parts, a slice of the table on each of a few threads.
    constexpr int slice = 4096;
    std::vector<Entry> &entries = finder.m_entries;
    // The division rounds up, so 10000 entries make 3 slices, the last one from 8192 to 9999. Each
    // call writes the keys of its own slice alone, so no lock is needed as long as the vector does
    // not change size meanwhile.
    forEachInParallel(int((entries.size() + slice - 1) / slice), [&](int part) {
        const size_t end = std::min(entries.size(), size_t(part + 1) * slice);
        for (size_t i = size_t(part) * slice; i < end; ++i)
            entries[i].key = rhymeKey(entries[i].word, entries[i].vowel);
    });
    // Keeps the order of the table, on which the lemma count below relies, and has to come before
    // any position in the vector is stored.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry &e) { return !e.key.isValid(); }),
                  entries.end());
    // Counted after the bad rows are gone: a table with fewer than 1000 usable rows is refused
    // whole, even with the right first line.
    if (finder.m_entries.size() < 1000) {
        finder.m_entries.clear();
        finder.m_error = QStringLiteral("Словарь рифм повреждён или отсутствует: рифмы недоступны.");
        return finder;
    }
    finder.m_entries.shrink_to_fit();
    // How much verse uses a word's lemma, in any of its forms (each spelling
    // once: the table lists a spelling's stresses side by side).
    {
        // One slot more than there are lemmas, since their numbers start at 1. If a spelling has
        // two neighbouring rows of 40 uses each, the first adds its 40 and the second nothing.
        // Uses go to a row's first lemma only.
        std::vector<std::uint32_t> lemmaUses(finder.m_lemmaIds.size() + 1, 0);
        const std::vector<Entry> &rows = finder.m_entries;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].lemmas[0] != 0 && (i == 0 || rows[i - 1].word != rows[i].word))
                lemmaUses[rows[i].lemmas[0]] += rows[i].uses;
        // An entry without a lemma falls back to its own uses, so it is not scored as if verse
        // never used it.
        for (Entry &entry : finder.m_entries)
            entry.lemmaUses = entry.lemmas[0] != 0 ? lemmaUses[entry.lemmas[0]] : entry.uses;
    }
    // Entries whose keys are alike answer every word alike: a lookup compares once.
    {
        QHash<QString, std::uint32_t> sounds;
        for (Entry &entry : finder.m_entries) {
            // The '#' fills the place of a missing support, so the first character is the
            // support's in each id and is not confused with the written part.
            const QString id = QString(entry.key.support.isNull() ? QChar(u'#') : entry.key.support)
                               + entry.key.written + entry.key.sound;
            // The default is the map's size before the insertion, so a new id gets the next free
            // number, from 0, while a known id is written back with the number it had.
            entry.sound = *sounds.insert(id, sounds.value(id, std::uint32_t(sounds.size())));
        }
    }
    for (std::uint32_t i = 0; i < finder.m_entries.size(); ++i) {
        const Entry &entry = finder.m_entries[i];
        finder.m_buckets[bucketOf(entry.key.sound[0], entry.key.afterStress, entry.key.sound.size())].push_back(i);
        finder.m_exact[exactKey(entry.key)].push_back(i);
        finder.m_byWord.push_back(i);
    }
    // Stable, so that spellings differing only in ё or stress stay in the order of the table.
    std::stable_sort(finder.m_byWord.begin(), finder.m_byWord.end(), [&](std::uint32_t a, std::uint32_t b) {
        return comparePlain(finder.m_entries[a].word, finder.m_entries[b].word) < 0;
    });
    // Has to follow the filling of the buckets, because rank() sorts them as well as scoring the
    // entries.
    finder.rank(ranking);
    return finder;
}

// Gives every row of a spelling, ё and е alike, as ascending positions in m_entries, so the first
// one found is the first in the table. The table's own case is expected; knows() and formsOf()
// lower the word beforehand.
std::vector<std::uint32_t> RhymeFinder::entriesOf(QStringView word) const
{
    const auto less = [&](std::uint32_t entry, QStringView key) { return comparePlain(m_entries[entry].word, key) < 0; };
    auto at = std::lower_bound(m_byWord.begin(), m_byWord.end(), word, less);
    std::vector<std::uint32_t> found;
    for (; at != m_byWord.end() && comparePlain(m_entries[*at].word, word) == 0; ++at)
        found.push_back(*at);
    std::sort(found.begin(), found.end());
    return found;
}

// The one place where scores are set. Whoever changes a score must sort the buckets again, because
// find() stops early on the promise that scores fall along a bucket. The other indexes do not
// depend on scores.
void RhymeFinder::rank(const RhymeRanking &ranking)
{
    m_ranking = ranking;
    for (Entry &entry : m_entries)
        entry.score = scoreOf(ranking, entry.uses, entry.lemmaUses, entry.common, entry.headword, entry.rule, entry.pos);
    // Most common first, so that a lookup may stop once it has enough.
    for (auto &bucket : m_buckets)
        std::stable_sort(bucket.begin(), bucket.end(), [&](std::uint32_t a, std::uint32_t b) {
            return m_entries[a].score > m_entries[b].score;
        });
}

// Copies all entries and indexes, then scores the copy: dearer than a lookup, but nothing is
// parsed again and this finder stays as it was.
RhymeFinder RhymeFinder::withRanking(const RhymeRanking &ranking) const
{
    RhymeFinder other = *this;
    other.rank(ranking);
    return other;
}

// The environment variable names a file to use instead of the built-in resource. If the file does
// not open, the empty result fails the first-line check in fromData(), which turns it into an
// error message.
QByteArray RhymeFinder::sharedTable()
{
    const QByteArray path = qgetenv("LADOMER_RHYME_TABLE");
    QFile file(path.isEmpty() ? QStringLiteral(":/ladomer/rhymes.table") : QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const RhymeFinder &RhymeFinder::shared()
{
    // Built on the first call, which bears the cost of parsing, and kept until the program ends.
    // C++ makes this initialisation happen once even if several threads arrive together, and the
    // environment variable is not read again later.
    static const RhymeFinder finder = fromData(sharedTable());
    return finder;
}

// Returns 0 for a lemma the table does not have, the same value that marks an empty lemma slot.
std::uint32_t RhymeFinder::lemmaId(QStringView lemma) const
{
    return m_lemmaIds.value(withoutYo(lemma), 0);
}

// Joins the number of the word taken as a lemma itself with the lemmas of all its rows, whatever
// their stress. Zeros and repeats are left out, so callers can compare the numbers directly.
std::vector<std::uint32_t> RhymeFinder::lemmasOf(QStringView word) const
{
    std::vector<std::uint32_t> ids;
    const auto add = [&](std::uint32_t id) {
        if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    add(lemmaId(word));
    for (const std::uint32_t i : entriesOf(word))
            for (const std::uint32_t id : m_entries[i].lemmas)
                add(id);
    return ids;
}

// Walks the whole table, so the cost grows with its size and not with the number of forms. Forms
// come in table order, each spelling once with the stress of its first matching row; names are
// skipped.
std::vector<RhymeSubject> RhymeFinder::formsOf(QStringView word) const
{
    std::vector<RhymeSubject> forms;
    const QString own = withoutYo(word.toString().toLower());
    std::vector<std::uint32_t> lemmas = lemmasOf(own);
    if (lemmas.empty())
        return forms;
    QHash<QString, bool> seen;
    // Marked as seen from the start, so the word asked about is not listed among its own forms.
    seen.insert(own, true);
    for (const Entry &entry : m_entries) {
        bool shares = false;
        for (const std::uint32_t id : entry.lemmas)
            shares = shares || (id != 0 && std::find(lemmas.begin(), lemmas.end(), id) != lemmas.end());
        if (!shares || entry.proper)
            continue;
        bool &was = seen[withoutYo(entry.word)];
        if (was)
            continue;
        was = true;
        forms.push_back({entry.word, entry.vowel});
    }
    return forms;
}

bool RhymeFinder::knows(QStringView word) const
{
    return !entriesOf(word.toString().toLower()).empty();
}

// Settles which word and which stress to rhyme. A stress asked for or marked by the poet comes
// first, then the table's reading, then the first candidate of the line analysis, and at last the
// sole vowel of a monosyllable. If none of them applies, vowel keeps its default.
RhymeSubject RhymeFinder::subject(QStringView word, int vowel) const
{
    RhymeSubject subject;
    const LineWords line = analyseLine(word);
    if (line.words.empty())
        return subject;
    // The last word is taken, so a phrase is answered for the word that ends it, where the rhyme
    // falls.
    const Word &first = line.words.back();
    subject.word = first.key;
    const StressSource source = first.candidates.empty() ? StressSource::None : first.candidates.front().source;
    int own = -1; // the stress the poet gave: a mark, ё, or the vowel asked for
    // An index outside the word is ignored and the poet's own mark is tried instead.
    if (vowel >= 0 && vowel < first.syllables())
        own = vowel;
    else if (source == StressSource::Poet || source == StressSource::Yo)
        own = first.candidates.front().vowel;
    // The table's spelling restores ё (слезы as слёзы) and so its stress;
    // with the poet's stress, only a spelling stressed there.
    const bool writesYo = first.key.contains(u'ё');
    // A word typed with ё already has the spelling the table would restore, so it is kept as
    // typed.
    if (!writesYo) {
        // The dictionary's own reading before the rules' (душа́, not ду́ша).
        std::vector<std::uint32_t> known = entriesOf(first.key);
        // Stable, so that within the dictionary's readings, and within those by rule, the table's
        // order still decides.
        std::stable_sort(known.begin(), known.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return !m_entries[a].rule && m_entries[b].rule; });
        for (const std::uint32_t i : known) {
            const Entry &entry = m_entries[i];
            // If no row has the poet's stress, the loop ends without a result and the word keeps
            // its typed spelling and that stress, set below.
            if (own >= 0 && entry.vowel != own)
                continue;
            subject.word = entry.word;
            subject.vowel = entry.vowel;
            return subject;
        }
    }
    if (own >= 0)
        subject.vowel = own;
    else if (!first.candidates.empty())
        subject.vowel = first.candidates.front().vowel;
    else if (first.syllables() == 1)
        subject.vowel = 0;
    return subject;
}

// Gathers exact rhymes from one list and approximate ones from neighbouring buckets, ranks them
// together, keeps the best spelling by spelling, and puts the exact ones first. The result is
// empty if the limit is not positive or the word has no stress or no valid rhyme key.
std::vector<FoundRhyme> RhymeFinder::find(const RhymeQuery &query) const
{
    std::vector<FoundRhyme> found;
    const RhymeSubject subject = this->subject(query.word, query.vowel);
    if (!subject.isValid() || query.limit <= 0)
        return found;
    const RhymeKey key = rhymeKey(subject.word, subject.vowel);
    if (!key.isValid())
        return found;

    const std::vector<std::uint32_t> ownLemmas = lemmasOf(subject.word);
    // Keeps a word from being offered its own forms: a shared lemma is enough, and sameWord()
    // catches prefixed relatives whose lemmas differ.
    const auto formOfSubject = [&](const Entry &entry) {
        for (const std::uint32_t id : entry.lemmas)
            if (id != 0 && std::find(ownLemmas.begin(), ownLemmas.end(), id) != ownLemmas.end())
                return true;
        return sameWord(entry.word, subject.word);
    };
    int ownPos = 0;
    // A word missing from the table leaves ownPos at 0, which switches off the bonus for the same
    // part of speech.
    if (const std::vector<std::uint32_t> own = entriesOf(subject.word); !own.empty())
        ownPos = m_entries[own.front()].pos;
    const RhymeRanking &r = m_ranking;
    const bool fitting = query.syllables > 0;
    constexpr float fitBonus = 50; // first within its degree
    // What the word asked for may add to a word's own score, at most.
    // The words poets rhymed the word with, if any.
    const auto rhymed = m_partners.constFind(withoutYo(subject.word));
    const QStringList *partners = rhymed == m_partners.constEnd() || r.partner == 0 ? nullptr : &*rhymed;
    // An upper bound for the early stop below, so negative weights count as 0 here: taking them in
    // could put the bound under a rank some word really reaches. Distance and length are left out
    // because they are meant to lower a rank, which needs their weights not to be negative.
    const float mostBonus = std::max(0.0f, r.samePos) + std::max(0.0f, r.support) + std::max(0.0f, r.ending)
                            + (partners ? std::max(0.0f, r.partner) : 0.0f) + (fitting ? fitBonus : 0.0f);
    const QString ownEnding = withoutYo(QStringView(subject.word).right(2));
    const int ownSyllables = vowelsIn(subject.word);
    struct Hit
    {
        std::uint32_t entry;
        RhymeMatch match;
        float rank;
        bool fits;
    };
    std::vector<Hit> hits;
    // The best of a list of at least the usual length are chosen, so that a
    // shorter list is the start of a longer one.
    const int pool = std::max(query.limit, 50);
    // Starts from the entry's stored score and adjusts it for this query. A word of 4 syllables
    // for a subject of 2 loses twice lengthGap. Any new bonus added here must be added to
    // mostBonus too, or the early stop may cut off words that deserve a place.
    const auto hitOf = [&](std::uint32_t i, const RhymeMatch &match) {
        const Entry &entry = m_entries[i];
        const bool fits = fitting && entry.syllables == query.syllables;
        float rank = entry.score - r.distance * float(match.distance);
        if (match.degree != RhymeDegree::Exact)
            rank -= r.approximate;
        if (ownPos != 0 && entry.pos == ownPos)
            rank += r.samePos;
        // Two missing supports are not a match, hence the test for null.
        if (!key.support.isNull() && entry.key.support == key.support)
            rank += r.support;
        if (r.ending != 0 && comparePlain(QStringView(entry.word).right(2), ownEnding) == 0)
            rank += r.ending;
        if (partners && partners->contains(withoutYo(entry.word)))
            rank += r.partner;
        if (fits)
            rank += fitBonus;
        rank -= r.lengthGap * float(std::abs(int(entry.syllables) - ownSyllables));
        return Hit{i, match, rank, fits};
    };
    const auto consider = [&](std::uint32_t i, const RhymeMatch &match) { hits.push_back(hitOf(i, match)); };
    const auto wanted = [&](const Entry &entry) { return !entry.proper || query.properNames; };

    // Exact rhymes share the rhyming part's sound: all of them at once.
    std::vector<std::uint32_t> exact;
    if (const auto same = m_exact.constFind(exactKey(key)); same != m_exact.constEnd()) {
        for (const std::uint32_t i : *same) {
            const Entry &entry = m_entries[i];
            if (!wanted(entry))
                continue;
            // A shared key only proposes a word; compareRhymes() still decides the degree. A word
            // that falls short of exact stays out of the exact list and can come back through the
            // buckets.
            const RhymeMatch match = compareRhymes(key, entry.key);
            if (match.degree != RhymeDegree::Exact || formOfSubject(entry))
                continue;
            consider(i, match);
            exact.push_back(i);
        }
        // Sorted by position because approximateHit() searches it by halving, to avoid listing an
        // exact rhyme twice.
        std::sort(exact.begin(), exact.end());
    }
    const size_t exactHits = hits.size();

    // The approximate ones from the buckets of near sounds, each in the order
    // of the words' own scores: once enough hits rank above anything the rest
    // could reach, the rest is left unread.
    std::vector<const std::vector<std::uint32_t> *> buckets;
    // A part of 4 sounds reads the buckets of 2 to 6 sounds, a part of 1 those of 1 to 3. For и
    // and ы both vowels are read, which makes at most 10 buckets.
    for (const QChar vowel : nearVowels(key.sound[0]))
        for (qsizetype length = std::max<qsizetype>(1, key.sound.size() - lengthReach);
             length <= key.sound.size() + lengthReach; ++length)
            if (const auto bucket = m_buckets.constFind(bucketOf(vowel, key.afterStress, length));
                bucket != m_buckets.constEnd())
                buckets.push_back(&*bucket);
    size_t total = 0;
    for (const auto *bucket : buckets)
        total += bucket->size();
    using Compared = std::unordered_map<std::uint32_t, RhymeMatch>;
    // Entries with the same sound number are compared once and the result reused. The cache is
    // passed in, not captured, so that each parallel slice can have its own and no two threads
    // write to one map.
    const auto approximateHit = [&](std::uint32_t i, Hit &hit, Compared &compared) {
        const Entry &entry = m_entries[i];
        if (!wanted(entry) || std::binary_search(exact.begin(), exact.end(), i))
            return false;
        auto known = compared.find(entry.sound);
        if (known == compared.end())
            known = compared.emplace(entry.sound, compareRhymes(key, entry.key)).first;
        const RhymeMatch match = known->second;
        if (match.degree == RhymeDegree::None || formOfSubject(entry))
            return false;
        hit = hitOf(i, match);
        return true;
    };
    // Many words of near sounds are read in slices at once, all of them.
    constexpr size_t manyWords = 4000;
    if (total > manyWords) {
        constexpr size_t slice = 2048;
        std::vector<std::pair<const std::vector<std::uint32_t> *, size_t>> slices;
        for (const auto *bucket : buckets)
            for (size_t from = 0; from < bucket->size(); from += slice)
                slices.push_back({bucket, from});
        // Every slice fills its own list, and the lists are joined in slice order, so the result
        // does not depend on which thread finishes first.
        std::vector<std::vector<Hit>> parts(slices.size());
        forEachInParallel(int(slices.size()), [&](int n) {
            const auto &[bucket, from] = slices[size_t(n)];
            const size_t end = std::min(bucket->size(), from + slice);
            Hit hit{};
            Compared compared;
            for (size_t k = from; k < end; ++k)
                if (approximateHit((*bucket)[k], hit, compared))
                    parts[size_t(n)].push_back(hit);
        });
        for (const std::vector<Hit> &part : parts)
            hits.insert(hits.end(), part.begin(), part.end());
    } else {
        // Merges the sorted buckets: next holds a reading position for each, and every round takes
        // the highest score at these positions. Words therefore come in falling score over all
        // buckets, with the earlier bucket first on a tie.
        std::vector<size_t> next(buckets.size(), 0);
        const size_t enough = size_t(pool) + 16; // a few spare for spellings seen twice
        Hit hit{};
        Compared compared;
        for (long read = 0;; ++read) {
            int from = -1;
            for (size_t b = 0; b < buckets.size(); ++b)
                if (next[b] < buckets[b]->size()
                    && (from < 0 || m_entries[(*buckets[b])[next[b]]].score
                                        > m_entries[(*buckets[size_t(from)])[next[size_t(from)]]].score))
                    from = int(b);
            if (from < 0)
                break;
            const std::uint32_t i = (*buckets[size_t(from)])[next[size_t(from)]++];
            if (read % 256 == 255 && hits.size() >= enough) {
                // Entry i has the highest score still unread, so no later approximate rhyme can
                // rank above reach. With a score of 5, bonuses of 3 at most and a penalty of 2,
                // reach is 6; once enough hits stand at 6 or more, i and the rest are dropped.
                // Checking at every 256th read keeps the recount cheap. Exact hits are counted
                // without a look at their rank.
                const float reach = m_entries[i].score + mostBonus - std::max(0.0f, r.approximate);
                size_t above = exactHits;
                for (size_t h = exactHits; h < hits.size(); ++h)
                    above += hits[h].rank >= reach;
                if (above >= enough)
                    break;
            }
            if (approximateHit(i, hit, compared))
                hits.push_back(hit);
        }
    }
    // Stable, so on equal rank an exact rhyme stays ahead of an approximate one, having been
    // gathered first.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.rank > b.rank; });
    QHash<QString, bool> seen; // one row a spelling
    for (const Hit &hit : hits) {
        const Entry &entry = m_entries[hit.entry];
        // A new spelling starts as false. Since the hits are in order of rank, a spelling with two
        // stresses, or with and without ё, keeps its better row.
        bool &was = seen[withoutYo(entry.word)];
        if (was)
            continue;
        was = true;
        found.push_back({entry.word, entry.vowel, entry.syllables, hit.match.degree, hit.match.distance, hit.fits});
        if (int(found.size()) >= pool)
            break;
    }
    // The best of all degrees chosen, then shown by degree, the order kept within each.
    std::stable_partition(found.begin(), found.end(),
                          [](const FoundRhyme &rhyme) { return rhyme.degree == RhymeDegree::Exact; });
    // For any limit up to 50 the same 50 words at most are chosen and ordered before this cut, so
    // asking for 10 gives the first 10 of what 20 would give.
    if (int(found.size()) > query.limit)
        found.resize(size_t(query.limit));
    return found;
}

} // namespace scansion
