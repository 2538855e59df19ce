// The container model: the items an open container (a backpack, a chest, a corpse) shows, with
// their grid positions, its name, its gump and whether it is a corpse. A container window's
// registration also makes and releases the container's freeform view, and one unregistration
// ends the registration however often it was made.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

namespace qm_minimodels
{
class CMM_Container final : public CMiniModelType
{
public:
    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50008; }
    const char* GetName() const override { return "ContainerWindow"; }
    uint32_t GetTypeId() const override { return kModelContainer; }
    bool IsInstanced() const override { return true; }
    void Unregister(uint32_t id) override;
    void OnRegister(uint32_t id) override;
    void OnUnregister(uint32_t id) override;
};
} // namespace qm_minimodels
