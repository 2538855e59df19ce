// The job (kind 12) that builds the graphics of a loaded chunk's statics, grouped by type so
// that each object definition is fetched once per chunk.
#pragma once

#include "core/threads/JobRequest.h"
#include "world/objects/IQMObject.h"

#include <cstdint>
#include <map>
#include <vector>

class QMWorldManager;

class StaticChunkBuildRequest final : public JobRequest
{
public:
    // Revalidates the chunk's draw list when the chunk is still loaded, else discards it.
    class StaticChunkBuildDeleter final : public CompletionCallback
    {
    public:
        StaticChunkBuildDeleter(uint32_t key, QMWorldManager& world) : m_key(key), m_world(world) {}
        void OnRequestComplete(JobRequest* request) override;

    private:
        uint32_t m_key;
        QMWorldManager& m_world;
    };

    StaticChunkBuildRequest(uint32_t key, QMWorldManager& world, int32_t priority);
    int OnComplete() override;

private:
    uint32_t m_key;
    QMWorldManager& m_world;
    std::map<uint16_t, std::vector<QMObjectPtr>> m_groups;
};
