// Creates, updates and shuts down the play state's housing system.
#include "app/shell/AppHousing.h"

#include "app/shell/EventProcessor.h"
#include "app/shell/QMApplication.h"
#include "game/systems/HousingSystem.h"
#include "game_ui/minimodels/GameSystemSources.h"
#include "world/movement/WalkCheck.h"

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
} // namespace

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
