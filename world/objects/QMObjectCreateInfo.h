// The description from which the object manager builds or rebuilds a world object; filled by
// the creation messages, the container and equipment managers, drag and drop, character
// creation, house customisation, the multi manager and the waypoints.
#pragma once

#include <cstdint>
#include <memory>

class IQMObjectDefinition;

struct QMObjectCreateInfo
{
    QMObjectCreateInfo(uint32_t idLow, uint32_t idHigh, uint32_t type, bool inWorld, uint32_t hue, int32_t x,
                       int32_t y, int32_t z, int32_t direction, bool createFlag, bool countsAsMobile);

    uint64_t id = 0;
    uint32_t type = 0;
    // On the world map and in the object manager's cell grid (false inside containers).
    bool inWorld = false;
    uint32_t hue = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t direction = 0;
    // Steer the graphics set-up of items; the first starts at 1.
    uint8_t graphicsSteps[3] = {1, 0, 0};
    bool PreviewFlag = false;
    bool AuxFlag = false;
    // Non-zero (the corpse's body definition id) makes the object a corpse.
    uint32_t corpseBody = 0;
    uint32_t corpseAnimFlag = 0;
    // Applied only when non-zero.
    uint16_t amount = 0;
    bool isMulti = false;
    // The multi's collection id.
    uint32_t multiArg = 0;
    uint32_t statusFlags = 0;
    bool CreateFlag = false;
    bool countsAsMobile = false;
    // Kept with the request (the resolved definition); the world builders leave it null.
    std::shared_ptr<const IQMObjectDefinition> extra;
};
