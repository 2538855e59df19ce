// The record kind whose functions are not in this tree yet: lightmap records. It answers as if
// the kind made nothing, so the data-build driver runs whole meanwhile; the kind's own function
// takes its place.
#pragma once

#include <cstdint>

namespace CorvAssets
{
class Database;
}

namespace databuild_pending
{
bool RebuildLightmap(CorvAssets::Database& db, int32_t index);
} // namespace databuild_pending
