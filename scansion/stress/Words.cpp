// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/stress/Words.h"

#include "scansion/stress/EspeakStress.h"
#include "scansion/stress/StressDictionary.h"

#include <QString>

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

namespace scansion {

const char *sourceName(StressSource source)
{
    switch (source) {
    case StressSource::Poet: return "poet";
    case StressSource::Yo: return "yo";
    case StressSource::Monosyllable: return "monosyllable";
    case StressSource::Dictionary: return "dictionary";
    case StressSource::Rule: return "rule";
    case StressSource::Metre: return "metre";
    case StressSource::None: break;
    }
    return "none";
}

namespace {

// The count pass's vowels (counting/Syllables.cpp), here on one lower-case letter.
constexpr bool isVowel(char16_t c)
{
    switch (c) {
    case u'а': case u'е': case u'ё': case u'и': case u'о':
    case u'у': case u'ы': case u'э': case u'ю': case u'я':
        return true;
    default:
        return false;
    }
}

bool isWordLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Cyrillic;
}

bool isHyphen(QChar c)
{
    return c == u'-' || c == u'\u2010' || c == u'\u2011';
}

// The Cyrillic letter a Latin one looks like, or a null one.
QChar cyrillicTwin(QChar c)
{
    switch (c.unicode()) {
    case u'A': return u'А'; case u'B': return u'В'; case u'C': return u'С'; case u'E': return u'Е';
    case u'H': return u'Н'; case u'K': return u'К'; case u'M': return u'М'; case u'O': return u'О';
    case u'P': return u'Р'; case u'T': return u'Т'; case u'X': return u'Х'; case u'Y': return u'У';
    case u'a': return u'а'; case u'c': return u'с'; case u'e': return u'е'; case u'k': return u'к';
    case u'o': return u'о'; case u'p': return u'р'; case u'x': return u'х'; case u'y': return u'у';
    case u'\u00cb': return u'Ё'; case u'\u00eb': return u'ё';
    default: return {};
    }
}

// The line with its Latin look-alikes read as Cyrillic letters, one for one,
// where they stand in a Cyrillic word or make up a word beside one; a null
// string where nothing is read so.
QString withCyrillicTwins(QStringView line)
{
    if (std::none_of(line.begin(), line.end(), [](QChar c) { return !cyrillicTwin(c).isNull(); }))
        return {};
    enum class Kind { Cyrillic, Twins, Foreign };
    struct Run
    {
        qsizetype start = 0;
        qsizetype end = 0;
        Kind kind = Kind::Foreign;
        bool mixed = false; // Cyrillic letters and Latin twins together
    };
    const auto inRun = [](QChar c) {
        return c.isLetter() && (c.script() == QChar::Script_Cyrillic || c.script() == QChar::Script_Latin);
    };
    std::vector<Run> runs;
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size;) {
        if (!inRun(line[i])) {
            ++i;
            continue;
        }
        Run run;
        run.start = i;
        bool cyrillic = false;
        bool latin = false;
        bool twins = true;
        for (; i < size && (inRun(line[i]) || line[i].isMark()); ++i) {
            if (line[i].isMark())
                continue;
            if (line[i].script() == QChar::Script_Cyrillic) {
                cyrillic = true;
            } else {
                latin = true;
                twins = twins && !cyrillicTwin(line[i]).isNull();
            }
        }
        run.end = i;
        run.kind = !latin ? Kind::Cyrillic : !twins ? Kind::Foreign : cyrillic ? Kind::Cyrillic : Kind::Twins;
        run.mixed = latin && twins && cyrillic;
        runs.push_back(run);
    }
    // A word of look-alikes alone is Cyrillic beside a Cyrillic word, either side.
    std::vector<bool> read(runs.size(), false);
    for (size_t r = 0; r < runs.size(); ++r)
        read[r] = runs[r].kind == Kind::Cyrillic;
    for (size_t r = runs.size(); r-- > 1;)
        read[r - 1] = read[r - 1] || (runs[r - 1].kind == Kind::Twins && read[r]);
    for (size_t r = 1; r < runs.size(); ++r)
        read[r] = read[r] || (runs[r].kind == Kind::Twins && read[r - 1]);
    QString result;
    for (size_t r = 0; r < runs.size(); ++r) {
        if (!read[r] || !(runs[r].mixed || runs[r].kind == Kind::Twins))
            continue;
        if (result.isNull())
            result = line.toString();
        for (qsizetype i = runs[r].start; i < runs[r].end; ++i) {
            const QChar twin = cyrillicTwin(line[i]);
            if (!twin.isNull())
                result[i] = twin;
        }
    }
    return result;
}

constexpr QChar acute = u'\u0301';
constexpr QChar grave = u'\u0300';
// Marks beyond these on one letter take part in no composition worth having.
constexpr qsizetype marksComposed = 16;

// The poet's accent marks on one word: vowel indexes, acute before grave.
struct PoetMarks
{
    std::vector<int> acute;
    std::vector<int> grave;
};

// One letter of a word with the marks that follow it in the line, composed as
// NFC composes them; ѐ and ѝ count as е and и under a grave accent.
struct Letter
{
    QChar letter;
    bool acute = false;
    bool grave = false;
};

Letter composeLetter(QStringView cluster)
{
    Letter result;
    result.letter = cluster.front();
    if (cluster.size() > 1) {
        const QString composed = cluster.first(std::min(cluster.size(), marksComposed + 1))
                                     .toString()
                                     .normalized(QString::NormalizationForm_C);
        result.letter = composed.front();
        for (qsizetype i = 1; i < composed.size(); ++i) {
            result.acute = result.acute || composed[i] == acute;
            result.grave = result.grave || composed[i] == grave;
        }
    }
    switch (result.letter.unicode()) {
    case u'\u0450': case u'\u0400': result.letter = u'е'; result.grave = true; break;
    case u'\u045d': case u'\u040d': result.letter = u'и'; result.grave = true; break;
    default: result.letter = result.letter.toLower(); break;
    }
    return result;
}

LineWords split(QStringView given, std::vector<PoetMarks> *marks)
{
    const QString twins = withCyrillicTwins(given);
    const QStringView line = twins.isNull() ? given : QStringView(twins);
    LineWords result;
    const qsizetype size = line.size();
    bool inWord = false;
    bool afterHyphen = false;
    Word word;
    PoetMarks wordMarks;
    const auto finish = [&] {
        if (!twins.isNull())
            word.homoglyphs = given.sliced(word.start, word.length) != line.sliced(word.start, word.length);
        result.syllables += word.syllables();
        result.words.push_back(std::move(word));
        if (marks)
            marks->push_back(std::move(wordMarks));
        word = Word();
        wordMarks = PoetMarks();
        inWord = false;
    };
    qsizetype i = 0;
    while (i < size) {
        const QChar c = line[i];
        if (isWordLetter(c)) {
            if (!inWord) {
                inWord = true;
                word.start = int(i);
                word.firstSyllable = result.syllables;
                word.hyphenated = afterHyphen;
            }
            qsizetype end = i + 1;
            while (end < size && line[end].isMark())
                ++end;
            const Letter letter = composeLetter(line.sliced(i, end - i));
            word.key.append(letter.letter);
            if (isVowel(letter.letter.unicode())) {
                const int vowel = word.syllables();
                word.vowelPositions.push_back(int(i));
                if (letter.acute)
                    wordMarks.acute.push_back(vowel);
                if (letter.grave)
                    wordMarks.grave.push_back(vowel);
            }
            word.length = int(end - word.start);
            i = end;
            continue;
        }
        afterHyphen = false;
        if (inWord) {
            afterHyphen = isHyphen(c) && i + 1 < size && isWordLetter(line[i + 1]);
            finish();
        }
        ++i;
    }
    if (inWord)
        finish();
    return result;
}

void addCandidate(Word &word, int vowel, StressSource source, bool older = false)
{
    if (vowel < 0 || vowel >= word.syllables())
        return;
    for (const StressCandidate &candidate : word.candidates) {
        if (candidate.vowel == vowel)
            return;
    }
    word.candidates.push_back({vowel, source, older});
}

// The stresses a hyphenated compound has as a whole in the dictionary
// (по-русски, кто-нибудь), given to the parts they fall in; the parts without
// one are taken as unstressed.
void placeCompoundStress(std::vector<Word> &words, std::size_t first, std::size_t end,
                         const StressDictionary &dictionary, std::vector<TableStress> &found)
{
    QString whole;
    for (std::size_t i = first; i < end; ++i) {
        if (i > first)
            whole.append(u'-');
        whole.append(words[i].key);
    }
    if (!dictionary.lookup(whole, found))
        return;
    std::vector<bool> stressed(end - first, false);
    for (const TableStress &stress : found) {
        if (stress.vowel < 0 || stress.rule)
            continue;
        int vowel = stress.vowel;
        for (std::size_t i = first; i < end; ++i) {
            if (vowel < words[i].syllables()) {
                addCandidate(words[i], vowel, StressSource::Dictionary);
                stressed[i - first] = true;
                break;
            }
            vowel -= words[i].syllables();
        }
    }
    if (std::find(stressed.begin(), stressed.end(), true) == stressed.end())
        return;
    for (std::size_t i = first; i < end; ++i)
        words[i].functionWord = words[i].functionWord || !stressed[i - first];
}

// Endings of the older and poetic spelling whose word the dictionary has in
// today's (вдохновенья as вдохновения, рукою as рукой), stressed alike.
constexpr std::pair<std::u16string_view, std::u16string_view> spellings[] = {
    {u"ьями", u"иями"}, {u"ьем", u"ием"}, {u"ьях", u"иях"}, {u"ьям", u"иям"}, {u"ья", u"ия"},
    {u"ье", u"ие"}, {u"ью", u"ию"}, {u"ьи", u"ии"}, {u"ою", u"ой"}, {u"ею", u"ей"},
    // The reflexive's full -ся after a vowel (собрали́ся, стара́яся, вздохну́вшися).
    {u"лася", u"лась"}, {u"лися", u"лись"}, {u"лося", u"лось"}, {u"вшися", u"вшись"}, {u"яся", u"ясь"},
};

// The dictionary's stresses of a spelling of the word, as candidates; true
// where the dictionary itself (not espeak-ng) gives one.
// Older stresses found on the way, added after all the word's own readings.
using OlderStresses = std::vector<int>;

bool lookUp(Word &word, QStringView spelling, const StressDictionary &dictionary,
            std::vector<TableStress> &found, OlderStresses *older = nullptr)
{
    bool known = false;
    if (dictionary.lookup(spelling, found)) {
        for (const TableStress &stress : found) {
            // The dictionary's few clitics of two syllables (перед, через,
            // чтобы, изо) take a stress, where they take one, on the first.
            const int vowel = stress.vowel < 0 && word.syllables() > 1 ? 0 : stress.vowel;
            if (stress.older) {
                if (older)
                    older->push_back(vowel);
                continue;
            }
            known = known || (vowel >= 0 && !stress.rule);
            addCandidate(word, vowel, stress.rule ? StressSource::Rule : StressSource::Dictionary);
        }
    }
    return known;
}

int vowelsIn(QStringView text)
{
    int vowels = 0;
    for (const QChar c : text)
        vowels += isVowel(c.unicode()) ? 1 : 0;
    return vowels;
}

// A reflexive form the dictionary lacks (пугается, поклялися) read as the
// form without its -ся/-сь (пугает), or with the other of the two
// (поклялись): the stress stays where it is.
bool lookUpReflexive(Word &word, const StressDictionary &dictionary, std::vector<TableStress> &found)
{
    const QStringView key = word.key;
    if (key.size() < 4 || !(key.endsWith(u"ся") || key.endsWith(u"сь")))
        return false;
    const QStringView stem = key.chopped(2);
    if (vowelsIn(stem) == 0)
        return false;
    if (lookUp(word, stem, dictionary, found))
        return true;
    return lookUp(word, stem.toString() + (key.endsWith(u"ся") ? QStringLiteral("сь") : QStringLiteral("ся")), dictionary, found);
}

// Short forms of adjectives and participles and their full form (беспечен as
// беспечный, лучезарны as лучезарный, избалован as избалованный).
constexpr std::pair<std::u16string_view, std::u16string_view> shortForms[] = {
    {u"ен", u"ный"}, {u"ы", u"ый"}, {u"а", u"ый"}, {u"о", u"ый"}, {u"н", u"нный"},
};

// A short form the dictionary lacks, read as its full form where that is
// stressed on a stem of two vowels or more: such a stem keeps its stress
// (лучеза́рный, лучеза́рны), while a shorter one often moves it to the ending
// (ми́лый, мила́).
bool lookUpShortForm(Word &word, const StressDictionary &dictionary, std::vector<TableStress> &found)
{
    for (const auto &[shortEnding, fullEnding] : shortForms) {
        const QStringView ending(shortEnding.data(), qsizetype(shortEnding.size()));
        if (!word.key.endsWith(ending))
            continue;
        const QStringView stem = QStringView(word.key).chopped(ending.size());
        const int stemVowels = vowelsIn(stem);
        if (stemVowels < 2)
            continue;
        const QString full = stem.toString() + QString::fromUtf16(fullEnding.data(), qsizetype(fullEnding.size()));
        if (!dictionary.lookup(full, found))
            continue;
        bool known = false;
        for (const TableStress &stress : found) {
            if (stress.vowel < 0 || stress.rule || stress.vowel >= stemVowels)
                continue;
            addCandidate(word, stress.vowel, StressSource::Dictionary);
            known = true;
        }
        if (known)
            return true;
    }
    return false;
}

// A reading the dictionary itself gives a form: neither read by rule nor an
// older stress.
bool isOwnReading(const TableStress &stress)
{
    return stress.vowel >= 0 && !stress.rule && !stress.older;
}

// A short adjective moves its stress in its paradigm (то́чны and точны́,
// по́лны and полны́, высо́ки and высоки́, хо́лодно and холодно́), and verse
// takes either: where the full form is in the dictionary, a form of two
// syllables has both its vowels as readings; a longer one, where the
// dictionary stresses its feminine on the ending (высока́, холодна́), the
// ending and the stem's stress in the full form and the masculine
// (высо́кий, хо́лоден).
void addMobileShortForm(Word &word, const StressDictionary &dictionary, std::vector<TableStress> &found)
{
    if (word.syllables() < 2 || word.candidates.empty() || word.key.size() < 3)
        return;
    const QChar last = word.key.back();
    if (last != u'ы' && last != u'и' && last != u'а' && last != u'о')
        return;
    const QStringView stem = QStringView(word.key).chopped(1);
    const int stemVowels = word.syllables() - 1;
    for (const char16_t *ending : {u"ый", u"ий", u"ой"}) {
        // The full form as the dictionary has it, not a form read by rule
        // (намой, зарой of намыть, зарыть beside нами, зари).
        if (!dictionary.lookup(stem.toString() + QString::fromUtf16(ending), found)
            || std::all_of(found.begin(), found.end(), [](const TableStress &stress) { return stress.rule; }))
            continue;
        if (word.syllables() == 2) {
            addCandidate(word, 0, StressSource::Dictionary);
            addCandidate(word, 1, StressSource::Dictionary);
            return;
        }
        std::vector<int> stemStresses;
        const auto takeStemStresses = [&] {
            for (const TableStress &stress : found)
                if (isOwnReading(stress) && stress.vowel < stemVowels)
                    stemStresses.push_back(stress.vowel);
        };
        takeStemStresses();
        if (!dictionary.lookup(stem.toString() + u'а', found)
            || std::none_of(found.begin(), found.end(),
                            [stemVowels](const TableStress &stress) { return isOwnReading(stress) && stress.vowel == stemVowels; }))
            return;
        // The masculine, with or without the fleeting vowel (хо́лоден, высо́к).
        for (const QString &masculine : {stem.toString(), stem.chopped(1).toString() + u'е' + stem.back()})
            if (dictionary.lookup(masculine, found))
                takeStemStresses();
        addCandidate(word, stemVowels, StressSource::Dictionary);
        for (const int vowel : stemStresses)
            addCandidate(word, vowel, StressSource::Dictionary);
        return;
    }
}

// A past participle of a prefix and a root of one syllable that the
// dictionary stresses on its prefix (со́мкнутый, о́тнятый, за́ткнутый) is
// stressed on its root too (сомкну́тый, отня́тый, заткну́тый), and verse takes either.
void addParticipleRootStress(Word &word)
{
    static constexpr std::u16string_view endings[] = {u"тый", u"тая", u"тое", u"тые", u"того", u"тому", u"тым",
                                                      u"той", u"тую", u"тых", u"тыми", u"тою"};
    if (word.syllables() < 3 || word.candidates.empty() || word.candidates.front().source != StressSource::Dictionary
        || word.candidates.front().vowel != 0)
        return;
    for (const std::u16string_view ending : endings) {
        const QStringView suffix(ending.data(), qsizetype(ending.size()));
        // The prefix and the root hold the two vowels before the ending.
        if (word.key.endsWith(suffix)) {
            if (word.syllables() - vowelsIn(suffix) == 2)
                addCandidate(word, 1, StressSource::Dictionary);
            return;
        }
    }
}

// The past of a reflexive verb moves its stress (прерва́лась and прервала́сь,
// напи́лись and напили́сь), and verse takes either.
void addMobilePast(Word &word)
{
    if (word.syllables() < 3 || word.candidates.empty() || word.candidates.front().source != StressSource::Dictionary)
        return;
    if (!word.key.endsWith(u"лась") && !word.key.endsWith(u"лись") && !word.key.endsWith(u"лось"))
        return;
    addCandidate(word, word.syllables() - 1, StressSource::Dictionary);
    addCandidate(word, word.syllables() - 2, StressSource::Dictionary);
}

// A past whose feminine the dictionary stresses on the ending (ожила́,
// начала́, приняла́) and whose masculine on the prefix (о́жил, на́чал,
// при́нял) takes either stress, the prefix's or the root's, in its other
// forms (о́жили and ожи́ли, на́чали and нача́ли, за́нял and заня́л).
void addMobileVerbPast(Word &word, const StressDictionary &dictionary, std::vector<TableStress> &found)
{
    if (word.syllables() < 2 || word.candidates.empty() || word.candidates.front().source != StressSource::Dictionary)
        return;
    const QStringView key(word.key);
    QStringView base;
    if (key.endsWith(u'л'))
        base = key;
    else if (key.endsWith(u"ли") || key.endsWith(u"ло"))
        base = key.chopped(1);
    else
        return;
    const int root = vowelsIn(base) - 1; // the vowel before -л
    if (root < 1)
        return;
    if (!dictionary.lookup(base.toString() + u'а', found)
        || std::none_of(found.begin(), found.end(), [root](const TableStress &s) { return isOwnReading(s) && s.vowel == root + 1; }))
        return;
    if (!dictionary.lookup(base, found))
        return;
    std::vector<int> prefix;
    for (const TableStress &stress : found)
        if (isOwnReading(stress) && stress.vowel < root)
            prefix.push_back(stress.vowel);
    if (prefix.empty())
        return;
    for (const int vowel : prefix)
        addCandidate(word, vowel, StressSource::Dictionary);
    addCandidate(word, root, StressSource::Dictionary);
}

bool isLocativePreposition(const Word &word)
{
    return word.key == u"в" || word.key == u"во" || word.key == u"на";
}

// After в, во and на a noun of one syllable may take a locative stressed on
// its ending (сад: в саду́, край: в краю́, пыль: в пыли́), which the
// dictionary may lack beside the genitive or dative stressed on the stem;
// so may it with a word of the same case between (в родно́м краю́, в како́м
// раю́, в густо́й тени́).
void addSecondLocative(std::vector<Word> &words, std::size_t i, const StressDictionary &dictionary,
                       std::vector<TableStress> &found)
{
    Word &word = words[i];
    if (word.syllables() != 2 || word.candidates.empty() || word.candidates.front().vowel != 0
        || word.candidates.front().source != StressSource::Dictionary || i == 0)
        return;
    const Word &before = words[i - 1];
    const bool between = i >= 2 && isLocativePreposition(words[i - 2]) && before.syllables() >= 1
                         && (before.key.endsWith(u"ом") || before.key.endsWith(u"ем") || before.key.endsWith(u"ём")
                             || before.key.endsWith(u"ой") || before.key.endsWith(u"ей"));
    if (!isLocativePreposition(before) && !between)
        return;
    // The noun is known by its instrumental: садом, краем, пылью (not шуткой).
    const QChar last = word.key.back();
    const QString stem = QStringView(word.key).chopped(1).toString();
    QString instrumental;
    if (last == u'у')
        instrumental = stem + QStringLiteral("ом");
    else if (last == u'ю')
        instrumental = stem + QStringLiteral("ем");
    else if (last == u'и')
        instrumental = stem + QStringLiteral("ью");
    if (!instrumental.isEmpty() && vowelsIn(stem) == 1 && dictionary.lookup(instrumental, found)
        && std::any_of(found.begin(), found.end(), [](const TableStress &stress) { return !stress.rule; }))
        addCandidate(word, 1, StressSource::Dictionary);
}

void placeStress(Word &word, const StressDictionary &dictionary, std::vector<TableStress> &found)
{
    if (word.syllables() == 0)
        return;
    if (word.syllables() == 1) {
        word.functionWord = word.functionWord || isFunctionWord(word.key);
        addCandidate(word, 0, StressSource::Monosyllable);
        return;
    }
    // An older stress (сча́стливою) comes after today's readings, the older
    // spelling's (счастливой) included.
    OlderStresses older;
    const auto addOlder = [&] {
        for (const int vowel : older)
            addCandidate(word, vowel, StressSource::Dictionary, true);
    };
    const std::size_t marked = word.candidates.size(); // the poet's marks and ё
    bool known = lookUp(word, word.key, dictionary, found, &older);
    // A form the table reads by rule alone (a form of a word it has, read as
    // the word's other forms) waits for the other spellings and the older
    // stresses: a reading the dictionary gives one of them comes first, and
    // the rule's reading stands before the guesses.
    std::vector<StressCandidate> ruled;
    const auto setRuledAside = [&] {
        ruled.insert(ruled.end(), word.candidates.begin() + std::ptrdiff_t(marked), word.candidates.end());
        word.candidates.resize(marked);
    };
    if (!known) {
        setRuledAside();
        for (const auto &[old, modern] : spellings) {
            if (word.key.size() > qsizetype(old.size()) && word.key.endsWith(QStringView(old))) {
                const QString respelt = word.key.chopped(qsizetype(old.size())) + QString::fromUtf16(modern.data(), qsizetype(modern.size()));
                known = lookUp(word, respelt, dictionary, found, &older);
                break;
            }
        }
    }
    if (!known)
        known = lookUpReflexive(word, dictionary, found);
    if (!known)
        known = lookUpShortForm(word, dictionary, found);
    if (known) {
        addOlder();
        return;
    }
    // The other spellings' readings by rule come after the word's own.
    setRuledAside();
    addOlder();
    for (const StressCandidate &candidate : ruled)
        addCandidate(word, candidate.vowel, candidate.source);
    // The dictionary's words of the same ending first, unless espeak-ng's
    // rules read those words better.
    const StressDictionary::EndingGuess ending = dictionary.guessByEnding(word.key);
    const int rule = EspeakStress::stress(word.key, word.syllables());
    if (ending.ruleBetter && rule >= 0) {
        addCandidate(word, rule, StressSource::Rule);
        addCandidate(word, ending.vowel, StressSource::Rule);
    } else {
        addCandidate(word, ending.vowel, StressSource::Rule);
        addCandidate(word, rule, StressSource::Rule);
    }
}

// The acute marks the main stress; a grave (нѐдосту́пно) marks a secondary
// one, which sets no stress and so never breaks the metre.
void placeMarkedStress(Word &word, const PoetMarks &marks)
{
    for (const int vowel : marks.acute)
        addCandidate(word, vowel, StressSource::Poet);
    int vowel = 0;
    for (const QChar c : std::as_const(word.key)) {
        if (!isVowel(c.unicode()))
            continue;
        if (c == u'ё')
            addCandidate(word, vowel, StressSource::Yo);
        ++vowel;
    }
}

bool inList(QStringView key, const std::u16string_view *begin, const std::u16string_view *end)
{
    const std::u16string_view wanted(key.utf16(), size_t(key.size()));
    return std::find(begin, end, wanted) != end;
}

// Words of two syllables that verse stresses or not as the metre needs:
// conjunctions, prepositions, particles and pronouns.
bool isWeakWord(QStringView key)
{
    static constexpr std::u16string_view words[] = {
        u"или", u"либо", u"между", u"чтобы", u"через", u"перед", u"передо", u"ото", u"изо", u"обо",
        u"подо", u"если", u"только", u"даже", u"будто", u"словно", u"точно", u"также",
        u"тоже", u"разве", u"ужели", u"неужли", u"уже", u"ещё", u"еще", u"пускай",
        u"его", u"её", u"ее", u"ему", u"мои", u"моя", u"моё", u"мое", u"мою", u"твои",
        u"твоя", u"твоё", u"твое", u"твою", u"свои", u"своя", u"своё", u"свое", u"свою", u"меня",
        u"тебя", u"себя", u"мене", u"тебе", u"себе", u"она", u"оно", u"они", u"это", u"этот",
        u"эта", u"эти", u"эту", u"этой", u"этих", u"этим", u"этом", u"того", u"тому", u"кого", u"чего",
        u"кому", u"чему", u"моих", u"твоих", u"своих", u"моим", u"твоим", u"своим", u"моей", u"твоей",
        u"своей", u"моём", u"твоём", u"своём", u"наша", u"наши", u"наше", u"нашу", u"нашей",
        u"наших", u"нашим", u"ваша", u"ваши", u"ваше", u"вашу", u"вашей", u"ваших", u"вашим", u"него",
        u"нему", u"ними", u"нами", u"вами", u"тобой", u"собой", u"всего", u"всему", u"всеми", u"среди",
        u"против", u"возле", u"мимо", u"после", u"ради", u"кроме", u"вместо", u"вроде", u"вокруг", u"около",
    };
    return inList(key, std::begin(words), std::end(words));
}

// на́до (one must) is the preposition надо before the pronoun it governs
// (надо мной, надо всем), as подо and передо are.
bool isPrepositionBefore(const std::vector<Word> &words, std::size_t i)
{
    static constexpr std::u16string_view governed[] = {u"мной", u"мною", u"всем", u"всеми"};
    return words[i].key == u"надо" && i + 1 < words.size() && !words[i + 1].hyphenated
           && inList(words[i + 1].key, std::begin(governed), std::end(governed));
}

// A stressed proclitic leaves the word after it weak: in a known phrase, or
// where the poet marked it (за́ полдень, по́ свету).
void placeProcliticStress(std::vector<Word> &words)
{
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        Word &proclitic = words[i];
        Word &next = words[i + 1];
        if (proclitic.syllables() != 1 || next.syllables() == 0 || next.hyphenated)
            continue;
        const bool marked = proclitic.functionWord && !proclitic.candidates.empty()
                            && proclitic.candidates.front().source == StressSource::Poet;
        // At the line's end a preposition's phrase keeps its word's stress,
        // which the rhyme holds (а всё без то́лку); не́ takes it there too
        // (где не́ был, чего и не́ было).
        const bool last = std::none_of(words.begin() + std::ptrdiff_t(i) + 2, words.end(),
                                       [](const Word &after) { return after.syllables() > 0; });
        const bool phrase = isProcliticPhrase(proclitic.key, next.key) && (!last || proclitic.key == u"не");
        if (!marked && !phrase)
            continue;
        const bool nextMarked = !next.candidates.empty() && next.candidates.front().source == StressSource::Poet;
        if (nextMarked)
            continue;
        proclitic.functionWord = false;
        next.weak = true;
        // The poet's own mark takes the stress off the word after it, and не́
        // off a verb of one syllable, even at the line's end (где не́ был).
        next.functionWord = next.functionWord || marked || (next.syllables() == 1 && proclitic.key == u"не");
    }
}

} // namespace

bool isProcliticPhrase(QStringView proclitic, QStringView word)
{
    static constexpr std::pair<std::u16string_view, std::u16string_view> phrases[] = {
        {u"на", u"берег"}, {u"на", u"бок"}, {u"на", u"борт"}, {u"на", u"вечер"}, {u"на", u"воду"},
        {u"на", u"воз"}, {u"на", u"волю"}, {u"на", u"год"}, {u"на", u"голову"}, {u"на", u"гору"},
        {u"на", u"день"}, {u"на", u"дом"}, {u"на", u"душу"}, {u"на", u"зиму"}, {u"на", u"зуб"},
        {u"на", u"кон"}, {u"на", u"лоб"}, {u"на", u"море"}, {u"на", u"небо"}, {u"на", u"ноги"},
        {u"на", u"ногу"}, {u"на", u"нос"}, {u"на", u"ночь"}, {u"на", u"память"}, {u"на", u"плечи"},
        {u"на", u"пол"}, {u"на", u"поле"}, {u"на", u"руки"}, {u"на", u"руку"}, {u"на", u"слово"},
        {u"на", u"смех"}, {u"на", u"спину"}, {u"на", u"сторону"}, {u"на", u"ухо"}, {u"на", u"уши"},
        {u"за", u"бок"}, {u"за", u"борт"}, {u"за", u"волосы"}, {u"за", u"ворот"}, {u"за", u"год"},
        {u"за", u"голову"}, {u"за", u"город"}, {u"за", u"гору"}, {u"за", u"день"}, {u"за", u"душу"},
        {u"за", u"зиму"}, {u"за", u"лес"}, {u"за", u"лето"}, {u"за", u"море"}, {u"за", u"морем"},
        {u"за", u"ноги"}, {u"за", u"ногу"}, {u"за", u"нос"}, {u"за", u"ночь"}, {u"за", u"полдень"},
        {u"за", u"полночь"}, {u"за", u"руки"}, {u"за", u"руку"}, {u"за", u"спину"}, {u"за", u"ухо"},
        {u"за", u"уши"}, {u"по", u"берегу"}, {u"по", u"боку"}, {u"по", u"воду"}, {u"по", u"двое"},
        {u"по", u"лбу"}, {u"по", u"лесу"}, {u"по", u"миру"}, {u"по", u"морю"}, {u"по", u"небу"},
        {u"по", u"носу"}, {u"по", u"полу"}, {u"по", u"полю"}, {u"по", u"свету"}, {u"по", u"сердцу"},
        {u"по", u"трое"}, {u"по", u"уши"}, {u"под", u"бок"}, {u"под", u"вечер"}, {u"под", u"гору"},
        {u"под", u"ноги"}, {u"под", u"нос"}, {u"под", u"руки"}, {u"под", u"руку"}, {u"из", u"виду"},
        {u"из", u"дому"}, {u"из", u"лесу"}, {u"из", u"носу"}, {u"без", u"вести"}, {u"без", u"году"},
        {u"без", u"толку"}, {u"до", u"дому"}, {u"до", u"ночи"}, {u"до", u"полу"}, {u"до", u"смерти"},
        {u"от", u"роду"}, {u"от", u"часу"}, {u"при", u"смерти"}, {u"не", u"был"}, {u"не", u"были"},
        {u"не", u"было"}, {u"не", u"дал"}, {u"не", u"дали"}, {u"не", u"жил"}, {u"не", u"жили"},
        {u"не", u"жило"}, {u"не", u"пил"}, {u"не", u"пили"},
    };
    for (const auto &[first, second] : phrases)
        if (proclitic == QStringView(first.data(), qsizetype(first.size()))
            && word == QStringView(second.data(), qsizetype(second.size())))
            return true;
    return false;
}

bool isFunctionWord(QStringView key)
{
    // Prepositions, conjunctions and particles of one syllable.
    static constexpr std::array<std::u16string_view, 34> words = {
        u"а", u"без", u"бы", u"во", u"да", u"де", u"для", u"до", u"же", u"за",
        u"и", u"из", u"иль", u"ка", u"ко", u"ли", u"меж", u"на", u"над", u"не",
        u"ни", u"но", u"о", u"об", u"от", u"по", u"под", u"пред", u"при", u"про",
        u"со", u"то", u"у", u"чтоб",
    };
    const std::u16string_view wanted(key.utf16(), size_t(key.size()));
    return std::find(words.begin(), words.end(), wanted) != words.end();
}

QString stressDictionaryError()
{
    return StressDictionary::shared().error();
}

LineWords splitLine(QStringView line)
{
    return split(line, nullptr);
}

LineWords analyseLine(QStringView line)
{
    std::vector<PoetMarks> marks;
    LineWords result = split(line, &marks);
    std::vector<Word> &words = result.words;
    const StressDictionary &dictionary = StressDictionary::shared();
    // Without the dictionary the metre would rest on guesses: scansion is off
    // (stressDictionaryError() says why), the words and their vowels stay.
    if (!dictionary.isValid())
        return result;
    std::vector<TableStress> found;
    for (std::size_t i = 0; i < words.size(); ++i)
        placeMarkedStress(words[i], marks[i]);
    for (std::size_t first = 0; first < words.size();) {
        std::size_t end = first + 1;
        while (end < words.size() && words[end].hyphenated)
            ++end;
        if (end - first > 1)
            placeCompoundStress(words, first, end, dictionary, found);
        first = end;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        Word &word = words[i];
        const bool marked = !word.candidates.empty();
        placeStress(word, dictionary, found);
        if (!marked) {
            addMobileShortForm(word, dictionary, found);
            addParticipleRootStress(word);
            addMobilePast(word);
            addMobileVerbPast(word, dictionary, found);
            addSecondLocative(words, i, dictionary, found);
        }
        word.weak = word.syllables() > 1 && (isWeakWord(word.key) || isPrepositionBefore(words, i));
    }
    placeProcliticStress(words);
    return result;
}

} // namespace scansion
