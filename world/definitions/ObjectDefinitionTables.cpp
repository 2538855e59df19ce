// Tile-flag and property name tables.
#include "world/definitions/ObjectDefinitionTables.h"

namespace
{
struct TileFlagEntry
{
    const char* name;
    uint64_t value;
};

constexpr TileFlagEntry kTileFlags[kTileFlagNameCount] = {
    {"background", 0x1ull},
    {"weapon", 0x2ull},
    {"transparent", 0x4ull},
    {"translucent", 0x8ull},
    {"wall", 0x10ull},
    {"damaging", 0x20ull},
    {"impassable", 0x40ull},
    {"wet", 0x80ull},
    {"ignored", 0x100ull},
    {"surface", 0x200ull},
    {"bridge", 0x400ull},
    {"generic", 0x800ull},
    {"window", 0x1000ull},
    {"noshoot", 0x2000ull},
    {"article_a", 0x4000ull},
    {"article_an", 0x8000ull},
    {"article_the", 0xC000ull},
    {"article", 0xC000ull},
    {"mongen", 0x10000ull},
    {"foliage", 0x20000ull},
    {"partialhue", 0x40000ull},
    {"nohouse", 0x100000000ull},
    {"usenewart", 0x80000ull},
    {"map", 0x100000ull},
    {"container", 0x200000ull},
    {"wearable", 0x400000ull},
    {"lightsource", 0x800000ull},
    {"animation", 0x1000000ull},
    {"hover_over", 0x2000000ull},
    {"nodraw", 0x200000000ull},
    {"art_used", 0x4000000ull},
    {"armor", 0x8000000ull},
    {"roof", 0x10000000ull},
    {"door", 0x20000000ull},
    {"stair_back", 0x40000000ull},
    {"stair_right", 0x80000000ull},
    {"alphablend", 0x800000000ull},
    {"noshadow", 0x1000000000ull},
    {"pixelbleed", 0x2000000000ull},
    {"playAnimOnce", 0x8000000000ull},
    {"multiMovable", 0x10000000000ull},
};

constexpr const char* kPropertyNames[kPropertyNameCount] = {
    "weight", "quality", "quantity",   "height", "value",  "acwc",
    "slot",   "hue",     "appearance", "race",   "gender", "paperdoll",
};
} // namespace

const char* GetTileFlagName(uint32_t index)
{
    return index < kTileFlagNameCount ? kTileFlags[index].name : "";
}

uint64_t GetTileFlagValue(uint32_t index)
{
    return index < kTileFlagNameCount ? kTileFlags[index].value : 0;
}

const char* GetPropertyName(uint32_t index)
{
    return index < kPropertyNameCount ? kPropertyNames[index] : "";
}

uint32_t GetPropertyId(uint32_t index)
{
    return index < kPropertyNameCount ? index : kPropertyNameCount;
}
