// Fuzz target: a TGA image from arbitrary bytes.
#include "engine/scene/NiTGAReader.h"
#include "fuzz/ImageReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageReader<NiTGAReader>(data, size);
}
