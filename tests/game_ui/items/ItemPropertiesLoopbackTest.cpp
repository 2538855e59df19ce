// The item-properties cache against the test shard over loopback: the shard's revisions make the
// cache ask for the lists in one request, the shard's answers are cached, and hovering a scripted
// item's slot publishes its formatted lines to a script window; a large request goes out in
// batches of 1249 serials.
#include "tests/game_ui/interface/InputTestNeighbours.h"

#include "core/threads/Timer.h"
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "net/core/NetworkService.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/RunFrames.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tools/shardlib/PropertyMessageBuilders.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"
#include "ui/core/CorvelInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace ItemPropertiesLoopbackTest
{
namespace
{
using namespace InputTest;

constexpr uint32_t kPlayerSerial = 0x00000ABC;

// Once the world is entered the shard announces the revisions of the scripted objects' lists.
class PropertiesShard final : public TestShard
{
public:
    using TestShard::TestShard;
    void OnWorldEntered(GameLink& link) override
    {
        TestShard::OnWorldEntered(link);
        for (const uint32_t serial : ScriptedPropertySerials())
            link.Send(BuildPropertyRevisionMessage(serial, scripted_world::kPropertyRevision));
    }
};

class ItemPropertiesLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.RemoveFixturePlayer();
        m_client.emplace(ScopedPlayerMovementWorld::LoopbackSetup());

        auto table = std::make_shared<LocalizedStringTableAsset>();
        table->SetString(scripted_world::kPropertyNameText, u"~1_NAME~");
        table->SetString(scripted_world::kPropertyWeightText, u"weight: ~1_WEIGHT~ stones");
        CreateLanguageSettings()->SetTableLoader([table](uint32_t) -> LanguageSettings::TablePtr
                                                 { return table; });

        shell.playing = true;
        m_interface.emplace(shell, neighbours, "qm_item_properties_loopback");
        // The hover delay runs on the program's clock, started as start-up does.
        m_ownsTimer = !IsTimerInitialised();
        if (m_ownsTimer)
            InitTimer();
        // As the login state's entry does.
        manager = qm_items::CreateItemPropertiesManager();
        manager->RegisterHandlers();
        manager->SetPickSource([] { return std::shared_ptr<IQMObject>(); });
    }

    void TearDown() override
    {
        qm_items::DestroyItemPropertiesManager();
        m_interface.reset();
        m_client.reset();
        DestroyLanguageSettings();
        if (m_ownsTimer)
            ResetTimer();
    }

    // The interface's update (with the hover), then the object manager's upkeep of the cache.
    void Frame()
    {
        GetNetworkService()->Poll();
        qm_interface::UpdateInterface(0.016f);
        qm_items::UpdateItemPropertiesFrame();
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return qm::test::RunFramesUntil([this] { Frame(); }, done, timeoutMs);
    }
    bool Run(const char* code)
    {
        LuaScriptHost* host = CorvUi::CorvelInterface::Get()->GetLuaHost();
        return host->RunString(code, std::strlen(code), "test");
    }
    std::string ReadString(const char* name)
    {
        LuaScriptHost* host = CorvUi::CorvelInterface::Get()->GetLuaHost();
        LuaVariablePath path;
        LuaData value;
        host->MakeVariablePath(0, path, name);
        if (!host->ReadAtPath(path, LuaData::kString, value))
            return std::string();
        return std::string(value.GetString());
    }
    void EnterWorld()
    {
        ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
        config.playerSerial = kPlayerSerial;
        std::string error;
        ASSERT_TRUE(m_client->Connect(std::make_unique<PropertiesShard>(config), error)) << error;
        m_shard = m_client->GetShard();
        ASSERT_TRUE(RunUntil([&] { return m_host.playersCreated == 1; }));
    }
    // The client's property requests in the shard's transcript.
    std::vector<std::vector<uint8_t>> Requests() const { return SentGameMessages(*m_shard, 0xD6); }

    ScopedPlayerMovementWorld w{false};
    LoginTestHost m_host;
    std::optional<ScopedLoopbackClient> m_client;
    TestShard* m_shard = nullptr;
    InputShell shell;
    InputNeighbours neighbours;
    std::optional<ScopedInputInterface> m_interface;
    qm_items::QMItemPropertiesManager* manager = nullptr;
    bool m_ownsTimer = false;
};

TEST_F(ItemPropertiesLoopback, HoveringAScriptedItemsSlotPublishesItsLines)
{
    ASSERT_TRUE(Run("Seen = '' function OnProps() local p = WindowData.ItemProperties[0].PropertiesList "
                    "if p and #p == 2 then Seen = tostring(p[1]) .. '|' .. tostring(p[2]) end end "
                    "WindowRegisterEventHandler('Root', WindowData.ItemProperties.Event, 'OnProps') "
                    "RegisterWindowData(WindowData.ItemProperties.Type, 0)"));
    EnterWorld();
    ASSERT_TRUE(RunUntil([&] { return manager->Find(scripted_world::kRecordItem) != nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return manager->GetEntryCount() == ScriptedPropertySerials().size(); }));
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u) << "the revisions of one frame make one request";
    std::vector<uint32_t> asked;
    for (size_t at = 3; at + 4 <= requests[0].size(); at += 4)
        asked.push_back((static_cast<uint32_t>(requests[0][at]) << 24) | (requests[0][at + 1] << 16) |
                        (requests[0][at + 2] << 8) | requests[0][at + 3]);
    EXPECT_EQ(asked, (std::vector<uint32_t>{scripted_world::kMobile, scripted_world::kStack,
                                            scripted_world::kRecordItem, scripted_world::kBackpackContent,
                                            scripted_world::kBackpack}));

    const std::string hover =
        "WindowData.ItemProperties.CurrentHover = " + std::to_string(scripted_world::kStack) +
        " WindowData.ItemProperties.CurrentType = WindowData.ItemProperties.TYPE_ITEM";
    ASSERT_TRUE(Run(hover.c_str()));
    ASSERT_TRUE(RunUntil([&] { return !ReadString("Seen").empty(); }));
    EXPECT_EQ(ReadString("Seen"), "Copper Coins|Weight: 5 Stones");
}

TEST_F(ItemPropertiesLoopback, AThousandTwoHundredAndFiftySerialsGoOutAs1249And1)
{
    EnterWorld();
    // The announced lists first, so that their request is out of the way.
    ASSERT_TRUE(RunUntil([&] { return manager->GetEntryCount() == ScriptedPropertySerials().size(); }));
    const size_t before = Requests().size();
    for (uint32_t i = 0; i < 1250; ++i)
        manager->RequestProperties(0x40100000 + i);
    Frame();
    ASSERT_TRUE(RunUntil([&] { return Requests().size() >= before + 2; }));
    auto requests = Requests();
    requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(before));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].size(), 3u + 4u * 1249u);
    EXPECT_EQ(requests[1].size(), 7u);
    EXPECT_EQ(requests[1][3], 0x40);
    EXPECT_EQ(requests[1][4], 0x10);
    EXPECT_EQ((requests[1][5] << 8) | requests[1][6], 1249);
}
} // namespace
} // namespace ItemPropertiesLoopbackTest
