// Shared helpers of the animation suite: scene files assembled block by block, key arrays built
// from plain values, and the engine started with the scene and animation libraries.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/core/NiStream.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace animtest
{
constexpr uint32_t kV20309 = 0x14030009;
constexpr uint32_t kV10100 = 0x0A010000;
constexpr uint32_t kV101103 = 0x0A010067;
constexpr uint32_t kV101105 = 0x0A010069;
constexpr uint32_t kV101106 = 0x0A01006A;

struct Block
{
    std::string m_className;
    std::vector<uint8_t> m_bytes;
};

// A whole file: header, class table, sizes and strings where the version has them, no groups,
// the blocks, then the top-level list.
inline std::vector<uint8_t> BuildFile(uint32_t version, const std::vector<Block>& blocks,
                                      const std::vector<uint32_t>& topLevel = {0})
{
    std::vector<std::string> classes;
    std::vector<uint16_t> indices;
    for (const Block& block : blocks)
    {
        uint16_t index = 0;
        while (index < classes.size() && classes[index] != block.m_className)
        {
            ++index;
        }
        if (index == classes.size())
        {
            classes.push_back(block.m_className);
        }
        indices.push_back(index);
    }
    niftest::NifBytes file;
    file.Header(version, static_cast<uint32_t>(blocks.size()));
    file.U16(static_cast<uint16_t>(classes.size()));
    for (const std::string& name : classes)
    {
        file.Text(name);
    }
    for (uint16_t index : indices)
    {
        file.U16(index);
    }
    if (version >= 0x14020005)
    {
        for (const Block& block : blocks)
        {
            file.U32(static_cast<uint32_t>(block.m_bytes.size()));
        }
    }
    if (version >= 0x14010001)
    {
        file.U32(0).U32(0);
    }
    file.U32(0);
    for (const Block& block : blocks)
    {
        file.Bytes(block.m_bytes);
    }
    file.U32(static_cast<uint32_t>(topLevel.size()));
    for (uint32_t top : topLevel)
    {
        file.U32(top);
    }
    return file.Get();
}

// The bytes of a block written by the engine, found in a saved file by its known tail.
inline std::vector<uint8_t> Tail(const std::vector<uint8_t>& file, size_t blockBytes,
                                 size_t topLevelCount = 1)
{
    const size_t end = file.size() - 4 - 4 * topLevelCount;
    return std::vector<uint8_t>(file.begin() + static_cast<long>(end - blockBytes),
                                file.begin() + static_cast<long>(end));
}

inline std::vector<uint8_t> SaveBytes(NiObject* object)
{
    return niftest::SaveScene({object});
}

// A packed key array of the given records, allocated through the row as an owner expects.
template <class K>
NiAnimationKey* MakeKeys(KeyValueKind kind, KeyInterpolation interp, const std::vector<K>& keys)
{
    NiAnimationKey* array =
        KeyOperationTable::GetCreateArray(kind, interp)(static_cast<uint32_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
    {
        *reinterpret_cast<K*>(KeyAt(array, static_cast<uint32_t>(i), sizeof(K))) = keys[i];
    }
    return array;
}
// Text-key data holding the given (time, text) pairs in order.
inline NiTextKeyExtraDataPtr TextKeys(std::initializer_list<std::pair<float, const char*>> list)
{
    auto keys = std::make_unique<TextKey[]>(list.size());
    size_t i = 0;
    for (const auto& [time, text] : list)
    {
        keys[i].m_fTime = time;
        keys[i].m_kText = text;
        ++i;
    }
    NiTextKeyExtraDataPtr data = new NiTextKeyExtraData;
    data->SetKeys(std::move(keys), static_cast<uint32_t>(list.size()));
    return data;
}

} // namespace animtest
