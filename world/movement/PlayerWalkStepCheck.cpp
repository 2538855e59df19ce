// The player's step prediction over the walk check of the live world; tests replace the whole
// step check instead.
#include "world/movement/WalkCheck.h"
#include "world/objects/QMObjectComponentMovementPlayer.h"

namespace
{
class LiveStepCheck final : public IPlayerStepCheck
{
public:
    bool GetNewZ(int32_t x, int32_t y, int32_t z, int32_t tx, int32_t ty, int32_t& newZ,
                 bool& doorNear) override
    {
        WalkCheck check(GetLiveWalkWorld());
        return check.GetNewZ(x, y, z, tx, ty, newZ, doorNear);
    }
    bool CheckDiagonal(int32_t direction, float fx, float fy, float fz, int32_t& taken,
                       NiPoint3& end) override
    {
        WalkCheck check(GetLiveWalkWorld());
        WalkStep step;
        const bool ok = check.CheckDiagonal(direction, fx, fy, fz, step);
        taken = step.direction;
        end = NiPoint3(step.x, step.y, step.z);
        return ok;
    }
};
} // namespace

template <> IPlayerStepCheck& DefaultService<IPlayerStepCheck>()
{
    static LiveStepCheck check;
    return check;
}
