// Loads the bytes of a built scene file into a stream, as the engine reads them from disk.
#pragma once

#include "engine/core/NiStream.h"

#include <cstdint>
#include <vector>

inline bool LoadBytes(NiStream& stream, const std::vector<uint8_t>& bytes)
{
    return stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}
