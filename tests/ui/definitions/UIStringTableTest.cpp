// The language token of UI string tables.
#include "ui/mods/UIStringTable.h"

#include "tests/support/MemoryStringTableFiles.h"

#include <gtest/gtest.h>

TEST(UIStringTableTest, TheLanguageTokenIsReplacedEverywhereExactly)
{
    struct Case
    {
        const char* text;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"Data/<LANG>/ui.tab", "ENU", "Data/ENU/ui.tab"},  {"Data/<LANG>/ui.tab", "", "Data//ui.tab"},
        {"<LANG>/<LANG>.tab", "DEU", "DEU/DEU.tab"},       {"Data/ui.tab", "ENU", "Data/ui.tab"},
        {"Data/<lang>/<LANG", "ENU", "Data/<lang>/<LANG"}, {"<LANG><LANG>", "<LANG>", "<LANG><LANG>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIStringTable::ReplaceLanguageToken(c.text, c.language), c.expected) << c.text;
}

TEST(UIStringTableTest, ThePrimaryAndCacheTakeTheLanguageAndTheFallbackItsOwnCode)
{
    MemoryStringTableFiles files;
    files.loose["Data/ENU/ui.tab"] = Utf16File(u"a\tprimary\r\n");
    files.loose["Data/DEU/ui.tab"] = Utf16File(u"a\tfallback\r\nb\tonly fallback\r\n");
    UIStringTable table("Data/<LANG>/ui.tab", "Cache/<LANG>/ui.cache", "ENU", "DEU", &files);
    EXPECT_EQ(table.GetFileTemplate(), "Data/<LANG>/ui.tab");
    EXPECT_EQ(table.GetCacheTemplate(), "Cache/<LANG>/ui.cache");
    EXPECT_EQ(table.GetLanguage(), "ENU");
    EXPECT_EQ(table.GetFallbackLanguage(), "DEU");
    ASSERT_TRUE(table.Load(true)) << table.GetLastErrorText();
    EXPECT_EQ(files.loose.count("Cache/ENU/ui.cache"), 1u);
    ASSERT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"primary");
    EXPECT_EQ(std::u16string(table.GetEntryText(1)), u"only fallback");
}

TEST(UIStringTableTest, WithoutCodesOrTokenThePrimaryAndFallbackAreOneFile)
{
    for (const auto& [file, language] : {std::pair{"Data/<LANG>ui.tab", ""}, std::pair{"Data/ui.tab", "ENU"}})
    {
        MemoryStringTableFiles files;
        files.loose["Data/ui.tab"] = Utf16File(u"a\tone\r\n");
        UIStringTable table(file, "ui.cache", language, language[0] ? "DEU" : "", &files);
        ASSERT_TRUE(table.Load(true)) << file;
        EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"one");
    }
}
