// The world manager's events go through the application's event processor.
#include "app/shell/AppWorldDataServices.h"

#include "app/settings/UserSettings.h"
#include "app/shell/QMApplication.h"
#include "world/data/FacetChangeEvent.h"
#include "world/data/WorldDataServices.h"

namespace
{
class AppWorldDataServices final : public WorldDataServices
{
public:
    bool GetDisplayAllHouseContents() override { return GetUserSettings().graphics.bDisplayAllHouseContents; }
    void DispatchEvent(uint32_t eventId) override { DispatchApplicationEvent(eventId); }
    void DispatchFacetChange(int32_t facet) override
    {
        FacetChangeEvent event(facet);
        DispatchApplicationEvent(event);
    }
};

AppWorldDataServices s_worldDataServices;
} // namespace

void InstallAppWorldDataServices()
{
    SetWorldDataServices(&s_worldDataServices);
}

void RemoveAppWorldDataServices()
{
    SetWorldDataServices(nullptr);
}
