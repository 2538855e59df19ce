// The fuzz targets linked into one program: the table fuzz/CMakeLists.txt writes, one row per
// fuzz/<name>.cpp, whose input function is compiled under the row's own name.
#pragma once

#include <cstddef>
#include <cstdint>

struct QmFuzzTarget
{
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
};

extern const QmFuzzTarget kQmFuzzTargets[];
extern const size_t kQmFuzzTargetCount;
