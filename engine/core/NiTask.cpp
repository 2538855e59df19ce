// Type record and base behaviour of tasks.
#include "engine/core/NiTask.h"

NiImplementRTTI(NiTask, NiObject);

bool NiTask::Finish()
{
    const uint32_t status = GetStatus();
    return status == COMPLETED || status == ABORTED;
}
