// Fuzz target: a SGI image from arbitrary bytes.
#include "engine/scene/NiSGIReader.h"
#include "fuzz/ImageReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageReader<NiSGIReader>(data, size);
}
