// The multi manager reaches the application's event processor and user folders through this,
// and the world objects reach the housing system and its messages.
#include "app/shell/AppMultiServices.h"

#include "app/shell/EventProcessor.h"
#include "app/shell/QMApplication.h"
#include "game/handlers/HouseCustomizationMessages.h"
#include "game/systems/HousingSystem.h"
#include "world/multis/MultiManagerHost.h"
#include "world/multis/MultiManagerServices.h"
#include "world/objects/ObjectServices.h"

namespace
{
constexpr int kMultiCacheFolder = 6;
constexpr size_t kPathBufferSize = 4096;
constexpr uint32_t kShardChangeEvent = 0x30003;

EventProcessor* FindEventProcessor()
{
    QMApplication* const application = QMApplication::GetInstance();
    return application != nullptr ? application->GetEventProcessor() : nullptr;
}

class AppMultiManagerHost final : public IMultiManagerHost
{
public:
    void AddShardChangeHandler(const void* owner, BaseProcessorObj* handler) override
    {
        if (EventProcessor* events = FindEventProcessor())
        {
            events->AddHandler(owner, kShardChangeEvent, handler);
        }
    }
    void RemoveShardChangeHandler(const void* owner) override
    {
        if (EventProcessor* events = FindEventProcessor())
        {
            events->RemoveHandler(kShardChangeEvent, owner);
        }
    }
    std::string GetCacheFolder() override
    {
        QMApplication* const application = QMApplication::GetInstance();
        if (application == nullptr)
        {
            return {};
        }
        char buffer[kPathBufferSize] = {};
        application->GetDirectoryA(kMultiCacheFolder, buffer, sizeof(buffer));
        return buffer;
    }
};

// The world objects and the multi manager reach the play state's housing system through this;
// outside play no house is customised.
class AppHousingAccess final : public IHousingAccess
{
public:
    bool IsCustomizing() override
    {
        HousingSystem* housing = GetHousingSystem();
        return housing != nullptr && housing->IsCustomizing();
    }
    uint64_t GetCustomizedHouseId() override
    {
        HousingSystem* housing = GetHousingSystem();
        return housing != nullptr && housing->IsCustomizing() ? housing->GetHouseSerial() : 0;
    }
    void OnCustomizeMessage(uint32_t serial, uint8_t action, uint16_t componentId, int16_t x, int16_t y,
                            int8_t z) override
    {
        if (HousingSystem* housing = GetHousingSystem())
        {
            housing->HandleTemplateEdit(serial, action, componentId, x, y, z);
        }
    }
    void ReloadHouseDesignEditor() override
    {
        if (HousingSystem* housing = GetHousingSystem())
        {
            housing->LoadHouseFromMultiData();
        }
    }
    void SendHousingCommand0F() override { ::SendHousingCommand0F(); }
};

AppMultiManagerHost s_multiManagerHost;
AppHousingAccess s_housingAccess;
} // namespace

void InstallAppMultiServices()
{
    ServiceSlot<IMultiManagerHost>::Install(&s_multiManagerHost);
    if (ServiceSlot<IHousingAccess>::GetInstalled() == nullptr)
    {
        ServiceSlot<IHousingAccess>::Install(&s_housingAccess);
    }
    InstallMultiManagerServices();
}

void RemoveAppMultiServices()
{
    RemoveMultiManagerServices();
    ServiceSlot<IHousingAccess>::Remove(&s_housingAccess);
    ServiceSlot<IMultiManagerHost>::Remove(&s_multiManagerHost);
}
