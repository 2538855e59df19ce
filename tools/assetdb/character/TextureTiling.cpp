// Texture tiling measure: weighted medians of per-triangle texture gradients.
#include "tools/assetdb/character/TextureTiling.h"

#include "engine/core/NiFixedString.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/math/NiColor.h"
#include "engine/scene/NiFloatsExtraData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tessmor
{

namespace
{
// Held for the life of the program unless released, never freed by a static destructor (which
// could run after the engine's string table is gone).
NiFixedString* s_tilingName = nullptr;
std::mutex s_tilingNameLock;

const NiFixedString& TilingName()
{
    std::lock_guard guard(s_tilingNameLock);
    if (s_tilingName == nullptr)
    {
        s_tilingName = new NiFixedString(kTextureTilingName);
    }
    return *s_tilingName;
}

struct TilingAccumulator
{
    std::vector<std::pair<float, float>> samples; // value, weight
    bool sorted = true;
    double total = 0.0;

    void Add(float value, float weight)
    {
        if (!(weight > 0.0f))
        {
            return;
        }
        samples.emplace_back(value, weight);
        total += weight;
        sorted = false;
    }

    float Median()
    {
        if (samples.empty())
        {
            return kNoTilingSample;
        }
        if (!sorted)
        {
            std::sort(samples.begin(), samples.end());
            sorted = true;
        }
        double remainder = total * 0.5;
        for (const auto& [value, weight] : samples)
        {
            remainder -= weight;
            if (remainder <= 0.0)
            {
                return value;
            }
        }
        return samples.back().first;
    }
};

NiPoint3 CrossOf(const NiPoint3& a, const NiPoint3& b)
{
    return NiPoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
} // namespace

NiFloatsExtraData* MeasureTextureTiling(const NiGeometryData* data)
{
    const auto* shapeData = NiDynamicCast(NiTriShapeData, const_cast<NiGeometryData*>(data));
    if (shapeData == nullptr || shapeData->GetVertices() == nullptr || shapeData->GetTextures() == nullptr ||
        shapeData->GetTriList() == nullptr || shapeData->GetVertexCount() == 0 ||
        shapeData->GetTriangleCount() == 0 || shapeData->GetTextureSets() == 0)
    {
        return nullptr;
    }
    const uint32_t vertexCount = shapeData->GetVertexCount();
    const uint32_t sets = shapeData->GetTextureSets();
    const uint32_t triangles =
        std::min<uint32_t>(shapeData->GetTriangleCount(), shapeData->GetTriListLength() / 3);
    const uint16_t* list = shapeData->GetTriList();
    const NiPoint3* positions = shapeData->GetVertices();
    const NiPoint2* textures = shapeData->GetTextures();
    const NiColorA* colors = shapeData->GetColors();

    // Sized by the shape's own set count: group, set, axis.
    std::vector<TilingAccumulator> accumulators(3u * sets * 2u);
    auto at = [&](uint32_t group, uint32_t set, uint32_t axis) -> TilingAccumulator&
    { return accumulators[(group * sets + set) * 2u + axis]; };

    for (uint32_t t = 0; t < triangles; ++t)
    {
        const uint32_t a = list[3 * t];
        const uint32_t b = list[3 * t + 1];
        const uint32_t c = list[3 * t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
        {
            continue;
        }
        const NiPoint3 e1 = positions[b] - positions[a];
        const NiPoint3 e2 = positions[c] - positions[a];
        const NiPoint3 n = CrossOf(e1, e2);
        const float w = n.Length();
        const NiPoint3 along1 = CrossOf(e2, n);
        const NiPoint3 along2 = CrossOf(n, e1);
        const float d = e1 * along1;
        if (d == 0.0f)
        {
            continue;
        }
        float weights[3] = {w, 0.0f, 0.0f};
        if (colors != nullptr)
        {
            const float alpha = colors[a].a + colors[b].a + colors[c].a;
            weights[1] = (3.0f - alpha) * w;
            weights[2] = alpha * w;
        }
        for (uint32_t s = 0; s < sets; ++s)
        {
            const NiPoint2* uv = textures + static_cast<size_t>(s) * vertexCount;
            const NiPoint3 gu = (along1 * (uv[b].x - uv[a].x) + along2 * (uv[c].x - uv[a].x)) * (1.0f / d);
            const NiPoint3 gv = (along1 * (uv[b].y - uv[a].y) + along2 * (uv[c].y - uv[a].y)) * (1.0f / d);
            const float x = gu.Length();
            const float y = gv.Length();
            for (uint32_t g = 0; g < 3; ++g)
            {
                at(g, s, 0).Add(x, weights[g]);
                at(g, s, 1).Add(y, weights[g]);
            }
        }
    }
    if (at(0, 0, 0).samples.empty())
    {
        return nullptr;
    }
    const uint32_t groups =
        colors != nullptr && !at(1, 0, 0).samples.empty() && !at(2, 0, 0).samples.empty() ? 3u : 1u;
    std::vector<float> values;
    values.reserve(groups * sets * 2u);
    for (uint32_t g = 0; g < groups; ++g)
    {
        for (uint32_t s = 0; s < sets; ++s)
        {
            values.push_back(at(g, s, 0).Median());
            values.push_back(at(g, s, 1).Median());
        }
    }
    auto* record = new NiFloatsExtraData(static_cast<uint32_t>(values.size()), values.data());
    record->SetName(TilingName());
    return record;
}

NiFloatsExtraData* UpdateShapeTextureTiling(NiTriShape* shape)
{
    NiGeometryData* data = shape != nullptr ? shape->GetModelData() : nullptr;
    if (data == nullptr)
    {
        return nullptr;
    }
    const NiFixedString& name = TilingName();
    NiExtraData* existing = shape->GetExtraData(name);
    if (existing != nullptr)
    {
        auto* floats = NiDynamicCast(NiFloatsExtraData, existing);
        const uint32_t sets = data->GetTextureSets();
        if (floats != nullptr && (floats->GetSize() == 2u * sets || floats->GetSize() == 6u * sets))
        {
            return floats;
        }
        shape->RemoveExtraData(name);
    }
    NiFloatsExtraData* record = MeasureTextureTiling(data);
    if (record != nullptr)
    {
        shape->AddExtraData(name, record);
    }
    return record;
}

void UpdateTextureTiling(NiAVObject* object)
{
    if (auto* shape = NiDynamicCast(NiTriShape, object))
    {
        UpdateShapeTextureTiling(shape);
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            UpdateTextureTiling(node->GetAt(i));
        }
    }
}

void ReleaseTextureTilingName()
{
    std::lock_guard guard(s_tilingNameLock);
    delete s_tilingName;
    s_tilingName = nullptr;
}

} // namespace tessmor
