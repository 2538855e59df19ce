// CMM_PlayerLocation: the player's cell and facet (WindowData.PlayerLocation), pushed whenever the
// world centre moves. Before the player exists it shows the world centre and the terrain height
// there. It never keeps the player object alive.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

#include <memory>

class IQMObject;

namespace qm_minimodels
{
class CMM_PlayerLocation final : public CMiniModelType
{
public:
    CMM_PlayerLocation();
    ~CMM_PlayerLocation() override;

    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x5001A; }
    const char* GetName() const override { return "PlayerLocation"; }
    uint32_t GetTypeId() const override { return kModelPlayerLocation; }

private:
    std::weak_ptr<IQMObject> m_player;
};
} // namespace qm_minimodels
