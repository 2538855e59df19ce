// Stand-ins of the texture and lightmap kinds' functions: nothing is made or rebuilt.
#include "tools/assetdb/databuild/PendingKindReaders.h"

namespace databuild_pending
{
int32_t GetTextureIndex(CorvAssets::Database&, bool, uint8_t, uint16_t, const char*)
{
    return -1;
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
