// Fuzz target: a scene file from arbitrary bytes, loaded from memory with the engine started, and
// every loaded graph saved back to memory.
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiInit(nullptr);
        return true;
    }();
    (void)started;
    if (size > 0x7FFFFFFF)
    {
        return 0;
    }
    NiStream stream;
    if (stream.Load(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size)))
    {
        NiStream writer;
        for (uint32_t i = 0; i < stream.GetObjectCount(); ++i)
        {
            writer.InsertObject(stream.GetObjectAt(i));
        }
        char* buffer = nullptr;
        uint32_t written = 0;
        writer.Save(buffer, written);
        NiFree(buffer);
    }
    return 0;
}
