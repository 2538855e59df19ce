// Fuzz target: a geometry's "BinVariation" record and variation keys taken from the input: the
// first byte picks the requested variation, the next 1600 bytes (or fewer) are the record, the
// rest a name; the record is looked up, a generic and a plain property are built from it over a
// source with shader maps, the variation is applied, and a copy of the record is converted.
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/scene/NiBinaryExtraData.h"
#include "engine/scene/NiSceneLibrary.h"
#include "render/shaders/GenericShaderTexturingProperty.h"
#include "render/shaders/MaterialVariations.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
NiTriShape* FuzzQuad()
{
    auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 3));
    auto* uvs = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * 3 * 2));
    for (int i = 0; i < 3; ++i)
    {
        positions[i] = NiPoint3(static_cast<float>(i), 0, 0);
        uvs[i] = uvs[i + 3] = NiPoint2(0, 0);
    }
    auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 3));
    triangles[0] = 0;
    triangles[1] = 1;
    triangles[2] = 2;
    return new NiTriShape(new NiTriShapeData(3, positions, nullptr, nullptr, uvs, 2, 0, 1, triangles));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        return true;
    }();
    (void)started;
    if (size == 0)
    {
        return 0;
    }
    const int32_t requested = static_cast<int8_t>(data[0]);
    const size_t recordSize = std::min<size_t>(size - 1, 1600);
    const std::string name(reinterpret_cast<const char*>(data) + 1 + recordSize, size - 1 - recordSize);

    NiPointer<NiTriShape> shape = FuzzQuad();
    auto* record = new NiBinaryExtraData;
    record->SetValue(static_cast<uint32_t>(recordSize), data + 1);
    shape->AddExtraData(NiFixedString("BinVariation"), record);
    NiTexturingPropertyPtr source = new NiTexturingProperty;
    for (uint32_t i = 0; i < 5; ++i)
    {
        auto* map = new NiTexturingProperty::ShaderMap;
        map->SetTextureIndex(i % 3);
        source->SetShaderMap(i, map);
    }
    shape->AttachProperty(source);

    if (const uint8_t* found = GetBinVariation(shape))
    {
        std::vector<uint8_t> copy(found, found + BinVariation::kRecordSize);
        SwapBinVariation(copy.data());
        SwapBinVariation(copy.data());
    }
    GenericShaderTexturingPropertyPtr generic = new GenericShaderTexturingProperty;
    generic->BuildFromTexturingProperty(shape, source, requested, name.empty() ? nullptr : name.c_str(),
                                        "p\\");
    NiTexturingPropertyPtr plain = new NiTexturingProperty;
    ApplyVariationToTexturingProperty(shape, source, plain, requested, nullptr, nullptr);
    ApplyMaterialVariation(shape, requested, nullptr, nullptr, (data[0] & 1) != 0);
    CompactTextureSets(shape);
    return 0;
}
