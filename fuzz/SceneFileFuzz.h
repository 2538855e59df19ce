// Shared frame of the scene-file fuzz targets: the engine started once, the bytes loaded from
// memory, each top-level object handed to the target's own checks, and the graph saved back.
#pragma once

#include "engine/animation/NiAnimationLibrary.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/particles/NiParticleLibrary.h"
#include "engine/scene/NiSceneLibrary.h"

#include <cstddef>
#include <cstdint>

// The engine with every library whose objects a scene file may hold, started once.
inline void StartSceneFileFuzz()
{
    static const bool started = []
    {
        NiSceneLibrary::StaticSetup();
        NiAnimationLibrary::StaticSetup();
        NiCollisionLibrary::StaticSetup();
        NiParticleLibrary::StaticSetup();
        NiInit(nullptr);
        return true;
    }();
    (void)started;
}

// Each top-level object of a loaded stream to the target's checks, and the graph saved back.
template <class Exercise> void ExerciseSceneFile(NiStream& stream, Exercise&& exercise)
{
    NiStream writer;
    for (uint32_t i = 0; i < stream.GetObjectCount(); ++i)
    {
        exercise(stream.GetObjectAt(i));
        writer.InsertObject(stream.GetObjectAt(i));
    }
    char* buffer = nullptr;
    uint32_t written = 0;
    writer.Save(buffer, written);
    NiFree(buffer);
}

template <class Exercise> int FuzzSceneFile(const uint8_t* data, size_t size, Exercise&& exercise)
{
    StartSceneFileFuzz();
    if (size > 0x7FFFFFFF)
    {
        return 0;
    }
    NiStream stream;
    if (!stream.Load(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size)))
    {
        return 0;
    }
    ExerciseSceneFile(stream, exercise);
    return 0;
}
