// The speech keyword table: reading the keyword file and matching spoken texts.
#include "game_ui/actions/SpeechKeywordTable.h"

#include "SpeechActionsFixture.h"

#include <gtest/gtest.h>

namespace
{
using qm_actions::SpeechKeywordTable;
using speechtest::KeywordFile;

struct KeywordMatchCase
{
    const char16_t* phrase;
    const char16_t* text;
    bool matches;
};

TEST(SpeechKeywords, StarsFreeTheirEndAndOnlyTheFirstOccurrenceIsTried)
{
    const KeywordMatchCase cases[] = {
        {u"*bank*", u"Hello BANK please", true},
        {u"*bank*", u"bank", true},
        {u"*bank*", u"ban k", false},
        {u"bank", u"bank", true},
        {u"bank", u"bank it", false},
        {u"bank", u"the bank", false},
        {u"*bank", u"the bank", true},
        {u"*bank", u"bank it", false},
        {u"bank*", u"bank it", true},
        {u"bank*", u"the bank", false},
        {u"*hi", u"hi there hi", false},
        {u"*hi", u"oh hi", true},
        {u"BANK", u"bank", true},
        {u"***", u"***", false},
        {u"*ba*nk", u"a ba", true},
    };
    for (const KeywordMatchCase& c : cases)
    {
        SpeechKeywordTable table;
        table.Parse(KeywordFile(u"9," + std::u16string(c.phrase)));
        const std::vector<uint16_t> expected = c.matches ? std::vector<uint16_t>{9} : std::vector<uint16_t>{};
        EXPECT_EQ(table.Match(c.text), expected)
            << std::string(c.phrase, c.phrase + std::char_traits<char16_t>::length(c.phrase));
    }
}

TEST(SpeechKeywords, OnlyTheFirst255CharactersOfTheTextAreLookedAt)
{
    SpeechKeywordTable table;
    table.Parse(KeywordFile(u"3,*gold*\n4,*guard*"));
    std::u16string text(251, u' ');
    text += u"gold guard";
    EXPECT_EQ(table.Match(text), (std::vector<uint16_t>{3}));
}

TEST(SpeechKeywords, TheFileIsReadRecordByRecord)
{
    struct FileCase
    {
        const char16_t* file;
        std::map<std::u16string, int32_t> phrases;
    };
    const FileCase cases[] = {
        {u"1,*bank*\r\n2\t Guards \r\n", {{u"*bank*", 1}, {u"guards", 2}}},
        {u"1,bank\n7,BANK\n", {{u"bank", 7}}},
        {u",,\t5,,stop\n", {{u",stop", 5}}},
        {u"1, \n ,bank\n3,ok", {{u"ok", 3}}},
        {u"x,word\n-1,minus\n4096,big\n4095,max\n0,zero", {{u"word", 0}, {u"max", 4095}, {u"zero", 0}}},
        {u"12 apples,fruit", {{u"fruit", 12}}},
        {u"8,eight\n9", {{u"eight", 8}}},
        {u"", {}},
    };
    for (const FileCase& c : cases)
    {
        SpeechKeywordTable table;
        table.Parse(KeywordFile(c.file));
        EXPECT_EQ(table.GetPhrases(), c.phrases)
            << std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file));
    }
    SpeechKeywordTable table;
    std::vector<uint8_t> odd = KeywordFile(u"6,six");
    odd.push_back('7');
    table.Parse(odd);
    EXPECT_EQ(table.GetPhrases(), (std::map<std::u16string, int32_t>{{u"six", 6}}))
        << "a lone last byte is no unit";
}

TEST(SpeechKeywords, WithoutTheFileTheTableIsEmpty)
{
    qm_actions::GetSpeechKeywordTable().Parse(KeywordFile(u"1,bank"));
    qm_actions::LoadSpeechTable();
    EXPECT_TRUE(qm_actions::GetSpeechKeywordTable().GetPhrases().empty());
    EXPECT_TRUE(qm_actions::GetSpeechKeywordTable().Match(u"bank").empty());
}
} // namespace
