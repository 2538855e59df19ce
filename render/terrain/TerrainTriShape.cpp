// The drawn terrain shape of a chunk and the count of those alive.
#include "render/terrain/TerrainTriShape.h"

#include "engine/core/NiTriShapeData.h"

#include <atomic>

NiImplementRTTI(TerrainTriShape, NiTriShape);

namespace
{
std::atomic<int32_t> g_liveTerrainShapes{0};
} // namespace

TerrainTriShape::TerrainTriShape(NiTriShapeData* data) : NiTriShape(data)
{
    g_liveTerrainShapes.fetch_add(1, std::memory_order_relaxed);
}

TerrainTriShape::~TerrainTriShape()
{
    g_liveTerrainShapes.fetch_sub(1, std::memory_order_relaxed);
}

int32_t TerrainTriShape::GetLiveCount()
{
    return g_liveTerrainShapes.load(std::memory_order_relaxed);
}
