// The client language: locale matching, lookups with the English fallback, token expansion,
// and when the client-language message goes out.
#include "files/strings/LanguageSettings.h"

#include "core/text/StringEdit.h"

#include "files/assets/AssetManager.h"
#include "files/assets/LocalizedStringFactory.h"
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/ILanguageServices.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/LocalizedStringRecordWriter.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
class RecordingServices : public ILanguageServices
{
public:
    bool IsLoginConfirmed() override { return loginConfirmed; }
    void SendClientLanguage(const std::string& code) override { sent.push_back(code); }
    void RebuildItemPropertyTexts() override { ++rebuilds; }
    void LogInterfaceError(const std::string& line) override { errors.push_back(line); }
    void SetTextIdTokens(const std::vector<uint32_t>& ids) override { tokens = ids; }

    bool loginConfirmed = false;
    std::vector<std::string> sent;
    int rebuilds = 0;
    std::vector<std::string> errors;
    std::optional<std::vector<uint32_t>> tokens;
};

class LanguageSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings.SetServices(&m_services);
        m_settings.SetTableLoader(
            [this](uint32_t language) -> LanguageSettings::TablePtr
            {
                m_loads.push_back(language);
                const auto found = m_tables.find(language);
                return found != m_tables.end() ? found->second : nullptr;
            });
    }

    void AddTable(uint32_t language, const std::map<uint32_t, std::u16string>& texts)
    {
        auto table = std::make_shared<LocalizedStringTableAsset>();
        for (const auto& [id, text] : texts)
            table->SetString(id, text);
        m_tables[language] = table;
    }

    RecordingServices m_services;
    LanguageSettings m_settings;
    std::map<uint32_t, std::shared_ptr<const LocalizedStringTableAsset>> m_tables;
    std::vector<uint32_t> m_loads;
};

struct LocaleCase
{
    uint32_t localeId;
    uint32_t language;
};

class LocaleMatchTest : public ::testing::TestWithParam<LocaleCase>
{
};

TEST_P(LocaleMatchTest, FirstMatchingRowGivesTheLanguage)
{
    EXPECT_EQ(LanguageSettings::FindLanguageForLocale(GetParam().localeId), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(Rows, LocaleMatchTest,
                         ::testing::Values(LocaleCase{0x0409, 1}, LocaleCase{0x0809, 1},
                                           LocaleCase{0x0411, 2}, LocaleCase{0x0412, 3},
                                           LocaleCase{0x040C, 4}, LocaleCase{0x0407, 5},
                                           LocaleCase{0x0C0A, 6}, LocaleCase{0x0804, 7},
                                           LocaleCase{0x0404, 8}, LocaleCase{0x0C04, 8},
                                           LocaleCase{0x1004, 8}, LocaleCase{0x0419, 0}, LocaleCase{0, 0}));

TEST_F(LanguageSettingsTest, SystemLocaleSelectsItsLanguageOnlyWhenItsTableLoads)
{
    AddTable(7, {{1, u"chs"}});
    m_settings.SetLanguageFromLocaleId(0x0804);
    EXPECT_EQ(m_settings.GetSystemLanguage(), 7u);

    LanguageSettings other;
    other.SetTableLoader([](uint32_t) { return LanguageSettings::TablePtr(); });
    other.SetLanguageFromLocaleId(0x0411);
    EXPECT_EQ(other.GetSystemLanguage(), 1u) << "no Japanese table";
    other.SetLanguageFromLocaleId(0x0419);
    EXPECT_EQ(other.GetSystemLanguage(), 1u) << "no row";
}

TEST_F(LanguageSettingsTest, SystemLocaleComesFromTheEnvironment)
{
    AddTable(2, {{1, u"jpn"}});
    const char* saved = std::getenv("LC_ALL");
    const std::string restore = saved != nullptr ? saved : "";
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    m_settings.SetLanguageFromLocale();
    if (saved != nullptr)
        setenv("LC_ALL", restore.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(m_settings.GetSystemLanguage(), 2u);
    EXPECT_EQ(m_settings.GetSystemLanguageString(1), u"jpn");
}

TEST_F(LanguageSettingsTest, EmptyOrMissingTextFallsBackToEnglish)
{
    AddTable(1, {{10, u"ten"}, {11, u"eleven"}});
    AddTable(2, {{10, u""}, {12, u"juni"}});
    m_settings.SetLanguage(false, 2);
    EXPECT_EQ(m_settings.GetString(10, 2), u"ten") << "empty in Japanese";
    EXPECT_EQ(m_settings.GetString(11, 2), u"eleven") << "absent in Japanese";
    EXPECT_EQ(m_settings.GetString(12, 2), u"juni");
    EXPECT_EQ(m_settings.GetString(99, 2), u"");
    EXPECT_EQ(m_settings.GetString(12, 1), u"") << "English does not fall back";
}

TEST_F(LanguageSettingsTest, CurrentTableIsLoadedOnceAndDroppedOnALanguageChange)
{
    AddTable(1, {{1, u"one"}});
    AddTable(4, {{1, u"un"}});
    m_settings.SetLanguage(false, 4);
    EXPECT_EQ(m_settings.GetCurrentLanguageString(1), u"un");
    EXPECT_EQ(m_settings.GetCurrentLanguageString(1), u"un");
    EXPECT_EQ(m_loads, std::vector<uint32_t>{4});
    m_settings.SetLanguage(false, 1);
    EXPECT_EQ(m_settings.GetCurrentLanguageString(1), u"one");
}

TEST_F(LanguageSettingsTest, ALanguageWithoutATableUsesTheEnglishTable)
{
    AddTable(1, {{1, u"one"}});
    m_settings.SetLanguage(false, 6);
    EXPECT_EQ(m_settings.GetCurrentLanguageString(1), u"one");
    m_tables.clear();
    LanguageSettings empty;
    empty.SetTableLoader([](uint32_t) { return LanguageSettings::TablePtr(); });
    EXPECT_EQ(empty.GetString(1, 1), u"") << "no table at all";
}

TEST_F(LanguageSettingsTest, AnotherLanguagesTextOutlivesItsTable)
{
    AddTable(5, {{3, u"drei"}});
    const std::u16string text = m_settings.GetString(3, 5);
    m_tables.clear(); // the only holder of the table besides the call
    EXPECT_EQ(text, u"drei");
}

TEST_F(LanguageSettingsTest, LanguageMessageGoesOutOnlyWhenConfirmedAndChanged)
{
    m_settings.SetLanguage(false, 2);
    EXPECT_TRUE(m_services.sent.empty()) << "login not confirmed";
    EXPECT_EQ(m_services.rebuilds, 1);

    m_services.loginConfirmed = true;
    m_settings.SetLanguage(false, 2);
    EXPECT_TRUE(m_services.sent.empty()) << "nothing changed";
    EXPECT_EQ(m_services.rebuilds, 1);

    m_settings.SetLanguage(false, 3);
    m_settings.SetLanguage(true, 3);
    m_settings.SetLanguageId(8);
    EXPECT_EQ(m_services.sent, (std::vector<std::string>{"KOR", "KOR", "CHT"}));
    EXPECT_TRUE(m_settings.GetUseEnglishItemNames());

    m_settings.SetLanguageId(42);
    ASSERT_EQ(m_services.sent.size(), 4u);
    EXPECT_EQ(m_services.sent.back(), "") << "an unknown id has no code";
}

TEST_F(LanguageSettingsTest, LanguageCodes)
{
    EXPECT_EQ(m_settings.GetLanguageCode(), "ENU");
    EXPECT_STREQ(LanguageSettings::GetLanguageCodeFor(5), "DEU");
    EXPECT_STREQ(LanguageSettings::GetLanguageCodeFor(7), "CHS");
    EXPECT_EQ(LanguageSettings::GetLanguageCodeFor(0), nullptr);
    EXPECT_EQ(LanguageSettings::GetLanguageCodeFor(9), nullptr);
}

TEST_F(LanguageSettingsTest, TokensAreReplacedByArgumentsAndLookedUpIds)
{
    AddTable(1, {{500, u"sword"}});
    std::u16string text = u"a~1~b~2_x~c";
    m_settings.ReplaceTokens(text, {u"X", u"#500"});
    EXPECT_EQ(text, u"aXbswordc");
    ASSERT_TRUE(m_services.tokens.has_value());
    EXPECT_EQ(*m_services.tokens, std::vector<uint32_t>{500});
    EXPECT_TRUE(m_services.errors.empty());
}

TEST_F(LanguageSettingsTest, EnglishItemNamesLookArgumentsUpInEnglish)
{
    AddTable(1, {{500, u"sword"}});
    AddTable(4, {{500, u"epee"}});
    m_settings.SetLanguage(true, 4);
    std::u16string text = u"~1~";
    m_settings.ReplaceTokens(text, {u"#500"});
    EXPECT_EQ(text, u"sword");
    m_settings.SetLanguage(false, 4);
    text = u"~1~";
    m_settings.ReplaceTokens(text, {u"#500"});
    EXPECT_EQ(text, u"epee");
}

struct TokenCase
{
    const char16_t* text;
    const char16_t* expected;
    bool logsError;
};

class TokenEdgeTest : public LanguageSettingsTest, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P(TokenEdgeTest, TokensWithoutArgumentStay)
{
    std::u16string text = GetParam().text;
    m_settings.ReplaceTokens(text, {u"A", u"B"});
    EXPECT_EQ(text, GetParam().expected);
    EXPECT_EQ(m_services.errors.size(), GetParam().logsError ? 1u : 0u);
    ASSERT_TRUE(m_services.tokens.has_value());
    EXPECT_TRUE(m_services.tokens->empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenEdgeTest,
                         ::testing::Values(TokenCase{u"~3~", u"~3~", false}, TokenCase{u"~0~", u"~0~", false},
                                           TokenCase{u"~x~", u"~x~", false},
                                           TokenCase{u"~-1~", u"~-1~", false},
                                           TokenCase{u"a~b", u"a~b", true},
                                           TokenCase{u"~1~~2~~", u"AB~", true}, TokenCase{u"", u"", false},
                                           TokenCase{u"~~", u"~~", false},
                                           TokenCase{u"~2_name~!", u"B!", false}));

TEST_F(LanguageSettingsTest, UnclosedTokenLogsTheText)
{
    std::u16string text = u"a~b";
    m_settings.ReplaceTokens(text, {});
    ASSERT_EQ(m_services.errors.size(), 1u);
    EXPECT_EQ(m_services.errors[0], "Could not find end position for token replacement in string a~b");
}

TEST_F(LanguageSettingsTest, HashWithoutNumberIsShownAsItCame)
{
    std::u16string text = u"[~1~]";
    m_settings.ReplaceTokens(text, {u"#x"});
    EXPECT_EQ(text, u"[#x]");
    EXPECT_TRUE(m_services.tokens->empty());
}

TEST_F(LanguageSettingsTest, ServerArgumentsAreSwappedAndSplitAtTabs)
{
    // "P" TAB "Q" in network byte order, as the units arrive unswapped.
    const std::u16string wire = {u'\x5000', u'\x0900', u'\x5100'};
    std::u16string text = u"~1~-~2~";
    m_settings.ReplaceTokensFromArgs(wire, text);
    EXPECT_EQ(text, u"P-Q");
    text = u"~1~-~2~";
    m_settings.ReplaceTokensFromArgs(std::u16string{u'\x5000'}, text);
    EXPECT_EQ(text, u"P-~2~");
}

TEST(LanguageTextTest, SplitOnTabsKeepsEmptyParts)
{
    EXPECT_EQ(SplitOnTabs(u"a\t\tb"), (std::vector<std::u16string>{u"a", u"", u"b"}));
    EXPECT_EQ(SplitOnTabs(u"a"), (std::vector<std::u16string>{u"a"}));
    EXPECT_EQ(SplitOnTabs(u"a\t"), (std::vector<std::u16string>{u"a", u""}));
}

TEST(LanguageTextTest, CapitalizeWordsAfterSeparators)
{
    std::u16string text = u"the [sword]>of-fire\nand \u00e9p\u00e9e";
    CapitalizeWords(text);
    EXPECT_EQ(text, u"The [Sword]>Of-Fire\nAnd \u00c9p\u00e9e");
    std::u16string embedded(u"ab\0 cd", 6);
    CapitalizeWords(embedded);
    EXPECT_EQ(embedded, std::u16string(u"Ab\0 cd", 6)) << "stops at the 0 unit";
}

TEST(LanguageTextTest, SwapWideStringBytes)
{
    std::u16string text = {u'\x1234', u'\x00FF'};
    SwapWideStringBytes(text);
    EXPECT_EQ(text, (std::u16string{u'\x3412', u'\xFF00'}));
}

TEST(LanguageSettingsAssetTest, TablesComeFromTheAssetManagerAsResourceType15)
{
    ScopedWorkingFolder working;
    LocalizedStringRecordWriter english;
    english.Add(1077945, "QM").Add(7, "seven");
    LocalizedStringRecordWriter german;
    german.Add(7, "sieben");
    QmpWriter writer;
    writer.Add("Data/assetmap.xml",
               TextBytes(R"(<m><patternmap resourcetype="15" directory="strings/" suffix=".lst"/></m>)"), 1);
    writer.Add("strings/1.lst", english.Build(), 1);
    writer.Add("strings/5.lst", german.Build(), 1);
    ASSERT_TRUE(writer.WriteFile(working.Folder() / "MainMisc.qmp"));
    ASSERT_TRUE(CreateAssetManager());
    GetAssetManager()->MountPackages();
    GetAssetManager()->GetRegistry().Register(15, std::make_shared<LocalizedStringFactory>());

    LanguageSettings settings;
    EXPECT_EQ(settings.GetString(1077945, 1), u"QM");
    settings.SetLanguage(false, 5);
    EXPECT_EQ(settings.GetCurrentLanguageString(7), u"sieben");
    EXPECT_EQ(settings.GetCurrentLanguageString(1077945), u"QM");
    EXPECT_EQ(settings.GetString(7, 3), u"seven") << "no Korean table";
}
} // namespace
