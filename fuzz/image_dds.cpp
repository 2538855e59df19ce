// Fuzz target: a DDS image from arbitrary bytes.
#include "engine/scene/NiDDSReader.h"
#include "fuzz/ImageReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageReader<NiDDSReader>(data, size);
}
