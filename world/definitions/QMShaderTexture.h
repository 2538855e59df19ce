// One texture entry of a shader definition: the file, how the sprite build treats it (kind),
// the tiling size its coordinates are divided by, a further value the drawing does not read, and
// the texture-coordinate set (the low byte of the engine's map flags). Held by shared pointers.
#pragma once

#include <cstdint>
#include <string>

struct QMShaderTexture
{
    QMShaderTexture() = default;
    QMShaderTexture(std::string pathIn, uint32_t kindIn, float tilingSizeIn = 1.0f, uint32_t furtherIn = 0,
                    uint32_t coordinateSetIn = 0)
        : path(std::move(pathIn)), kind(kindIn), tilingSize(tilingSizeIn), further(furtherIn),
          coordinateSet(coordinateSetIn)
    {
    }

    std::string path;
    // Of the entries after the first, the sprite build loads kinds 0 and 2 and always wraps kind 2.
    uint32_t kind = 0;
    float tilingSize = 1.0f;
    uint32_t further = 0;
    uint32_t coordinateSet = 0;
};
