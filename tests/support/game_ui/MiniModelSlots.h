// Empties the six slots of the mini-models' neighbours, so that each answers with its quiet default.
#pragma once

#include "game_ui/minimodels/MiniModelServices.h"

inline void ClearMiniModelServices()
{
    ServiceSlot<qm_minimodels::IMiniModelPaperdolls>::Install(nullptr);
    ServiceSlot<qm_minimodels::IMiniModelIcons>::Install(nullptr);
    ServiceSlot<qm_minimodels::IMiniModelTargeting>::Install(nullptr);
    ServiceSlot<qm_minimodels::IMiniModelItemProperties>::Install(nullptr);
    ServiceSlot<qm_minimodels::IMiniModelCharacterSystem>::Install(nullptr);
    ServiceSlot<qm_minimodels::IMiniModelFreeformViews>::Install(nullptr);
}
