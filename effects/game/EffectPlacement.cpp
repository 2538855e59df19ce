// Effect placement from the world viewer's camera.
#include "effects/game/EffectPlacement.h"

#include "render/world/QMWorldViewer.h"
#include "world/objects/ObjectTypes.h"

#include <cmath>

NiPoint3 GetEffectUpVector()
{
    const QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
    return viewer != nullptr ? -viewer->GetHeightProjection() : NiPoint3(0.0f, 1.0f, 0.0f);
}

NiMatrix3 GetEffectSpriteRotation()
{
    const QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
    return viewer != nullptr ? viewer->GetBillboardRotation() : NiMatrix3::IDENTITY;
}

NiPoint3 EffectCellToWorld(float x, float y, float z)
{
    return NiPoint3(x, 0.0f, -y) + GetEffectUpVector() * (z * kEffectHeightScale);
}

QMCellPosition EffectWorldToCell(const NiPoint3& point)
{
    const NiPoint3 up = GetEffectUpVector();
    QMCellPosition cell;
    // Heights reach the world only through the up vector's y share.
    const float lift = up.y != 0.0f ? up.y : 1.0f;
    const float z = std::round(point.y / (lift * kEffectHeightScale));
    const NiPoint3 ground = point - up * (z * kEffectHeightScale);
    cell.x = static_cast<int32_t>(std::lround(ground.x));
    cell.y = static_cast<int32_t>(std::lround(-ground.z));
    cell.z = static_cast<int32_t>(z);
    return cell;
}
