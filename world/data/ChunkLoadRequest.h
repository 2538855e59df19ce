// The job (kind 11) that fills a chunk buffer from its sector: heights, terrain types and flags,
// the 3 x 3 neighbourhood of every cell, and one client object per static.
#pragma once

#include "core/threads/JobRequest.h"

#include <cstdint>

class WorldChunkManager;
struct WorldChunk;

class ChunkLoadRequest final : public JobRequest
{
public:
    ChunkLoadRequest(uint32_t key, WorldChunkManager& store, int32_t priority);
    int OnComplete() override;

    // The loading itself; the job's run calls it before its completion.
    void Run();

private:
    bool FindDropHeight(WorldChunk& chunk, int32_t& x, int32_t& y, int32_t& z) const;

    uint32_t m_key;
    WorldChunkManager& m_store;
};
