// Compiles festvox-ru's stress dictionary into the program's stress table
// (scansion/StressTableFormat.h), at build time:
//   make_stress_table DICTIONARY.scm OUTPUT [--espeak]
// The dictionary's lines read ("абажура" n (3)): a word form, a part of speech
// and the 1-based number of its stressed vowel (0 for an unstressed clitic).
// With --espeak, every word is also read by espeak-ng's Russian rules, and a
// stress they give that the dictionary lacks is kept as a rule variant.

#include "scansion/EspeakPhonemes.h"
#include "scansion/StressTableFormat.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Key = std::basic_string<std::uint8_t>;

// One reading of a word form. The stress is a zero-based vowel index or noStress, and equal
// readings may repeat here until the table is written.
struct Variant
{
    std::uint8_t stress = 0;
    bool name = false; // from a proper name: less likely in verse than a common word
    // Counts accepted readings across the whole dictionary, so sorting can fall back on the order
    // in which they were read.
    std::size_t order = 0;
};

// Decodes UTF-8 and maps each letter to its code; false for a letter outside
// the table's alphabet or broken UTF-8.
bool encode(const std::string &word, Key &key)
{
    // A failed call can leave the key partly filled, so callers use it only when the result is
    // true.
    key.clear();
    std::size_t i = 0;
    while (i < word.size()) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xe0) == 0xc0 && i + 1 < word.size()) {
            // Cyrillic а arrives as D0 B0: 0x10 << 6 gives 0x400, and adding 0x30 gives U+0430.
            // Longer sequences are refused below.
            cp = char32_t(c & 0x1f) << 6 | char32_t(static_cast<unsigned char>(word[i + 1]) & 0x3f);
            i += 2;
        } else {
            return false;
        }
        const std::uint8_t code = scansion::table::letterCode(cp);
        if (code == 0)
            return false;
        key.push_back(code);
    }
    // The table stores key lengths in single bytes, so 255 letters is the limit; an empty word is
    // refused too.
    return !key.empty() && key.size() <= 255;
}

int vowelCount(const Key &key)
{
    return int(std::count_if(key.begin(), key.end(), scansion::table::isVowelCode));
}

// Reverses encode. Two bytes are enough, since encode accepts no code point above U+07FF.
std::string decode(const Key &key)
{
    std::string out;
    for (const std::uint8_t code : key) {
        const char32_t cp = scansion::table::codeLetter(code);
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else {
            out.push_back(char(0xc0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3f)));
        }
    }
    return out;
}

// Writes the lowest byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void put32(std::string &out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

void put64(std::string &out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

bool isName(const std::string &tag)
{
    return tag == "name" || tag == "surname" || tag == "sname";
}

class Espeak
{
public:
    bool start()
    {
        // Without DONT_EXIT, espeak-ng would end the process when its data is missing, and main
        // could not print its own message. A negative result means failure.
        if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0)
            return false;
        return espeak_SetVoiceByName("ru") == EE_OK;
    }
    // The vowel espeak-ng stresses, or -1 where its reading does not match the
    // word's vowels one for one.
    int stress(const Key &key) const
    {
        const std::string text = decode(key);
        const void *pointer = text.c_str();
        // The call moves the pointer forward through the text, so it gets its own variable while
        // the string stays alive. The character shifted into the higher bits is put between
        // phoneme names.
        const char *phonemes = espeak_TextToPhonemes(&pointer, espeakCHARS_UTF8, '_' << 8);
        const scansion::espeak::PhonemeStress read = scansion::espeak::readPhonemes(phonemes);
        // When the vowel counts differ, the index would point at another vowel of the written
        // word, so the reading is dropped.
        return read.vowels == vowelCount(key) ? read.stress : -1;
    }
};

} // namespace

// Gathers every word in memory first, because the table needs them sorted, then encodes them in
// one pass. The output is opened last, so an earlier failure leaves an existing table untouched.
int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--espeak") != 0)) {
        std::cerr << "usage: make_stress_table DICTIONARY.scm OUTPUT [--espeak]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "make_stress_table: cannot read " << argv[1]
                  << " (is festvox-ru installed? scripts/install-deps.sh installs it)\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // The map's key order puts words with common beginnings side by side, which the prefix sharing
    // below relies on. Repeated entries for one form add to the same list.
    std::map<Key, std::vector<Variant>> words;
    std::size_t order = 0;
    std::size_t skipped = 0;
    // Entries are found by their opening ("; a few lines hold two.
    for (std::size_t at = text.find("(\""); at != std::string::npos; at = text.find("(\"", at + 2)) {
        const std::size_t wordEnd = text.find('"', at + 2);
        if (wordEnd == std::string::npos)
            break;
        const std::size_t open = text.find('(', wordEnd);
        const std::size_t close = open == std::string::npos ? open : text.find(')', open);
        const std::size_t lineEnd = text.find('\n', at);
        // The numbers must close on the entry's own line; otherwise a broken entry would borrow
        // those of the next. A last line without a newline is accepted.
        if (close == std::string::npos || (lineEnd != std::string::npos && close > lineEnd)) {
            ++skipped;
            continue;
        }
        Key key;
        if (!encode(text.substr(at + 2, wordEnd - at - 2), key)) {
            ++skipped;
            continue;
        }
        std::istringstream tagStream(text.substr(wordEnd + 1, open - wordEnd - 1));
        std::string tag;
        tagStream >> tag;
        std::istringstream numbers(text.substr(open + 1, close - open - 1));
        const int vowels = vowelCount(key);
        int number = 0;
        while (numbers >> number) {
            // One number out of range loses only itself; the others in the same brackets still
            // count.
            if (number < 0 || number > vowels) {
                ++skipped;
                continue;
            }
            Variant variant;
            // For абажура, with four vowels, 3 becomes index 2, the у.
            variant.stress = number == 0 ? scansion::table::noStress : std::uint8_t(number - 1);
            variant.name = isName(tag);
            variant.order = order++;
            words[key].push_back(variant);
        }
    }
    // Distinct words are counted, not entries, and the check comes before anything is written.
    if (words.size() < 1000) {
        std::cerr << "make_stress_table: " << argv[1] << " holds only " << words.size()
                  << " words; not the festvox-ru dictionary?\n";
        return 1;
    }

    Espeak espeak;
    const bool withEspeak = argc == 4;
    if (withEspeak && !espeak.start()) {
        std::cerr << "make_stress_table: espeak-ng cannot start its Russian voice "
                     "(is espeak-ng-data installed?)\n";
        return 1;
    }

    std::string data;
    std::vector<std::uint32_t> blocks;
    std::size_t maxKey = 0;
    std::size_t ruleVariants = 0;
    Key previous;
    std::size_t index = 0;
    for (auto &[key, variants] : words) {
        // Common words come before names, then dictionary order decides. This also settles which
        // readings survive the maxVariants limit below.
        std::stable_sort(variants.begin(), variants.end(), [](const Variant &a, const Variant &b) {
            return a.name != b.name ? !a.name : a.order < b.order;
        });
        std::vector<std::uint8_t> stresses;
        for (const Variant &variant : variants) {
            if (std::find(stresses.begin(), stresses.end(), variant.stress) == stresses.end()
                && int(stresses.size()) < scansion::table::maxVariants)
                stresses.push_back(variant.stress);
        }
        // A single vowel leaves no choice of place, and ё normally carries the stress itself, so
        // the rules are asked only about other words.
        if (withEspeak && vowelCount(key) >= 2
            && std::find(key.begin(), key.end(), scansion::table::letterCode(U'ё')) == key.end()) {
            const int rule = espeak.stress(key);
            // The comparison uses the bare index, before the flag is added, so a stress the
            // dictionary already gives is not stored twice. A rule variant always comes last.
            if (rule >= 0 && int(stresses.size()) < scansion::table::maxVariants
                && std::find(stresses.begin(), stresses.end(), std::uint8_t(rule)) == stresses.end()) {
                stresses.push_back(std::uint8_t(rule) | scansion::table::ruleFlag);
                ++ruleVariants;
            }
        }

        std::size_t shared = 0;
        // The first word of each block is stored whole, with a shared length of 0, so reading can
        // begin there without the words before it. Offsets count from the start of the data, not
        // of the file.
        if (index % scansion::table::blockEntries == 0) {
            blocks.push_back(std::uint32_t(data.size()));
        } else {
            while (shared < previous.size() && shared < key.size() && previous[shared] == key[shared])
                ++shared;
        }
        // After дом, the word дома is stored as 3 shared letters, 1 new one, the code of а, then
        // the number of stresses and the stresses themselves.
        data.push_back(char(shared));
        data.push_back(char(key.size() - shared));
        data.append(key.begin() + std::ptrdiff_t(shared), key.end());
        data.push_back(char(stresses.size()));
        data.append(stresses.begin(), stresses.end());
        maxKey = std::max(maxKey, key.size());
        // Updated for block starts too, since the next word shares its prefix with this one.
        previous = key;
        ++index;
    }

    std::string body;
    for (const std::uint32_t offset : blocks)
        put32(body, offset);
    body += data;
    std::string out(scansion::table::magic, sizeof scansion::table::magic);
    put32(out, std::uint32_t(words.size()));
    put32(out, std::uint32_t(blocks.size()));
    put32(out, std::uint32_t(data.size()));
    put32(out, std::uint32_t(maxKey));
    // Covers the block offsets and the data, but not the header fields before it.
    put64(out, scansion::table::checksum(reinterpret_cast<const unsigned char *>(body.data()), body.size()));
    out += body;

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    // Closing flushes the buffer, so the test below also catches a write that fails only then, as
    // well as a failed open.
    file.close();
    if (!file) {
        std::cerr << "make_stress_table: cannot write " << argv[2] << '\n';
        return 1;
    }
    std::cout << "stress table: " << words.size() << " words, " << ruleVariants
              << " rule variants, " << skipped << " entries skipped, " << out.size() << " bytes\n";
    return 0;
}
