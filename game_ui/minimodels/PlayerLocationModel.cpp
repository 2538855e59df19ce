// The player location model.
#include "game_ui/minimodels/PlayerLocationModel.h"

#include "game_ui/minimodels/MiniModelFields.h"
#include "world/data/QMWorldManager.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

namespace qm_minimodels
{
CMM_PlayerLocation::CMM_PlayerLocation() = default;
CMM_PlayerLocation::~CMM_PlayerLocation() = default;

bool CMM_PlayerLocation::WriteData(uint32_t /*id*/)
{
    std::shared_ptr<IQMObject> player = m_player.lock();
    if (player == nullptr)
    {
        player = GetWorldPlayer();
        m_player = player;
    }
    QMWorldManager* world = GetWorldManager();
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t facet = 0;
    if (player != nullptr)
    {
        const QMCellPosition cell = player->GetPosition();
        x = cell.x;
        y = cell.y;
        z = cell.z;
        facet = world != nullptr ? world->GetFacet() : 0;
    }
    else if (world != nullptr)
    {
        x = world->GetCentreX();
        y = world->GetCentreY();
        z = world->GetTerrainZ(x, y);
        facet = world->GetFacet();
    }
    WriteSignedField(m_path, "x", x);
    WriteSignedField(m_path, "y", y);
    WriteSignedField(m_path, "z", z);
    WriteSignedField(m_path, "facet", facet);
    return true;
}
} // namespace qm_minimodels
