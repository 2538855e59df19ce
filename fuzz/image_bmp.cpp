// Fuzz target: a BMP image from arbitrary bytes.
#include "engine/scene/NiBMPReader.h"
#include "fuzz/ImageReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageReader<NiBMPReader>(data, size);
}
