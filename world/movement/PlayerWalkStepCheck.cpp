// The player's step prediction over the walk check.
#include "world/objects/QMObjectComponentMovementPlayer.h"

IPlayerStepCheck* GetWalkStepCheck()
{
    return nullptr;
}
