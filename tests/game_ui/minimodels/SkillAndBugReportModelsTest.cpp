// The skill models and the bug report: its categories and the message it sends.
#include "MiniModelTestSupport.h"

#include "files/assets/LocalizedStringTableAsset.h"
#include "files/gamedata/GameData.h"
#include "files/strings/LanguageSettings.h"
#include "game/systems/Entitlements.h"
#include "game_ui/minimodels/BugReportModel.h"
#include "net/core/QMNetMessage.h"
#include "world/objects/QMObjectComponentSkill.h"

#include <string>

namespace SkillAndBugReportModelsTest
{
namespace
{
using namespace MiniModelTest;

class SkillAndBugReportModels : public MiniModelFixture
{
protected:
    void SetUp() override
    {
        MiniModelFixture::SetUp();
        auto table = std::make_shared<LocalizedStringTableAsset>();
        table->SetString(500001, u"Alchemy");
        table->SetString(500002, u"Brewing potions");
        table->SetString(500003, u"Fencing");
        table->SetString(600001, u"Graphics");
        table->SetString(600002, u"Stuck");
        CreateLanguageSettings()->SetTableLoader([table](uint32_t language) -> LanguageSettings::TablePtr
                                                 { return language == kLanguageEnglish ? table : nullptr; });
        qm_minimodels::RegisterBugReportLuaFunctions(*ui->GetLuaHost());
    }
    void TearDown() override
    {
        ClearGameDataTable(GameDataTable::SkillData);
        ClearGameDataTable(GameDataTable::BugReport);
        Entitlements::SetMask(0);
        DestroyLanguageSettings();
        MiniModelFixture::TearDown();
    }
    static void LoadTable(GameDataTable table, const std::string& text)
    {
        ASSERT_TRUE(LoadGameDataTableFromText(table, text.data(), text.size()));
    }
    // skill number, name id, description id, list index, entitlement mask, icon id
    static std::string SkillRow(int number, int name, int description, int index, int mask, int icon)
    {
        return std::to_string(number) + "," + std::to_string(name) + "," + std::to_string(description) + "," +
               std::to_string(index) + ",x," + std::to_string(mask) + ",y," + std::to_string(icon) + "\n";
    }
    std::shared_ptr<QMObjectComponentSkill> GiveSkills(const std::shared_ptr<QMObject>& player)
    {
        auto skills = std::make_shared<QMObjectComponentSkill>();
        skills->Attach(player, nullptr);
        player->AddComponent(kComponentSkill, skills);
        return skills;
    }
    // The report text units of a sent 0xE0 message (offset 9 on).
    static std::u16string ReportUnits(const Bytes& message)
    {
        std::u16string units;
        for (size_t at = 9; at + 1 < message.size(); at += 2)
            units.push_back(static_cast<char16_t>((message[at] << 8) | message[at + 1]));
        return units;
    }
    static uint16_t CategoryOf(const Bytes& message)
    {
        return static_cast<uint16_t>((message[7] << 8) | message[8]);
    }
};

TEST_F(SkillAndBugReportModels, SkillListPublishesEachRowUnderItsListIndex)
{
    std::string rows = "header\n";
    rows += SkillRow(1, 500001, 500002, 7, 0, 31);
    rows += SkillRow(42, 500003, 500002, 3, 0x10, 32);
    rows += SkillRow(59, 500003, 500002, 59, 0x2, 33);
    LoadTable(GameDataTable::SkillData, rows);
    Entitlements::SetMask(0x4);
    ASSERT_TRUE(Run("RegisterWindowData(4, 0)"));
    EXPECT_EQ(Number("WindowData.SkillList[7].CSVId"), 1.0);
    EXPECT_EQ(String("WindowData.SkillList[7].skillName"), "Alchemy");
    EXPECT_EQ(String("WindowData.SkillList[7].skillDescription"), "Brewing potions");
    EXPECT_EQ(String("WindowData.SkillList[7].hasEntitlement"), "true") << "mask 0 needs nothing";
    EXPECT_EQ(Number("WindowData.SkillList[7].iconId"), 31.0);
    EXPECT_EQ(Number("WindowData.SkillList[3].CSVId"), 42.0);
    EXPECT_EQ(String("WindowData.SkillList[3].hasEntitlement"), "false");
    EXPECT_EQ(Number("WindowData.SkillList[59].CSVId"), 59.0) << "skill 59 is in the list";
    EXPECT_TRUE(IsNil("WindowData.SkillList[1]"));
    EXPECT_EQ(Number("WindowData.SkillList.NumSkills"), 59.0);
}

TEST_F(SkillAndBugReportModels, SkillListWithAMissingRowStillCountsFiftyNine)
{
    std::string rows = "header\n";
    for (int number = 1; number <= 59; ++number)
        if (number != 20)
            rows += SkillRow(number, 500001, 500002, number, number == 30 ? 0x8 : 0, number);
    LoadTable(GameDataTable::SkillData, rows);
    Entitlements::SetMask(0x18);
    ASSERT_TRUE(Run("RegisterWindowData(4, 0)"));
    EXPECT_EQ(Number("WindowData.SkillList.NumSkills"), 59.0);
    EXPECT_TRUE(IsNil("WindowData.SkillList[20]"));
    EXPECT_EQ(Number("WindowData.SkillList[19].CSVId"), 19.0);
    EXPECT_EQ(Number("WindowData.SkillList[21].CSVId"), 21.0);
    EXPECT_EQ(String("WindowData.SkillList[30].hasEntitlement"), "true") << "one shared bit is enough";
}

TEST_F(SkillAndBugReportModels, SkillDynamicDataPublishesThePlayersValues)
{
    auto player = AddPlayer(0x1001);
    auto skills = GiveSkills(player);
    QMSkillEntry& entry = *skills->GetEntry(12);
    entry.RealSkillValue = 1000;
    entry.TempSkillValue = 1105;
    entry.SkillState = 2;
    entry.SkillCap = 1200;
    Listen(5);
    ASSERT_TRUE(Run("RegisterWindowData(5, 12) RegisterWindowData(5, 59)"));
    EXPECT_EQ(Number("WindowData.SkillDynamicData[12].RealSkillValue"), 1000.0);
    EXPECT_EQ(Number("WindowData.SkillDynamicData[12].TempSkillValue"), 1105.0);
    EXPECT_EQ(Number("WindowData.SkillDynamicData[12].SkillState"), 2.0) << "locked";
    EXPECT_EQ(Number("WindowData.SkillDynamicData[12].SkillCap"), 1200.0);
    for (const char* field : {"RealSkillValue", "TempSkillValue", "SkillState", "SkillCap"})
        EXPECT_EQ(Number(std::string("WindowData.SkillDynamicData[59].") + field), 0.0) << field;

    entry.TempSkillValue = 65535;
    qm_minimodels::UpdateMiniModel(&Table(), 5, 12);
    EXPECT_EQ(Heard(), "5:12");
    EXPECT_EQ(Number("WindowData.SkillDynamicData[12].TempSkillValue"), 65535.0) << "unsigned 16-bit";
}

TEST_F(SkillAndBugReportModels, SkillDynamicDataWithoutSkillsWritesZeros)
{
    AddPlayer(0x1001);
    Listen(5);
    ASSERT_TRUE(Run("RegisterWindowData(5, 3)"));
    EXPECT_EQ(Number("WindowData.SkillDynamicData[3].SkillCap"), 0.0);
    qm_minimodels::UpdateMiniModel(&Table(), 5, 3);
    EXPECT_EQ(Heard(), "5:3") << "the zeros are written and announced";
}

TEST_F(SkillAndBugReportModels, AllSkillsEventsCarryOnlyTypeAndEvent)
{
    Listen(9);
    Listen(10);
    ASSERT_TRUE(Run("RegisterWindowData(9, 0) RegisterWindowData(10, 0)"));
    qm_minimodels::UpdateMiniModel(&Table(), 9, 0);
    qm_minimodels::UpdateMiniModel(&Table(), 9, 0);
    qm_minimodels::UpdateMiniModel(&Table(), 10, 0);
    EXPECT_EQ(Heard(), "9:0,9:0,10:0");
    EXPECT_EQ(String("(function() local n = 0 for k in pairs(WindowData.AllSkillsSelf) do n = n + 1 end "
                     "return n end)()"),
              "2");
    EXPECT_EQ(Number("WindowData.AllSkillsSelf.Type"), 9.0);
    EXPECT_EQ(Number("WindowData.AllSkillsSelf.Event"), 0x5000E);
    EXPECT_EQ(Number("WindowData.SkillAllSkillsOther.Event"), 0x5000F);
}

TEST_F(SkillAndBugReportModels, BugReportListsItsCategoriesUpToFifteen)
{
    LoadTable(GameDataTable::BugReport, "header\n1,600001,x,101\n4,600002,x,-7\n16,600001,x,116\n");
    ASSERT_TRUE(Run("RegisterWindowData(16, 0)"));
    EXPECT_EQ(Number("WindowData.BugReport.bugTitleId"), 0.0);
    EXPECT_EQ(String("WindowData.BugReport[1].flagName"), "Graphics");
    EXPECT_EQ(Number("WindowData.BugReport[1].serverId"), 101.0);
    EXPECT_EQ(String("WindowData.BugReport[4].flagName"), "Stuck");
    EXPECT_EQ(Number("WindowData.BugReport[4].serverId"), -7.0);
    EXPECT_TRUE(IsNil("WindowData.BugReport[2]"));
    EXPECT_TRUE(IsNil("WindowData.BugReport[16]"));
    EXPECT_EQ(Number("WindowData.BugReport.numFlag"), 15.0) << "whatever the number of rows";
}

TEST_F(SkillAndBugReportModels, BugReportCategoryKeepsTheLowSixteenBits)
{
    const struct
    {
        double given;
        uint16_t sent;
    } cases[] = {{70000.0, 4464}, {-1.0, 65535}, {3.9, 3}, {-2.5, 65534}, {65536.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(qm_minimodels::BugReportCategory(c.given), c.sent) << c.given;
}

TEST_F(SkillAndBugReportModels, TheReportIsCutToAThousandUnitsBehindItsPrefix)
{
    const std::u16string report = qm_minimodels::BuildBugReportText("", std::u16string(990, u'a'));
    ASSERT_EQ(report.size(), qm_minimodels::kBugReportTextUnits);
    EXPECT_EQ(report.substr(0, 21), u"[Custom UI: Default] ");
    EXPECT_EQ(report.substr(21), std::u16string(979, u'a'));
    EXPECT_EQ(qm_minimodels::BuildBugReportText("Neon", u"hi"), u"[Custom UI: Neon] hi");
}

TEST_F(SkillAndBugReportModels, SendBugReportSendsTheMessageOnTheGameConnection)
{
    ASSERT_TRUE(CreateGameServerConnection());
    ASSERT_TRUE(Run("SendBugReport(70000, towstring('Door stuck \xE2\x82\xAC \xE6\x97\xA5'))"));
    const Bytes sent = Sent();
    ASSERT_EQ(sent.size(), 2009u);
    EXPECT_EQ(sent[0], 0xE0);
    EXPECT_EQ(sent[1], 0x07);
    EXPECT_EQ(sent[2], 0xD9);
    EXPECT_EQ(Bytes(sent.begin() + 3, sent.begin() + 7), (Bytes{'E', 'N', 'U', 0}));
    EXPECT_EQ(CategoryOf(sent), 4464);
    const std::u16string units = ReportUnits(sent);
    ASSERT_EQ(units.size(), 1000u);
    // Characters above U+00FF arrive as typed.
    const std::u16string expected = u"[Custom UI: Default] Door stuck \u20AC \u65E5";
    EXPECT_EQ(units.substr(0, expected.size()), expected);
    EXPECT_EQ(units.substr(expected.size()), std::u16string(1000 - expected.size(), u'\0'));
}

TEST_F(SkillAndBugReportModels, SendBugReportTakesTheActiveCustomUiName)
{
    ASSERT_TRUE(CreateGameServerConnection());
    ASSERT_TRUE(Run("SendBugReport(-1, towstring('x'))"));
    Bytes sent = Sent();
    ASSERT_EQ(sent.size(), 2009u);
    EXPECT_EQ(CategoryOf(sent), 65535);
    EXPECT_EQ(ReportUnits(sent).substr(0, 22), u"[Custom UI: Default] x");

    LuaVariablePath path;
    ASSERT_TRUE(ui->GetLuaHost()->MakeVariablePath(0, path, "SystemData.Settings.Interface.customUiName"));
    ASSERT_TRUE(ScriptVarSetString(path, ""));
    ASSERT_TRUE(Run("SendBugReport(2, towstring('y'))"));
    sent = Sent();
    ASSERT_EQ(sent.size(), 2 * 2009u);
    EXPECT_EQ(ReportUnits(Bytes(sent.begin() + 2009, sent.end())).substr(0, 22), u"[Custom UI: Default] y")
        << "an empty name is the default interface";

    ASSERT_TRUE(ScriptVarSetString(path, "Tidewater"));
    ASSERT_TRUE(Run("SendBugReport(2, towstring('z'))"));
    sent = Sent();
    ASSERT_EQ(sent.size(), 3 * 2009u);
    EXPECT_EQ(ReportUnits(Bytes(sent.begin() + 2 * 2009, sent.end())).substr(0, 24),
              u"[Custom UI: Tidewater] z");
}

TEST_F(SkillAndBugReportModels, SendBugReportRejectsBadArgumentsAndDropsWithoutAConnection)
{
    EXPECT_FALSE(qm_minimodels::SendBugReport(1.0, u"lost")) << "no game connection: dropped";
    ASSERT_TRUE(CreateGameServerConnection());
    Run("SendBugReport(1)");
    Run("SendBugReport('one', towstring('text'))");
    Run("SendBugReport(1, {})");
    EXPECT_TRUE(Sent().empty());
}
} // namespace
} // namespace SkillAndBugReportModelsTest
