// Stand-ins of the texture, sky and region-build kinds' functions: nothing is made or rebuilt.
#include "tools/assetdb/databuild/PendingKindReaders.h"

namespace databuild_pending
{
int32_t GetTextureIndex(CorvAssets::Database&, bool, uint8_t, uint16_t, const char*)
{
    return -1;
}

int32_t GetSkyDomeIndex(CorvAssets::Database&, bool, const char*)
{
    return -1;
}

int32_t GetSkyLightIndex(CorvAssets::Database&, bool, const char*)
{
    return -1;
}

int32_t GetSkyPostIndex(CorvAssets::Database&, bool, const char*)
{
    return -1;
}

int32_t GetSkyScheduleIndex(CorvAssets::Database&, const char*)
{
    return -1;
}

void AddRegion(CorvAssets::Database&, int32_t) {}

bool RebuildSkySchedule(CorvAssets::Database&, int32_t)
{
    return false;
}

bool RebuildSkyDome(CorvAssets::Database&, int32_t)
{
    return false;
}

bool RebuildSkyLight(CorvAssets::Database&, int32_t)
{
    return false;
}

bool RebuildRegion(CorvAssets::Database&, int32_t)
{
    return false;
}

bool RebuildTexture(CorvAssets::Database&, int32_t)
{
    return false;
}

bool RebuildLightmap(CorvAssets::Database&, int32_t)
{
    return false;
}
} // namespace databuild_pending
