// SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <mutex>

class Hunspell;
class MyThes;

namespace scansion {

// Synonyms from mythes-ru, put into the form of the word asked for with
// hunspell-ru's paradigms; both read from the system's dictionaries at first
// use. The libraries keep state of their own, so calls take a lock.
class Thesaurus final
{
public:
    // Loaded on first use; LADOMER_HUNSPELL_RU and LADOMER_MYTHES_RU name other
    // files (without .aff/.dic, .idx/.dat).
    static Thesaurus &shared();
    Thesaurus(const QString &hunspellBase, const QString &mythesBase);
    ~Thesaurus();
    Thesaurus(const Thesaurus &) = delete;
    Thesaurus &operator=(const Thesaurus &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // The dictionary forms of a word (любви -> любовь), the word itself first
    // where it is one.
    QStringList lemmas(QStringView word);

    // Synonyms of the word's lemmas, in the thesaurus's order, each once;
    // the lines the thesaurus marks as antonyms are left out. Phrases too
    // (several words), as the thesaurus gives them.
    QStringList synonyms(QStringView word);

    // The synonym put in the form the word has (любви, страсть -> страсти);
    // the synonym as it is where hunspell-ru's paradigms do not tell.
    QString inFormOf(QStringView synonym, QStringView word);

    // Whether hunspell-ru knows the word.
    bool isWord(QStringView word);

private:
    std::mutex m_lock;
    std::unique_ptr<Hunspell> m_hunspell;
    std::unique_ptr<MyThes> m_thesaurus;
    QString m_error;
};

} // namespace scansion
