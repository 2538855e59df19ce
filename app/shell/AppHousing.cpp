// Creates, updates and shuts down the play state's housing system, and gives it the game
// interface (its mini-models and its window), the input routing (the mouse over the world
// viewer's pick) and the world viewer's lighting.
#include "app/shell/AppHousing.h"

#include "app/shell/EventProcessor.h"
#include "app/shell/QMApplication.h"
#include "game/systems/HousingServices.h"
#include "game/systems/HousingSystem.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/minimodels/GameSystemSources.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "render/world/QMTarget.h"
#include "render/world/QMWorldPostProcess.h"
#include "render/world/QMWorldViewer.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "world/movement/WalkCheck.h"
#include "world/objects/IQMObject.h"

#include <algorithm>
#include <memory>

namespace
{
std::unique_ptr<HousingSystem> s_housingSystem;

// What the house-info, custom-house and eyedropper mini-models read.
class HousingModelSource final : public qm_minimodels::IMiniModelHousing
{
public:
    void GetHouseInfoChange(uint32_t& userId, uint32_t& houseId, uint16_t& command, uint32_t& value) override
    {
        const HouseInfo info = s_housingSystem != nullptr ? s_housingSystem->GetHouseInfo() : HouseInfo{};
        userId = info.userId;
        houseId = info.houseId;
        command = info.command;
        value = info.value;
    }
    uint32_t GetComponentCount() override
    {
        return s_housingSystem != nullptr ? static_cast<uint32_t>(s_housingSystem->GetComponentCount()) : 0;
    }
    uint32_t GetFixtureCount() override
    {
        return s_housingSystem != nullptr ? static_cast<uint32_t>(s_housingSystem->GetFixtureCount()) : 0;
    }
    int32_t GetNumberOfStories() override
    {
        return s_housingSystem != nullptr ? s_housingSystem->GetNumberOfStories() : 0;
    }
    void GetMaxComponentsAndFixtures(uint32_t& maxComponents, uint32_t& maxFixtures) override
    {
        int32_t components = 0;
        int32_t fixtures = 0;
        if (s_housingSystem != nullptr)
        {
            s_housingSystem->GetLimits(components, fixtures);
        }
        maxComponents = static_cast<uint32_t>(std::max(components, 0));
        maxFixtures = static_cast<uint32_t>(std::max(fixtures, 0));
    }
    bool GetEyedropperPick(uint32_t& tileId, int32_t& tileType, int32_t& group, int32_t& category,
                           bool& isMulti) override
    {
        group = -1;
        category = -1;
        if (s_housingSystem == nullptr)
        {
            return false;
        }
        const HouseSelection selection = s_housingSystem->GetSelection();
        tileId = static_cast<uint32_t>(selection.id);
        tileType = selection.kind;
        isMulti = selection.isMulti;
        // The catalogue group and category that list the copied piece.
        for (const auto& [kind, categories] : s_housingSystem->GetCatalogue())
        {
            for (const auto& [number, entry] : categories)
            {
                for (const auto& [groupNumber, lists] : entry.groups)
                {
                    for (const auto* list : {&lists.solid, &lists.window, &lists.multi})
                    {
                        for (const auto& [index, id] : *list)
                        {
                            if (id == selection.id && (list == &lists.multi) == selection.isMulti)
                            {
                                group = groupNumber;
                                category = number;
                                return true;
                            }
                        }
                    }
                }
            }
        }
        return false;
    }
};
HousingModelSource s_modelSource;

// While customising, the player walks on the floor in view.
HouseCustomizationState CustomizedHouseFloor()
{
    HousingSystem* housing = GetHousingSystem();
    if (housing == nullptr)
    {
        return {};
    }
    std::lock_guard<std::recursive_mutex> guard(housing->GetLock());
    if (!housing->IsCustomizing())
    {
        return {};
    }
    return HouseCustomizationState{true, housing->GetAnchorZ(), housing->GetCurrentFloor()};
}
EventProcessor* FindHousingEventProcessor()
{
    QMApplication* const application = QMApplication::GetInstance();
    return application != nullptr ? application->GetEventProcessor() : nullptr;
}

constexpr const char* kCustomizeHouseWindow = "CustomizeHouseWindow";
constexpr uint64_t kClientSideObjectId = ~uint64_t{0};

// The mini-models (for id 0) and the customisation window, made from its template under the root.
class AppHousingInterface final : public IHousingInterface
{
public:
    void PublishMiniModel(int32_t type) override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type), 0);
    }
    void OpenCustomizeWindow() override
    {
        if (CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost())
            ui->CreateWindowFromTemplate(kCustomizeHouseWindow, kCustomizeHouseWindow, "Root", true);
    }
    void CloseCustomizeWindow() override
    {
        CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
        if (CorvUi::Window* window = ui != nullptr ? ui->FindWindow(kCustomizeHouseWindow) : nullptr)
            ui->DestroyWindow(window, false);
    }
};

// The world viewer's lighting post-process, whose setters clamp and keep the values while no
// effect exists.
class AppHousingLighting final : public IHousingLighting
{
public:
    void GetLighting(float& level, float& nightSight) override
    {
        const WorldPostProcessSettings& settings = GetWorldPostProcessSettings();
        level = settings.lightLevel;
        nightSight = settings.nightSightLevel;
    }
    void SetLighting(float level, float nightSight) override
    {
        SetWorldLightLevel(level);
        SetWorldNightSightLevel(nightSight);
    }
};

// The objects the world viewer's last pick found under the mouse, nearest first.
std::vector<HousePickCandidate> PickCandidates()
{
    std::vector<HousePickCandidate> candidates;
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    const QMTarget* target = viewer != nullptr ? viewer->GetTarget().get() : nullptr;
    if (target == nullptr)
        return candidates;
    for (int32_t i = 0; i < target->GetObjectCount(); ++i)
    {
        const std::shared_ptr<IQMObject> object = target->GetObject(i);
        if (object == nullptr)
            continue;
        const QMCellPosition position = object->GetPosition();
        candidates.push_back(HousePickCandidate{object.get(), object->GetId() == kClientSideObjectId,
                                                position.x, position.y, position.z,
                                                static_cast<int32_t>(object->GetType())});
    }
    return candidates;
}

// The input routing's mouse while a house is customised; the cursor position is the pick's.
class AppHousingInput final : public qm_interface::IInterfaceInputHousing
{
public:
    bool IsHouseCustomizing() override
    {
        HousingSystem* housing = GetHousingSystem();
        if (housing == nullptr)
            return false;
        std::lock_guard<std::recursive_mutex> guard(housing->GetLock());
        return housing->IsCustomizing();
    }
    bool HouseMouseDown(int32_t /*x*/, int32_t /*y*/) override
    {
        HousingSystem* housing = GetHousingSystem();
        return housing != nullptr && housing->OnButtonDown(PickCandidates());
    }
    bool HouseMouseUp(int32_t /*x*/, int32_t /*y*/) override
    {
        HousingSystem* housing = GetHousingSystem();
        return housing != nullptr && housing->OnButtonUp(PickCandidates());
    }
    // A move is followed, never consumed.
    bool HouseMouseMove(int32_t /*x*/, int32_t /*y*/) override
    {
        if (HousingSystem* housing = GetHousingSystem())
            housing->OnMouseMove(PickCandidates());
        return false;
    }
};

AppHousingInterface s_housingInterface;
AppHousingLighting s_housingLighting;
AppHousingInput s_housingInput;

} // namespace

void InstallAppHousingServices()
{
    ServiceSlot<IHousingInterface>::Install(&s_housingInterface);
    ServiceSlot<IHousingLighting>::Install(&s_housingLighting);
    ServiceSlot<qm_interface::IInterfaceInputHousing>::Install(&s_housingInput);
}

void RemoveAppHousingServices()
{
    ServiceSlot<qm_interface::IInterfaceInputHousing>::Remove(&s_housingInput);
    ServiceSlot<IHousingLighting>::Remove(&s_housingLighting);
    ServiceSlot<IHousingInterface>::Remove(&s_housingInterface);
}

void EnterHousingSystem(LuaScriptHost* interfaceHost)
{
    if (s_housingSystem == nullptr)
    {
        s_housingSystem = std::make_unique<HousingSystem>();
    }
    SetHousingSystem(s_housingSystem.get());
    s_housingSystem->Initialize(interfaceHost);
    SetHouseCustomizationQuery(&CustomizedHouseFloor);
    if (EventProcessor* events = FindHousingEventProcessor())
    {
        events->AddHandler(s_housingSystem.get(), qm_housing_system::kHouseInfoChangeEvent,
                           s_housingSystem->GetEventProcessor());
    }
    qm_minimodels::GameSystemSources sources = qm_minimodels::GetGameSystemSources();
    sources.housing = &s_modelSource;
    qm_minimodels::SetGameSystemSources(sources);
}

void UpdateHousingSystem()
{
    if (HousingSystem* housing = GetHousingSystem())
    {
        housing->UpdateVisibleFloor();
    }
}

void ExitHousingSystem()
{
    if (s_housingSystem == nullptr)
    {
        return;
    }
    SetHouseCustomizationQuery(nullptr);
    if (EventProcessor* events = FindHousingEventProcessor())
    {
        events->RemoveHandler(qm_housing_system::kHouseInfoChangeEvent, s_housingSystem.get());
    }
    qm_minimodels::GameSystemSources sources = qm_minimodels::GetGameSystemSources();
    if (sources.housing == &s_modelSource)
    {
        sources.housing = nullptr;
        qm_minimodels::SetGameSystemSources(sources);
    }
    s_housingSystem->Shutdown();
    SetHousingSystem(nullptr);
    s_housingSystem.reset();
}
