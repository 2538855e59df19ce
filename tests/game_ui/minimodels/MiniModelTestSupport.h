// A UI host with the mini-model table, a window whose Lua handlers note the model events they
// hear, a world of fake objects, and counting neighbours for the paperdoll textures, icons,
// targeting, item-properties names and the character system.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "script/ScriptVarSetters.h"
#include "tests/support/game_ui/MiniModelSlots.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MiniModelTest
{
class CountedTexture final : public qm_minimodels::IPaperdollTexture
{
public:
    bool Rebuild() override
    {
        ++rebuilds;
        return true;
    }
    int rebuilds = 0;
};

// The texture cache keeps one reference per character, as the real one does.
class FakePaperdolls final : public qm_minimodels::IMiniModelPaperdolls
{
public:
    std::shared_ptr<qm_minimodels::IPaperdollTexture> GetTexture(uint64_t id) override
    {
        ++requests[id];
        if (!answer)
            return nullptr;
        auto& texture = cache[id];
        if (!texture)
            texture = std::make_shared<CountedTexture>();
        return texture;
    }
    void ReleaseTexture(uint64_t id) override
    {
        ++releases[id];
        const auto found = cache.find(id);
        if (found != cache.end() && found->second.use_count() == 1)
            cache.erase(found);
    }
    std::shared_ptr<qm_minimodels::IPaperdollTexture> GetCharacterCreationTexture() override
    {
        if (!creation)
            creation = std::make_shared<CountedTexture>();
        return creation;
    }
    void ReleaseUnusedCharacterCreationTexture() override
    {
        if (creation && creation.use_count() == 1)
            creation.reset();
    }
    // References held outside the cache.
    long Outside(uint64_t id) const
    {
        const auto found = cache.find(id);
        return found == cache.end() ? 0 : found->second.use_count() - 1;
    }

    bool answer = true;
    std::map<uint64_t, std::shared_ptr<CountedTexture>> cache;
    std::shared_ptr<CountedTexture> creation;
    std::map<uint64_t, int> requests;
    std::map<uint64_t, int> releases;
};

class FakeNeighbours final : public qm_minimodels::IMiniModelIcons,
                             public qm_minimodels::IMiniModelTargeting,
                             public qm_minimodels::IMiniModelItemProperties,
                             public qm_minimodels::IMiniModelCharacterSystem
{
public:
    bool GetTileArtIcon(uint32_t type, uint32_t boxWidth, uint32_t boxHeight,
                        qm_minimodels::TileArtIcon& icon) override
    {
        const auto found = icons.find(type);
        if (found == icons.end())
            return false;
        ++iconReferences[type];
        icon.name = found->second.name;
        const float fitX = static_cast<float>(boxWidth) / static_cast<float>(found->second.width);
        const float fitY = static_cast<float>(boxHeight) / static_cast<float>(found->second.height);
        icon.scale = found->second.width <= boxWidth && found->second.height <= boxHeight
                         ? 1.0f
                         : std::min(fitX, fitY);
        icon.width = static_cast<uint32_t>(std::ceil(static_cast<float>(found->second.width) * icon.scale));
        icon.height = static_cast<uint32_t>(std::ceil(static_cast<float>(found->second.height) * icon.scale));
        return true;
    }
    void ReleaseTileArtIcon(uint32_t type) override { --iconReferences[type & 0xFFFF]; }
    void GetCurrentTarget(uint64_t& id, uint8_t& kind) override
    {
        id = targetId;
        kind = targetKind;
    }
    void UpdateHealthBarOverlays(uint64_t id, uint32_t current, uint32_t maximum, int32_t visual) override
    {
        overlays.push_back(std::to_string(id) + " " + std::to_string(current) + "/" +
                           std::to_string(maximum) + " " + std::to_string(visual));
    }
    bool FindName(uint64_t id, std::u16string& name) override
    {
        const auto found = names.find(id);
        if (found == names.end())
            return false;
        name = found->second;
        return true;
    }
    const qm_minimodels::CharacterCreationState& GetCreationState() override { return creation; }
    void RefreshCreationPaperdoll(uint32_t number) override { refreshes.push_back(number); }

    struct Icon
    {
        std::string name;
        uint32_t width = 0;
        uint32_t height = 0;
    };
    std::map<uint32_t, Icon> icons;
    std::map<uint32_t, int> iconReferences;
    uint64_t targetId = 0;
    uint8_t targetKind = 0;
    std::vector<std::string> overlays;
    std::map<uint64_t, std::u16string> names;
    qm_minimodels::CharacterCreationState creation;
    std::vector<uint32_t> refreshes;
};

class MiniModelFixture : public InterfaceTest::InterfaceFixture
{
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        ownsDefinitions = !MessageDefinitionTableExists();
        ASSERT_TRUE(CreateMessageDefinitionTable());
        SetScriptVarHost(ui->GetLuaHost());
        qm_minimodels::RegisterMiniModelLuaFunctions(*ui->GetLuaHost());
        ClearMiniModelServices();
        ServiceSlot<qm_minimodels::IMiniModelPaperdolls>::Install(&paperdolls);
        ServiceSlot<qm_minimodels::IMiniModelIcons>::Install(&neighbours);
        ServiceSlot<qm_minimodels::IMiniModelTargeting>::Install(&neighbours);
        ServiceSlot<qm_minimodels::IMiniModelItemProperties>::Install(&neighbours);
        ServiceSlot<qm_minimodels::IMiniModelCharacterSystem>::Install(&neighbours);
        qm_minimodels::CreateMiniModels();
        Define("Listener");
        ASSERT_NE(ui->CreateWindow("Listener", true), nullptr);
        // Each heard event is noted as "<type>:<WindowData.UpdateInstanceId>".
        ASSERT_TRUE(Run("Heard = {} function Hear(type) Heard[#Heard + 1] = type .. ':' .. "
                        "WindowData.UpdateInstanceId end"));
    }
    void TearDown() override
    {
        qm_minimodels::DestroyMiniModels();
        if (GetGameServerConnection())
            DestroyGameServerConnection();
        if (ownsDefinitions)
            DestroyMessageDefinitionTable();
        ClearMiniModelServices();
        SetScriptVarHost(nullptr);
        InterfaceFixture::TearDown();
    }

    qm_minimodels::MiniModelTable& Table() { return *qm_minimodels::FindMiniModelTable(); }
    qm_minimodels::CMiniModelType& Model(uint32_t type) { return *Table().GetModel(type); }
    // The Listener window hears the model's event and notes it with its type.
    void Listen(uint32_t type)
    {
        const std::string function = "Hear" + std::to_string(type);
        ASSERT_TRUE(Run("function " + function + "() Hear(" + std::to_string(type) +
                        ") end "
                        "WindowRegisterEventHandler('Listener', " +
                        std::to_string(Model(type).GetEventId()) + ", '" + function + "')"));
    }
    std::string Heard() { return String("table.concat(Heard, ',')"); }
    bool IsNil(const std::string& expression) { return String(expression) == "nil"; }
    // Model events dispatched so far.
    size_t ModelEvents(uint32_t eventId) const
    {
        return static_cast<size_t>(std::count(bus.dispatched.begin(), bus.dispatched.end(), eventId));
    }

    std::shared_ptr<QMObject> AddObject(uint32_t id, uint32_t type, QMObjectComponentPtr status)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        if (status != nullptr)
        {
            status->Attach(object, nullptr);
            object->AddComponent(kComponentStatus, status);
        }
        objects.world.objects[id] = object;
        return object;
    }
    std::shared_ptr<QMObject> AddMobile(uint32_t id, uint32_t health, uint32_t maxHealth)
    {
        auto object = AddObject(id, 10000400, std::make_shared<QMObjectComponentMobileStatus>());
        Block(object).CurrentHealth = health;
        Block(object).MaxHealth = maxHealth;
        return object;
    }
    std::shared_ptr<QMObject> AddPlayer(uint32_t id)
    {
        auto object = AddObject(id, 10000400, std::make_shared<QMObjectComponentPlayerStatus>());
        objects.world.player = object;
        return object;
    }
    static QMMobileStatusBlock& Block(const std::shared_ptr<QMObject>& object)
    {
        return std::static_pointer_cast<QMObjectComponentMobileStatus>(object->GetComponent(kComponentStatus))
            ->GetStatusBlock();
    }
    static QMPlayerCharacterSheet& Sheet(const std::shared_ptr<QMObject>& object)
    {
        return std::static_pointer_cast<QMObjectComponentPlayerStatus>(object->GetComponent(kComponentStatus))
            ->GetCharacterSheet();
    }
    // What went to the game connection so far (empty without one).
    Bytes Sent() const
    {
        return GetGameServerConnection() ? ContainerBytes(GetGameServerConnection()->GetSendQueue())
                                         : Bytes();
    }

    bool ownsDefinitions = false;
    ScopedFakeObjectWorld objects;
    FakePaperdolls paperdolls;
    FakeNeighbours neighbours;
};
} // namespace MiniModelTest
