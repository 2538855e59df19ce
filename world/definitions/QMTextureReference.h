// A texture named by a shader definition: the file name and the four values the world viewer
// draws it with.
#pragma once

#include <cstdint>
#include <string>

struct QMTextureReference
{
    std::string fileName;
    uint32_t value = 0;
    float scale = 1.0f;
    uint32_t second = 0;
    uint32_t third = 0;
};
