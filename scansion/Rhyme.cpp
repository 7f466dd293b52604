// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/Rhyme.h"

#include "scansion/Parallel.h"

#include <algorithm>
#include <array>
#include <vector>

namespace scansion {

namespace {

constexpr double never = 10.0; // no rhyme at any tolerance
constexpr double truncation = 0.25; // an open end against the same end closed by consonants
constexpr double finalConsonant = 0.25; // the consonant after the last unstressed vowel
constexpr double clusterConsonant = 0.5; // a consonant more in a masculine end's cluster
constexpr double deepRhyme = 0.5; // other stressed vowels, all else the same

bool isVowel(QChar c)
{
    return QStringView(u"аеёиоуыэюя").contains(c);
}

// A sound is a Cyrillic letter, upper case for a soft consonant, or one of
// the reduced vowels ə, ɪ, ʊ: its case needs no look-up in Unicode's tables.
bool isSoft(QChar c)
{
    return c.unicode() >= 0x410 && c.unicode() <= 0x42F;
}

QChar lowerSound(QChar c)
{
    return isSoft(c) ? QChar(char16_t(c.unicode() + 0x20)) : c;
}

QChar upperSound(QChar c)
{
    return c.unicode() >= 0x430 && c.unicode() <= 0x44F ? QChar(char16_t(c.unicode() - 0x20)) : c;
}

bool isIotated(QChar c)
{
    return QStringView(u"еёюя").contains(c);
}

bool isCyrillicLetter(QChar c)
{
    return (c >= u'а' && c <= u'я') || c == u'ё';
}

// Consonants that are never soft or always soft: the sign after them changes nothing.
bool softens(QChar c)
{
    return isCyrillicLetter(c) && !isVowel(c) && !QStringView(u"жшцчщйьъ").contains(c);
}

QChar stressedVowel(QChar c, QChar before)
{
    switch (c.unicode()) {
    case u'я': return u'а';
    case u'е': return u'э';
    case u'ё': return u'о';
    case u'ю': return u'у';
    case u'и': return QStringView(u"жшц").contains(before) ? QChar(u'ы') : QChar(u'и');
    default: return c;
    }
}

QChar reducedVowel(QChar c)
{
    switch (c.unicode()) {
    case u'а':
    case u'о': return QChar(u'ə');
    case u'у':
    case u'ю': return QChar(u'ʊ');
    default: return QChar(u'ɪ');
    }
}

QChar devoiced(QChar c)
{
    const bool soft = isSoft(c);
    const QChar lower = lowerSound(c);
    static constexpr char16_t voiced[] = u"бвгджз";
    static constexpr char16_t voiceless[] = u"пфктшс";
    for (int i = 0; i < 6; ++i)
        if (lower == QChar(voiced[i]))
            return soft ? upperSound(QChar(voiceless[i])) : QChar(voiceless[i]);
    return c;
}

bool isVoicelessObstruent(QChar c)
{
    return QStringView(u"пфктшсхцчщ").contains(lowerSound(c));
}

bool isReduced(QChar c)
{
    return c == u'ə' || c == u'ɪ' || c == u'ʊ';
}

// Words whose -ого keeps its г.
bool keepsG(QStringView word)
{
    static const QStringView exceptions[] = {u"много", u"немного", u"премного", u"строго", u"нестрого",
                                             u"убого", u"полого", u"отлого", u"дорого", u"недорого"};
    return std::find(std::begin(exceptions), std::end(exceptions), word) != std::end(exceptions);
}

// What is written but not heard after the stress: -тся, silent consonants, сч, тск.
QString spokenTail(QString tail)
{
    static const std::pair<QString, QString> rules[] = {
        {QStringLiteral("ться"), QStringLiteral("ца")}, {QStringLiteral("тся"), QStringLiteral("ца")},
        {QStringLiteral("стн"), QStringLiteral("сн")},  {QStringLiteral("здн"), QStringLiteral("зн")},
        {QStringLiteral("лнц"), QStringLiteral("нц")},  {QStringLiteral("рдц"), QStringLiteral("рц")},
        {QStringLiteral("дц"), QStringLiteral("ц")},    {QStringLiteral("тц"), QStringLiteral("ц")},
        {QStringLiteral("вств"), QStringLiteral("ств")}, {QStringLiteral("стл"), QStringLiteral("сл")},
        {QStringLiteral("сч"), QStringLiteral("щ")},    {QStringLiteral("зч"), QStringLiteral("щ")},
        {QStringLiteral("тч"), QStringLiteral("ч")},    {QStringLiteral("дч"), QStringLiteral("ч")},
        {QStringLiteral("жч"), QStringLiteral("щ")},    {QStringLiteral("тск"), QStringLiteral("цк")},
        {QStringLiteral("дск"), QStringLiteral("цк")}};
    // Every line's rhyme passes here: most tails hold none of the clusters.
    for (const auto &[written, spoken] : rules) {
        if (tail.contains(written))
            tail.replace(written, spoken);
    }
    return tail;
}

} // namespace

RhymeKey rhymeKey(QStringView word, int vowel, QStringView after)
{
    RhymeKey key;
    QString letters;
    letters.reserve(word.size());
    for (const QChar c : word)
        if (isCyrillicLetter(c))
            letters += c;
    // The stressed vowel among the word's letters (its marks left out).
    int position = -1;
    for (int i = 0, seen = 0; i < letters.size(); ++i) {
        if (isVowel(letters[i]) && seen++ == vowel) {
            position = i;
            break;
        }
    }
    if (position < 0)
        return key;
    // -ого and -его of adjectives and pronouns are said with в.
    if ((letters.endsWith(u"ого") || letters.endsWith(u"его")) && !keepsG(letters))
        letters[letters.size() - 2] = u'в';

    QString tail = letters.mid(position + 1);
    tail.reserve(tail.size() + after.size());
    for (const QChar c : after)
        if (isCyrillicLetter(c))
            tail += c;
    tail = spokenTail(tail);

    // Sounds from the letter before the stressed vowel to the end.
    const QString spelled = (position > 0 ? letters.mid(position - 1, 1) : QString()) + letters[position] + tail;
    const int stressedAt = position > 0 ? 1 : 0;
    QString sounds;
    sounds.reserve(spelled.size() + 4);
    int stressedSound = -1;
    // The letter before the spelled part; null at the word's start.
    QChar previous = position > 1 ? letters[position - 2] : QChar();
    for (int i = 0; i < spelled.size(); ++i) {
        const QChar c = spelled[i];
        const bool startOfGlide = previous.isNull() || isVowel(previous) || previous == u'ь' || previous == u'ъ';
        if (isVowel(c)) {
            // я, е, ё, ю start with the glide after a vowel, a sign or at the
            // word's start; и after a vowel or a sign (твои́, соловьи́).
            // о after ь starts with the glide too (бульо́н, Гильо́).
            if ((isIotated(c) && startOfGlide) || (c == u'и' && startOfGlide && !previous.isNull())
                || (c == u'о' && previous == u'ь')) {
                sounds += u'й';
            } else if ((isIotated(c) || c == u'и') && !sounds.isEmpty() && softens(previous)) {
                sounds.back() = upperSound(sounds.back());
            }
            if (i == stressedAt) {
                key.written = c;
                stressedSound = int(sounds.size());
                sounds += stressedVowel(c, previous);
            } else {
                sounds += reducedVowel(c);
            }
        } else if (c == u'ь') {
            if (!sounds.isEmpty() && softens(previous))
                sounds.back() = upperSound(sounds.back());
        } else if (c != u'ъ') {
            sounds += c;
        }
        previous = c;
    }
    // Voiced consonants lose their voice at the end and before a voiceless one.
    for (int i = int(sounds.size()) - 1; i > stressedSound; --i) {
        if (isReduced(sounds[i]))
            continue;
        if (i == sounds.size() - 1 || isVoicelessObstruent(sounds[i + 1]))
            sounds[i] = devoiced(sounds[i]);
    }
    // с, з and н soften before a soft т, д, н, с or з: есть is said [jes't'].
    for (int i = int(sounds.size()) - 1; i > stressedSound + 1; --i)
        if (QStringView(u"ТДНСЗ").contains(sounds[i]) && QStringView(u"сзн").contains(sounds[i - 1]))
            sounds[i - 1] = upperSound(sounds[i - 1]);
    // A doubled consonant sounds as one: тонна, масса, французский.
    for (int i = int(sounds.size()) - 1; i > stressedSound + 1; --i)
        if (lowerSound(sounds[i]) == lowerSound(sounds[i - 1]) && !isReduced(sounds[i]))
            sounds.remove(i - 1, 1);
    if (stressedSound < 0)
        return key;
    key.support = stressedSound > 0 ? sounds[stressedSound - 1] : QChar();
    key.sound = sounds.mid(stressedSound);
    key.afterStress = 0;
    for (int i = stressedSound + 1; i < sounds.size(); ++i)
        if (isReduced(sounds[i]))
            ++key.afterStress;
    return key;
}

namespace {

double substitution(QChar a, QChar b)
{
    if (a == b)
        return 0;
    if (isReduced(a) != isReduced(b))
        return never;
    if (isReduced(a))
        return 0.25;
    if (lowerSound(a) == lowerSound(b) || lowerSound(devoiced(a)) == lowerSound(devoiced(b)))
        return 0.25;
    // ч is said as ш in скучный, конечно: the two come close.
    if ((a == u'ч' && b == u'ш') || (a == u'ш' && b == u'ч'))
        return 0.25;
    return 0.75;
}

// The sound before an open stressed end: the same, or one softer or voiced (мольба́ / толпа́),
// or a soft one against the glide (меня́ / я), comes close.
double supportDistance(QChar a, QChar b)
{
    if (a == b)
        return 0;
    if (a.isNull() || b.isNull())
        return 1.0;
    if (lowerSound(a) == lowerSound(b) || devoiced(a) == devoiced(b))
        return 0.25;
    // The two soft hushing sounds (стуча́ / борща́).
    if ((a == u'ч' && b == u'щ') || (a == u'щ' && b == u'ч'))
        return 0.25;
    // The two back ones (лепестка́ / стиха́).
    if ((a == u'к' && b == u'х') || (a == u'х' && b == u'к'))
        return 0.5;
    const auto soft = [](QChar c) { return isSoft(c) || c == u'ч' || c == u'щ'; };
    if ((a == u'й' && soft(b)) || (soft(a) && b == u'й'))
        return 0.5;
    return 1.0;
}

// The one consonant closing a masculine end, against another of its kind:
// сон / стариком, дух / круг.
double masculineConsonant(QChar a, QChar b)
{
    const auto kind = [](QChar c) {
        const QChar l = lowerSound(devoiced(c));
        if (l == u'м' || l == u'н')
            return 1;
        if (l == u'к' || l == u'х')
            return 2;
        return 0;
    };
    return kind(a) != 0 && kind(a) == kind(b) ? 0.5 : never;
}

// A stop against its voiced or voiceless pair: т / д, к / г, п / б.
bool voicedAgainstVoiceless(QChar a, QChar b)
{
    const QChar la = lowerSound(a);
    const QChar lb = lowerSound(b);
    return la != lb && QStringView(u"птк").contains(devoiced(la)) && devoiced(la) == devoiced(lb);
}

// Consonants of a masculine end that come close where the same sound stands
// before the vowel: the glide and a soft one (бо́ль / тобо́й, ча́й / нача́ть), and
// the hard voiceless ones (за́д / бальза́к, велича́в / урча́т).
bool supportedConsonants(QChar a, QChar b)
{
    const auto voiceless = [](QChar c) { return QStringView(u"пткфх").contains(devoiced(c)); };
    return (a == u'й' && isSoft(b)) || (isSoft(a) && b == u'й') || (voiceless(a) && voiceless(b));
}

double gap(QChar c, bool atEnd)
{
    if (isReduced(c))
        return never;
    if (atEnd)
        return c == u'й' ? 0.25 : 0.5;
    return 0.75;
}

} // namespace

double rhymeDistance(const RhymeKey &a, const RhymeKey &b)
{
    if (!a.isValid() || !b.isValid() || a.afterStress != b.afterStress)
        return never;
    double distance = 0;
    const QChar va = a.sound[0];
    const QChar vb = b.sound[0];
    if (va != vb) {
        const bool close = (va == u'и' && vb == u'ы') || (va == u'ы' && vb == u'и');
        // ё or о against е: the е of a text that spells no ё (привел / престол),
        // or an old rhyme (утомлённый / блаженный).
        const auto yoLike = [](QChar c) { return c == u'ё' || c == u'о'; };
        // Never for -ей against -ой: -ей is said with е (ноче́й / вековой), and
        // a text that spells ё writes it there (землёй).
        const bool glideEnds = QStringView(a.sound).mid(1) == u"й" && QStringView(b.sound).mid(1) == u"й";
        const bool yo = !glideEnds && ((yoLike(a.written) && b.written == u'е') || (a.written == u'е' && yoLike(b.written)));
        if (!close && !yo) {
            // A deep rhyme of later verse: other stressed vowels between the
            // same sounds, with a syllable or more after (эко́ном / стака́ном).
            const bool deep = a.afterStress >= 1 && !a.support.isNull() && a.support == b.support
                              && QStringView(a.sound).mid(1) == QStringView(b.sound).mid(1);
            return deep ? deepRhyme : never;
        }
        distance += close ? 0.2 : 0.25;
    }
    const QStringView ta = QStringView(a.sound).mid(1);
    const QStringView tb = QStringView(b.sound).mid(1);
    // An open stressed end answers a closed one for a final й on a sound
    // before the vowel as near as an open end's (стихи́ / стихи́й, not
    // глубине́ / е́й), or where the same sound stands before the vowel and only
    // consonants follow it: a truncated rhyme (мечта́ / места́х, уже́ / фуже́р),
    // never otherwise (дно́ / до́м).
    if (ta.isEmpty() != tb.isEmpty()) {
        const QStringView closed = ta.isEmpty() ? tb : ta;
        if (closed == u"й")
            return distance + 0.25 + supportDistance(a.support, b.support);
        const bool consonants = std::none_of(closed.begin(), closed.end(), isReduced);
        const double support = supportDistance(a.support, b.support);
        return consonants && support <= 0 ? distance + truncation + support : never;
    }
    if (ta.isEmpty() && tb.isEmpty()) {
        // An open stressed end rhymes by the sound before it: рука́ / река́.
        distance += supportDistance(a.support, b.support);
        return distance;
    }
    // Weighted edit distance over the sounds after the stressed vowel.
    const int n = int(ta.size());
    const int m = int(tb.size());
    // Two rows of the table; on the stack for the short ends of real rhymes,
    // since a long stanza's letters ask for a dozen distances a line.
    constexpr int shortEnd = 31;
    std::array<double, shortEnd + 1> rowStore;
    std::array<double, shortEnd + 1> nextStore;
    std::vector<double> rowHeap;
    std::vector<double> nextHeap;
    double *row = rowStore.data();
    double *next = nextStore.data();
    if (m > shortEnd) {
        rowHeap.resize(size_t(m + 1));
        nextHeap.resize(size_t(m + 1));
        row = rowHeap.data();
        next = nextHeap.data();
    }
    row[0] = 0;
    // A consonant closing an unstressed syllable at the end is heard least:
    // it may be missing or another (за́пад / за́пах, то́нны / ваго́нном).
    const auto closing = [](QStringView t, int at) { return at == t.size() && at >= 2 && isReduced(t[at - 2]); };
    // A masculine end's consonants may gain or lose one (восто́рг / восто́к, вкус / курс).
    const bool masculine = a.afterStress == 0;
    // The same sound before the vowel carries a masculine end's consonants.
    const bool supported = !a.support.isNull() && a.support == b.support;
    const auto gapAt = [&](QStringView t, int at) {
        if (closing(t, at) && !isReduced(t[at - 1]))
            return finalConsonant;
        return masculine ? std::min(gap(t[at - 1], at == t.size()), clusterConsonant) : gap(t[at - 1], at == t.size());
    };
    for (int j = 1; j <= m; ++j)
        row[size_t(j)] = row[size_t(j - 1)] + gapAt(tb, j);
    for (int i = 1; i <= n; ++i) {
        next[0] = row[0] + gapAt(ta, i);
        for (int j = 1; j <= m; ++j) {
            double change = substitution(ta[i - 1], tb[j - 1]);
            // A stop's voice between the stressed vowel and the next one is
            // heard (пото́ке / ито́ги, рабо́ты / нищебро́ды).
            if (i == 1 && j == 1 && n > 1 && m > 1 && isReduced(ta[1]) && isReduced(tb[1])
                && voicedAgainstVoiceless(ta[0], tb[0]))
                change = 0.75;
            if (change > 0 && change < never && closing(ta, i) && closing(tb, j))
                change = std::min(change, finalConsonant);
            else if (change > 0 && change < never && masculine && supported && supportedConsonants(ta[i - 1], tb[j - 1]))
                change = std::min(change, clusterConsonant);
            else if (change > 0 && change < never && i == n && j == m && i == 1 && j == 1)
                change = std::min(change, masculineConsonant(ta[0], tb[0]));
            next[size_t(j)] = std::min({row[size_t(j - 1)] + change, row[size_t(j)] + gapAt(ta, i),
                                        next[size_t(j - 1)] + gapAt(tb, j)});
        }
        std::swap(row, next);
    }
    // A masculine end whose consonants differ in more than voice or softness
    // rhymes only on the same sound before the vowel (восто́рг / восто́к, but
    // not наве́рх / все́х), unless all it lacks is a final т after a
    // consonant, which is hardly heard (ме́ст / ле́с, рубе́ж / наде́жд); nor does
    // one whose final л, р or т is soft in one end only (сти́ль / колеси́л).
    if (masculine && !a.support.isNull() && !b.support.isNull() && supportDistance(a.support, b.support) >= 1.0) {
        if (n != m && row[m] >= clusterConsonant) {
            const QStringView longer = n > m ? ta : tb;
            const QStringView shorter = n > m ? tb : ta;
            const bool finalT = longer.size() == shorter.size() + 1 && longer.startsWith(shorter)
                                && lowerSound(longer.back()) == u'т' && !isReduced(shorter.back());
            if (!finalT)
                return never;
        }
        if (n == m && ta.back() != tb.back() && lowerSound(ta.back()) == lowerSound(tb.back())
            && QStringView(u"лрт").contains(lowerSound(ta.back())))
            return never;
    }
    return distance + row[m];
}

double defaultRhymeTolerance()
{
    return 0.5;
}

bool rhymes(const RhymeKey &a, const RhymeKey &b, double tolerance)
{
    return rhymeDistance(a, b) <= tolerance;
}

namespace {

// How far a poet's looser inexact rhyme stands, past what the scheme hears.
constexpr double looseRhyme = 0.75;

// An inexact rhyme a poet may take though a reader's ear does not join the
// lines by it: a feminine or longer end where one consonant after the
// stressed vowel is another, all else the same, on the same sound before the
// vowel (ве́тер / ве́чер) or with the two liquids or the two nasals
// (го́род / хо́лод), never another consonant on another support (ле́то / не́бо)
// nor a stop's other voice.
bool looselyRhymes(const RhymeKey &a, const RhymeKey &b)
{
    if (!a.isValid() || !b.isValid() || a.afterStress < 1 || a.afterStress != b.afterStress
        || a.sound.size() != b.sound.size() || a.sound[0] != b.sound[0])
        return false;
    int differ = -1;
    for (int i = 1; i < a.sound.size(); ++i) {
        if (a.sound[i] == b.sound[i])
            continue;
        if (differ >= 0 || isReduced(a.sound[i]) || isReduced(b.sound[i]))
            return false;
        differ = i;
    }
    if (differ < 0)
        return false;
    const auto kind = [](QChar c) {
        const QChar l = lowerSound(c);
        return l == u'р' || l == u'л' ? 1 : l == u'м' || l == u'н' ? 2 : 0;
    };
    const QChar x = a.sound[differ];
    const QChar y = b.sound[differ];
    if (voicedAgainstVoiceless(x, y))
        return false; // heard between the vowels (пото́ке / ито́ги)
    return (!a.support.isNull() && a.support == b.support) || (kind(x) != 0 && kind(x) == kind(y));
}

} // namespace

RhymeMatch compareRhymes(const RhymeKey &a, const RhymeKey &b)
{
    const double distance = rhymeDistance(a, b);
    if (distance <= 0)
        return {RhymeDegree::Exact, distance};
    if (distance <= defaultRhymeTolerance())
        return {RhymeDegree::Approximate, distance};
    if (distance < never && looselyRhymes(a, b))
        return {RhymeDegree::Approximate, std::max(distance, looseRhyme)};
    return {RhymeDegree::None, distance};
}

namespace {

// A chain of a few lines that is exact pairs joined only by near rhymes is
// those pairs (Земле́ … мгле́ against повзросле́ть … допе́ть).
void splitChains(const std::vector<RhymeKey> &keys, std::vector<int> &group, std::vector<int> &members)
{
    constexpr int longest = 6; // longer chains are a poem's one rhyme, left whole
    const int n = int(keys.size());
    std::vector<std::vector<int>> lines(members.size());
    for (int i = 0; i < n; ++i) {
        const int g = group[size_t(i)];
        if (members[size_t(g)] >= 3 && members[size_t(g)] <= longest)
            lines[size_t(g)].push_back(i);
    }
    for (size_t g = 0; g < lines.size(); ++g) {
        const std::vector<int> &chain = lines[g];
        if (chain.size() < 3)
            continue;
        const int size = int(chain.size());
        // Lines joined by exact rhymes, as parts of the chain.
        std::vector<int> part(static_cast<size_t>(size));
        for (int a = 0; a < size; ++a)
            part[size_t(a)] = a;
        const auto root = [&part](int a) {
            while (part[size_t(a)] != a)
                a = part[size_t(a)];
            return a;
        };
        double nearest = never; // of a link between two lines
        for (int a = 0; a < size; ++a)
            for (int b = a + 1; b < size; ++b) {
                const double d = rhymeDistance(keys[size_t(chain[size_t(a)])], keys[size_t(chain[size_t(b)])]);
                nearest = std::min(nearest, d);
                if (d <= 0)
                    part[size_t(root(b))] = root(a);
            }
        if (nearest > 0)
            continue;
        std::vector<int> partSize(static_cast<size_t>(size), 0);
        for (int a = 0; a < size; ++a)
            ++partSize[size_t(root(a))];
        int pairs = 0;
        int alone = 0;
        for (int a = 0; a < size; ++a) {
            if (root(a) != a)
                continue;
            pairs += partSize[size_t(a)] >= 2 ? 1 : 0;
            alone += partSize[size_t(a)] == 1 ? 1 : 0;
        }
        if (pairs < 2 || alone > 0)
            continue;
        // The part of the chain's first line keeps its group; each other part gets a new one.
        std::vector<int> newGroup(static_cast<size_t>(size), -1);
        for (int a = 0; a < size; ++a) {
            const int r = root(a);
            if (newGroup[size_t(r)] < 0) {
                newGroup[size_t(r)] = r == root(0) ? int(g) : int(members.size());
                if (r != root(0))
                    members.push_back(0);
            }
            newGroup[size_t(a)] = newGroup[size_t(r)];
        }
        members[g] = 0;
        for (int a = 0; a < size; ++a) {
            group[size_t(chain[size_t(a)])] = newGroup[size_t(a)];
            ++members[size_t(newGroup[size_t(a)])];
        }
    }
}

} // namespace

QString rhymeScheme(const std::vector<RhymeKey> &keys, double tolerance, bool severalThreads)
{
    // Rhymes answer each other within a few lines; looking no further keeps a
    // stanza of thousands of lines linear.
    const int reach = rhymeReach;
    const int n = int(keys.size());
    std::vector<int> group(static_cast<size_t>(n));
    std::vector<int> members;
    std::vector<int> last; // each group's latest line
    std::vector<bool> continued(static_cast<size_t>(n), false); // went on with a finished pair lines back
    std::vector<int> before(static_cast<size_t>(n), -1);         // that pair's latest line before it
    // Each line's distances to the lines within reach before it, worked out a
    // block of lines ahead (in parts, on several threads where asked).
    constexpr int block = 64 * 1024;
    constexpr int part = 64;
    std::vector<double> distances;
    int blockStart = 0;
    const auto distance = [&](int i, int j) { return distances[size_t(i - blockStart) * reach + size_t(i - j - 1)]; };
    for (int i = 0; i < n; ++i) {
        if (i % block == 0) {
            blockStart = i;
            const int end = std::min(n, i + block);
            distances.assign(size_t(end - i) * reach, 0.0);
            const auto measure = [&](int p) {
                for (int line = blockStart + p * part; line < std::min(end, blockStart + (p + 1) * part); ++line) {
                    for (int j = line - 1; j >= 0 && j >= line - reach; --j)
                        distances[size_t(line - blockStart) * reach + size_t(line - j - 1)]
                            = rhymeDistance(keys[size_t(line)], keys[size_t(j)]);
                }
            };
            const int parts = (end - i + part - 1) / part;
            if (severalThreads) {
                forEachInParallel(parts, measure);
            } else {
                for (int p = 0; p < parts; ++p)
                    measure(p);
            }
        }
        int best = -1;
        double bestDistance = tolerance;
        int alone = -1; // the nearest line within reach that rhymes with none yet
        double aloneDistance = tolerance;
        for (int j = i - 1; j >= 0 && j >= i - reach; --j) {
            // A finished pair takes a third line only close by (AAA, ABAB);
            // further on the same sound starts a new pair (Onegin's dd … gg).
            const int g = group[size_t(j)];
            if (members[size_t(g)] >= 2 && i - last[size_t(g)] > 3)
                continue;
            const double d = distance(i, j);
            if (d <= bestDistance && (best < 0 || d < bestDistance)) {
                best = j;
                bestDistance = d;
            }
            if (members[size_t(g)] == 1 && d <= aloneDistance && (alone < 0 || d < aloneDistance)) {
                alone = j;
                aloneDistance = d;
            }
        }
        // A line still without a rhyme is answered before a finished pair is
        // joined (Земли́ / закали́т, Зари́ / внедри́т: two pairs, not a chain of three).
        if (alone >= 0) {
            best = alone;
            bestDistance = aloneDistance;
        }
        // A line that rhymes with the one before it, which went on with an
        // old pair, makes a couplet with it (Onegin's ABAB CC on one sound).
        if (i > 0 && continued[size_t(i - 1)] && best != i - 1 && distance(i, i - 1) <= tolerance) {
            best = i - 1;
            bestDistance = distance(i, i - 1);
        }
        if (best >= 0 && continued[size_t(best)] && (i - best == 1 || i - best == 3)) {
            // ABAB then CC, or CCdd then EffE: the line did not go on with the
            // old pair but starts a new one with this line.
            const int old = group[size_t(best)];
            --members[size_t(old)];
            last[size_t(old)] = before[size_t(best)];
            continued[size_t(best)] = false;
            group[size_t(best)] = group[size_t(i)] = int(members.size());
            members.push_back(2);
            last.push_back(i);
        } else if (best >= 0) {
            const int g = group[size_t(best)];
            continued[size_t(i)] = members[size_t(g)] >= 2 && i - last[size_t(g)] >= 2;
            before[size_t(i)] = last[size_t(g)];
            group[size_t(i)] = g;
            ++members[size_t(g)];
            last[size_t(g)] = i;
        } else {
            group[size_t(i)] = int(members.size());
            members.push_back(1);
            last.push_back(i);
        }
    }
    splitChains(keys, group, members);
    std::vector<int> letter(members.size(), -1);
    int letters = 0;
    QString scheme;
    scheme.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int g = group[size_t(i)];
        if (members[size_t(g)] < 2) {
            scheme += QLatin1Char('-');
            continue;
        }
        if (letter[size_t(g)] < 0)
            letter[size_t(g)] = letters++ % 26;
        const QChar c = QLatin1Char(char('a' + letter[size_t(g)]));
        scheme += keys[size_t(i)].afterStress > 0 ? c.toUpper() : c;
    }
    return scheme;
}

} // namespace scansion
