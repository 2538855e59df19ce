// A running interface with the gump manager's windows as templates, a world of fake objects, the
// container and item-properties managers, a game connection that keeps what is sent, and the
// gump manager bound to it.
#pragma once

#include "engine/core/NiInit.h"
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/gumps/GumpManager.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "game_ui/maps/CourseMap.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/MessageDefinitionTable.h"
#include "tests/game_ui/interface/InterfaceTestShell.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tools/shardlib/DialogMessageBuilders.h"
#include "ui/core/Window.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentItemStatus.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace GumpManagerTest
{
// The container manager's window and slot count as the program's interface answers them.
class WindowedInterfaceAccess final : public IGameInterfaceAccess
{
public:
    void UpdateMiniModel(uint64_t, int32_t) override {}
    void QueueMiniModelUpdate(int32_t, uint64_t) override {}
    bool HasFreeformContainerTexture(uint64_t) override { return false; }
    void AddToFreeformContainer(uint64_t, uint64_t) override {}
    void RemoveFromFreeformContainer(uint64_t, uint64_t) override {}
    bool OpenNumberedWindow(uint64_t id, const char* templateName) override
    {
        const auto number = static_cast<int32_t>(static_cast<uint32_t>(id));
        CorvUi::Window* window = qm_interface::FindNumberedWindow(number, templateName);
        if (window == nullptr)
            window = qm_interface::CreateNumberedWindow(number, templateName);
        if (window != nullptr)
            window->SetShowing(true);
        return window != nullptr;
    }
    void SetLuaVariableUShort(const char* name, uint16_t value) override { slots.emplace_back(name, value); }

    std::vector<std::pair<std::string, uint16_t>> slots;
};

class GumpManagerFixture : public InterfaceLifeTest::InterfaceLife
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        InterfaceLife::SetUp();
        for (const char* name :
             {"ContainerWindow", "TradeWindow", "Shopkeeper", "Spellbook", "ContextMenu", "CourseMapWindow",
              "BookTemplate", "HuePickerWindow", "HighlightEffectWindow"})
            factory.templates[name] = [](const std::string& made) { return WindowTest::MakeDef(made); };
        shell.factory = &factory;
        ownsDefinitions = !MessageDefinitionTableExists();
        ASSERT_TRUE(CreateMessageDefinitionTable());
        ASSERT_TRUE(CreateGameServerConnection());
        CreateGenericCommandDispatcher()->RegisterHandlers();
        qm_interface::InitializeInterface();
        access.emplace(&windows);
        CreateContainerManager();
        qm_items::CreateItemPropertiesManager();
        manager = qm_gumps::CreateGumpManager();
        manager->RegisterHandlers(&Host());
    }
    void TearDown() override
    {
        qm_gumps::DestroyGumpManager();
        qm_maps::ClearCourseMaps();
        qm_items::DestroyItemPropertiesManager();
        DestroyContainerManager();
        access.reset();
        DestroyGenericCommandDispatcher();
        DestroyGameServerConnection();
        if (ownsDefinitions)
            DestroyMessageDefinitionTable();
        InterfaceLife::TearDown();
        NiShutdown();
    }

    // A whole message as the running connection's framing hands it on.
    void Deliver(const MessageBytes& message)
    {
        constexpr uint8_t kFixed[] = {0x24, 0x56, 0x90, 0xF5, 0x95, 0xE7, 0xE9, 0xEA};
        const bool variable = std::find(std::begin(kFixed), std::end(kFixed), message[0]) == std::end(kFixed);
        DispatchMessage(GetGameServerConnection()->GetHandlerMap(), message[0],
                        ReceiveBuilt(message, variable));
    }
    // What went out since the last call.
    Bytes TakeSent()
    {
        const Bytes all = ContainerBytes(GetGameServerConnection()->GetSendQueue());
        const Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(m_sentSeen), all.end());
        m_sentSeen = all.size();
        return fresh;
    }
    std::string LuaType(const std::string& expression)
    {
        EXPECT_TRUE(Run(("TestType = type(" + expression + ")").c_str()));
        return std::string(Read("TestType", LuaData::kString).GetString());
    }
    double Number(const char* name) { return Read(name, LuaData::kNumber).GetNumber(); }
    bool Boolean(const char* name) { return Read(name, LuaData::kBoolean).GetBoolean(); }
    bool IsShowing(const std::string& name)
    {
        CorvUi::Window* const window = CorvUi::CorvelInterface::Get()->FindWindow(name);
        return window != nullptr && window->IsShowing();
    }
    size_t Dispatched(uint32_t id) const
    {
        return static_cast<size_t>(std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), id));
    }
    void Raise(uint32_t id)
    {
        Event event(id);
        shell.bus.Dispatch(event);
    }

    std::shared_ptr<QMObject> AddObject(uint32_t id, uint32_t type)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        objects.world.objects[id] = object;
        return object;
    }
    void AddStatus(const std::shared_ptr<QMObject>& object, QMObjectComponentPtr status)
    {
        status->Attach(object, nullptr);
        object->AddComponent(kComponentStatus, status);
    }
    std::shared_ptr<QMObjectComponentContainer> AddContainer(uint32_t id,
                                                             const std::vector<uint32_t>& items = {})
    {
        auto object = AddObject(id, 0x0E75);
        auto container = std::make_shared<QMObjectComponentContainer>();
        container->Attach(object, nullptr);
        object->AddComponent(kComponentContainer, container);
        for (const uint32_t item : items)
            container->AddItem(item);
        return container;
    }
    std::shared_ptr<QMObject> AddMobile(uint32_t id)
    {
        auto mobile = AddObject(id, 10000400);
        AddStatus(mobile, std::make_shared<QMObjectComponentMobileStatus>());
        return mobile;
    }
    std::shared_ptr<QMObject> AddPlayer(uint32_t id, std::u16string_view name)
    {
        auto player = AddObject(id, 10000400);
        auto status = std::make_shared<QMObjectComponentPlayerStatus>();
        status->GetStatusBlock().SetMobName(name);
        AddStatus(player, status);
        objects.world.player = player;
        return player;
    }

    InterfaceTest::TestFactory factory;
    ScopedFakeObjectWorld objects;
    WindowedInterfaceAccess windows;
    std::optional<ScopedService<IGameInterfaceAccess>> access;
    qm_gumps::GumpManager* manager = nullptr;
    bool ownsDefinitions = false;

private:
    size_t m_sentSeen = 0;
};
} // namespace GumpManagerTest
