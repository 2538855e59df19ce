// Construction of an object description: the named values set, everything else cleared.
#include "world/objects/QMObjectCreateInfo.h"

#include "world/objects/ObjectTypes.h"

QMObjectCreateInfo::QMObjectCreateInfo(uint32_t idLow, uint32_t idHigh, uint32_t typeId, bool onMap,
                                       uint32_t hueValue, int32_t cellX, int32_t cellY, int32_t cellZ,
                                       int32_t facing, bool create, bool mobileLike)
    : id(MakeObjectId(idLow, idHigh)), type(typeId), inWorld(onMap), hue(hueValue), x(cellX), y(cellY),
      z(cellZ), direction(facing), CreateFlag(create), countsAsMobile(mobileLike)
{
}
