// The speech keyword table: phrases the server recognises as spoken commands, each with a
// keyword id, read once at start from "Data/speech.csv" (UTF-16 little-endian records "id,phrase"
// or "id<TAB>phrase", one a line). A "*" at a phrase's start lets it begin anywhere in the spoken
// text, one at its end lets anything follow it. Main thread; process-wide.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm_actions
{
constexpr const char* kSpeechTableFileName = "Data/speech.csv";
// Texts and phrases are compared on at most this many characters.
constexpr size_t kMaxKeywordProbe = 255;

class SpeechKeywordTable
{
public:
    // Replaces the table by the records of the file's bytes. Records whose id or phrase is empty,
    // or whose id lies outside 0-4095 (the ids go out as 12-bit values), are skipped; a later
    // record of the same phrase replaces the earlier id.
    void Parse(std::span<const uint8_t> bytes);
    void Clear();

    // The ids of the phrases the text says, ascending, each once, at most 4095 of them.
    std::vector<uint16_t> Match(std::u16string_view text) const;

    // Lower-case phrase to id, in phrase order.
    const std::map<std::u16string, int32_t>& GetPhrases() const { return m_phrases; }

private:
    // A phrase as it is matched: the first run of characters other than "*" and its free ends.
    struct Pattern
    {
        std::u16string core;
        bool freeStart = false;
        bool freeEnd = false;
        uint16_t id = 0;
    };
    void BuildPatterns();

    std::map<std::u16string, int32_t> m_phrases;
    std::vector<Pattern> m_patterns;
};

SpeechKeywordTable& GetSpeechKeywordTable();
// Empties the table and fills it from "Data/speech.csv"; a file that cannot be read leaves it
// empty and is not reported (speech then goes out plain).
void LoadSpeechTable();
} // namespace qm_actions
