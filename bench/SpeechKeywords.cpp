// Keyword speech: matching a 255-character spoken text against 4,000 keyword phrases, against the
// same phrases searched with std::u16string::find over a plain vector in the same run. The goal:
// within 1.5 times the plain search.
#include "game_ui/actions/SpeechKeywordTable.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kPhraseCount = 4000;

struct Phrases
{
    Phrases()
    {
        std::mt19937 random(11);
        std::u16string file;
        for (int i = 0; i < kPhraseCount; ++i)
        {
            std::u16string word;
            const int length = 4 + static_cast<int>(random() % 8);
            for (int c = 0; c < length; ++c)
                word.push_back(static_cast<char16_t>(u'a' + random() % 26));
            const std::u16string phrase = u"*" + word + u"*";
            plain.push_back(word);
            const std::string id = std::to_string(i % 4096);
            file += std::u16string(id.begin(), id.end()) + u"," + phrase + u"\n";
        }
        std::vector<uint8_t> bytes;
        for (char16_t unit : file)
        {
            bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
        table.Parse(bytes);
        for (int c = 0; c < 255; ++c)
            text.push_back(c % 7 == 6 ? u' ' : static_cast<char16_t>(u'a' + random() % 26));
        // A few phrases are said.
        text.replace(10, plain[3].size(), plain[3]);
        text.replace(100, plain[1234].size(), plain[1234]);
    }

    qm_actions::SpeechKeywordTable table;
    std::vector<std::u16string> plain;
    std::u16string text;
};

Phrases& Shared()
{
    static Phrases phrases;
    return phrases;
}

void BM_KeywordTableMatch(benchmark::State& state)
{
    Phrases& phrases = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(phrases.table.Match(phrases.text));
}
BENCHMARK(BM_KeywordTableMatch);

void BM_PlainVectorFind(benchmark::State& state)
{
    Phrases& phrases = Shared();
    for (auto _ : state)
    {
        std::vector<uint16_t> ids;
        for (size_t i = 0; i < phrases.plain.size(); ++i)
        {
            if (phrases.text.find(phrases.plain[i]) != std::u16string::npos)
                ids.push_back(static_cast<uint16_t>(i % 4096));
        }
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_PlainVectorFind);
} // namespace
