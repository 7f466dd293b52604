// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scansion/finder/Synonyms.h"

#include <QFile>

#include <hunspell.hxx>
#include <mythes.hxx>

#include <string>
#include <vector>

namespace scansion {

namespace {

// The environment variable wins only when it is non-empty: qgetenv gives an empty array both for
// an unset variable and for one set to nothing, so either case takes the fallback. The result is a
// path without extension; the constructor appends .aff, .dic, .idx and .dat.
QString baseFrom(const char *variable, const char *fallback)
{
    const QByteArray set = qgetenv(variable);
    return set.isEmpty() ? QString::fromUtf8(fallback) : QString::fromLocal8Bit(set);
}

std::string utf8(QStringView text)
{
    return text.toString().toStdString();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// Built on the first call, and the language makes that initialisation thread-safe. The paths are
// read once, so changing the environment variables later has no effect.
Thesaurus &Thesaurus::shared()
{
    static Thesaurus thesaurus(baseFrom("LADOMER_HUNSPELL_RU", LADOMER_HUNSPELL_RU),
                               baseFrom("LADOMER_MYTHES_RU", LADOMER_MYTHES_RU));
    return thesaurus;
}

// Failure is reported through m_error, not by an exception. The early returns come before either
// library object is created, which is why the other methods test isValid() before using them.
Thesaurus::Thesaurus(const QString &hunspellBase, const QString &mythesBase)
{
    const QString aff = hunspellBase + QStringLiteral(".aff");
    const QString dic = hunspellBase + QStringLiteral(".dic");
    const QString idx = mythesBase + QStringLiteral(".idx");
    const QString dat = mythesBase + QStringLiteral(".dat");
    if (!QFile::exists(aff) || !QFile::exists(dic)) {
        m_error = QStringLiteral("Нет словаря hunspell-ru (%1): установите пакет hunspell-ru.").arg(dic);
        return;
    }
    if (!QFile::exists(idx) || !QFile::exists(dat)) {
        m_error = QStringLiteral("Нет словаря синонимов (%1): установите пакет mythes-ru.").arg(dat);
        return;
    }
    m_hunspell = std::make_unique<Hunspell>(aff.toLocal8Bit().constData(), dic.toLocal8Bit().constData());
    m_thesaurus = std::make_unique<MyThes>(idx.toLocal8Bit().constData(), dat.toLocal8Bit().constData());
    // Words go to hunspell and come back as UTF-8 with no conversion, so a dictionary in another
    // encoding could not match them.
    if (m_hunspell->get_dict_encoding() != "UTF-8")
        m_error = QStringLiteral("Словарь hunspell-ru не в UTF-8: синонимы недоступны.");
}

Thesaurus::~Thesaurus() = default;

// Takes m_lock itself, so a caller must not hold it already. With a valid dictionary the list is
// never empty.
QStringList Thesaurus::lemmas(QStringView word)
{
    QStringList found;
    if (!isValid())
        return found;
    const std::lock_guard<std::mutex> lock(m_lock);
    const std::string spelled = utf8(word);
    std::vector<std::string> stems = m_hunspell->stem(spelled);
    for (const std::string &stem : stems) {
        const QString lemma = fromUtf8(stem);
        if (!found.contains(lemma))
            found.push_back(lemma);
    }
    // The word itself first where it is a headword of its own.
    const QString self = word.toString();
    // Covers two cases: a word among its own stems moves to the front, and a word hunspell finds
    // no stem for stands as its own lemma. Otherwise the stems keep hunspell's order.
    if (found.removeAll(self) > 0 || found.isEmpty())
        found.prepend(self);
    return found;
}

QStringList Thesaurus::synonyms(QStringView word)
{
    QStringList found;
    if (!isValid())
        return found;
    const QString lower = word.toString().toLower();
    // Must come before the lock below: lemmas() locks the same std::mutex, which is not recursive,
    // and would deadlock.
    const QStringList roots = lemmas(lower);
    const std::lock_guard<std::mutex> lock(m_lock);
    for (const QString &root : roots) {
        const std::string key = utf8(root);
        mentry *meanings = nullptr;
        const int count = m_thesaurus->Lookup(key.c_str(), int(key.size()), &meanings);
        for (int i = 0; i < count; ++i) {
            const QString kind = QString::fromUtf8(meanings[i].defn ? meanings[i].defn : "");
            // The thesaurus also lists antonyms and merely related terms.
            if (kind.contains(QStringLiteral("антоним")) || kind.contains(QStringLiteral("связанный")))
                continue;
            for (int j = 0; j < meanings[i].count; ++j) {
                const QString synonym = QString::fromUtf8(meanings[i].psyns[j]).trimmed();
                // Drops bracketed entries, the word and its lemma in any case, and repeats from an
                // earlier meaning or root.
                if (synonym.isEmpty() || synonym.startsWith(u'(') || synonym.compare(root, Qt::CaseInsensitive) == 0
                    || synonym.compare(lower, Qt::CaseInsensitive) == 0 || found.contains(synonym))
                    continue;
                found.push_back(synonym);
            }
        }
        // MyThes allocates the meanings, and they must be given back with the same count; the
        // strings were copied into QString before this.
        if (count > 0)
            m_thesaurus->CleanUpAfterLookup(&meanings, count);
    }
    return found;
}

namespace {

// Endings of Russian nouns, adjectives and verbs: a synonym's forms are looked
// for among its stem and these, as hunspell-ru accepts them.
const QStringList &endings()
{
    static const QStringList all = QStringLiteral(
        "а я о е ё и ы у ю ь й ой ей ою ею ом ем ам ям ами ями ах ях ов ев ью ий ый ая яя ое ее ие ые "
        "ого его ому ему ым им ых их ую юю ешь ет ем ете ут ют ишь ит им ите ат ят ёшь ёт ём ёте л ла ло "
        "ли ал ала ало али ил ила ило или ел ела ело ели ть ти ся сь")
                                      .split(u' ');
    return all;
}

int commonPrefix(QStringView a, QStringView b)
{
    int n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

int commonSuffix(QStringView a, QStringView b)
{
    int n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

} // namespace

// Tries stem and ending pairs and keeps the best form hunspell confirms; phrases, hyphenated words
// and synonyms with no scoring form come back unchanged.
QString Thesaurus::inFormOf(QStringView synonym, QStringView word)
{
    const QString plain = synonym.toString();
    if (!isValid() || plain.contains(u' ') || plain.contains(u'-'))
        return plain;
    const QString form = word.toString().toLower();
    const QStringList roots = lemmas(form);
    if (roots.contains(form))
        return plain; // the word stands in its dictionary form, as the synonym does
    const std::lock_guard<std::mutex> lock(m_lock);
    // The ending the word's lemma takes to become the word (любовь -> любви: и).
    const QString lemma = roots.isEmpty() ? form : roots.front();
    // For ночь -> ночи the common prefix is 3 letters, which leaves "и".
    const QString ending = form.mid(commonPrefix(lemma, form));
    // The synonym's forms hunspell-ru knows, from its stem and the endings; the
    // one of the same ending wins, else the one that ends most like the word.
    QString best = plain;
    int bestScore = 0;
    QStringList tried;
    // Cuts up to three letters but leaves at least two, so a one-letter synonym is never altered.
    for (int cut = 0; cut <= 3 && cut < plain.size() - 1; ++cut) {
        const QString stem = plain.left(plain.size() - cut);
        for (const QString &end : endings()) {
            const QString candidate = stem + end;
            // Different cuts can spell the same candidate: ночь + ю and ноч + ью both give ночью.
            if (candidate == plain || tried.contains(candidate))
                continue;
            tried += candidate;
            if (!m_hunspell->spell(utf8(candidate)))
                continue;
            // A correctly spelled candidate may belong to another word, so one of its stems must
            // be the synonym itself.
            bool same = false;
            for (const std::string &stem2 : m_hunspell->stem(utf8(candidate)))
                same = same || fromUtf8(stem2) == plain;
            if (!same)
                continue;
            const QString own = candidate.mid(commonPrefix(plain, candidate));
            // An equal ending outweighs any likeness of the last letters. For ночи, тень -> тени
            // scores 100 + 1, while тенью scores 0 and cannot win. On a tie the earlier candidate
            // stays, that is, the one with fewer letters cut.
            const int score = (own == ending ? 100 : 0) + commonSuffix(candidate, form);
            if (score > bestScore) {
                bestScore = score;
                best = candidate;
            }
        }
    }
    return best;
}

// False also when the dictionaries failed to load, so it does not by itself mean a misspelling.
bool Thesaurus::isWord(QStringView word)
{
    if (!isValid())
        return false;
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_hunspell->spell(utf8(word));
}

} // namespace scansion
