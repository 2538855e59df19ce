// The drawn terrain of one chunk: a plain triangle shape with its own type record and a count
// of the shapes alive, so that a leak of terrain (chunks built and never released) shows.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiTriShape.h"

#include <cstdint>

class TerrainTriShape final : public NiTriShape
{
    NiDeclareRTTI;

public:
    explicit TerrainTriShape(NiTriShapeData* data);
    ~TerrainTriShape() override;
    TerrainTriShape(const TerrainTriShape&) = delete;
    TerrainTriShape& operator=(const TerrainTriShape&) = delete;

    // Shapes constructed and not yet destroyed, over all threads.
    static int32_t GetLiveCount();
};

NiSmartPointer(TerrainTriShape);
