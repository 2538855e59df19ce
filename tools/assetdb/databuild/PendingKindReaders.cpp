// Stand-in of the lightmap kind's rebuild: nothing is rebuilt.
#include "tools/assetdb/databuild/PendingKindReaders.h"

namespace databuild_pending
{
bool RebuildLightmap(CorvAssets::Database&, int32_t)
{
    return false;
}
} // namespace databuild_pending
