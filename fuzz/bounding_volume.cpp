// Fuzz target: a bounding volume as a scene file's collision block holds it (type code and
// fields, unions nested), read from memory; a volume read is written back, read again and
// compared, cloned, copied and carried through a transform.
#include "engine/collision/NiBoundingVolume.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/math/NiTransform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiCollisionLibrary::StaticSetup();
        NiInit(nullptr);
        return true;
    }();
    (void)started;
    if (size > 0x100000)
    {
        return 0;
    }
    NiMemStream input(data, static_cast<uint32_t>(size));
    NiStream reader;
    reader.SetInputStream(&input);
    std::unique_ptr<NiBoundingVolume> volume(NiBoundingVolume::CreateFromStream(reader));
    reader.SetInputStream(nullptr);
    if (volume == nullptr)
    {
        return 0;
    }
    NiMemStream output;
    NiStream writer;
    writer.SetOutputStream(&output);
    volume->SaveBinary(writer);
    writer.SetOutputStream(nullptr);

    void* written = output.GetBuffer();
    std::unique_ptr<NiBoundingVolume> copy;
    {
        NiMemStream again(written, output.GetSize());
        NiStream rereader;
        rereader.SetInputStream(&again);
        copy.reset(NiBoundingVolume::CreateFromStream(rereader));
        rereader.SetInputStream(nullptr);
    }
    NiFree(written);
    if (copy == nullptr)
    {
        std::abort();
    }
    std::unique_ptr<NiBoundingVolume> clone(volume->Clone());
    std::unique_ptr<NiBoundingVolume> created(volume->Create());
    created->Copy(*volume);
    NiTransform world;
    world.m_fScale = 2.0f;
    clone->UpdateWorldData(*volume, world);
    (void)copy->IsEqual(*volume);
    (void)created->IsNotEqual(*volume);
    return 0;
}
