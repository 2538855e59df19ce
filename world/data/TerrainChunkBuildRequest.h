// The job (kind 12) that builds a loaded chunk's terrain mesh and pick mesh and hangs them into
// the terrain layer and the pick scene.
#pragma once

#include "core/threads/JobRequest.h"

#include <cstdint>

class QMWorldManager;

class TerrainChunkBuildRequest final : public JobRequest
{
public:
    TerrainChunkBuildRequest(uint32_t key, QMWorldManager& world, int32_t priority);
    int OnComplete() override;

private:
    uint32_t m_key;
    QMWorldManager& m_world;
};
