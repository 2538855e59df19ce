// Fuzzes the sound catalogue's loading of its tables: the input holds the two file lists, the
// sounds, groups, queues and loops tables and an event file, cut at each 0x1E byte. Every loaded
// member and part must be resolved, and the catalogue's cache must read back as the same bytes.
#include "audio/catalogue/AudioSystem.h"
#include "audio/catalogue/CatalogueCells.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool Resolved(int32_t handle)
{
    return (static_cast<uint32_t>(handle) & 0xFFFF0000u) != CorvAudio::kForwardReferenceHigh;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts(7);
    size_t part = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0x1E && part + 1 < parts.size())
            ++part;
        else
            parts[part].push_back(static_cast<char>(data[i]));
    }
    CorvAudio::CatalogueSources sources;
    sources.fileList = parts[0];
    sources.voiceFileList = parts[1];
    sources.sounds = parts[2];
    sources.groups = parts[3];
    sources.queues = parts[4];
    sources.loops = parts[5];

    std::vector<uint8_t> cache;
    {
        CorvAudio::AudioSystem catalogue;
        Check(catalogue.InitFromSources(sources, "sfx/"));
        for (int32_t id = 1; id <= CorvAudio::AudioSystem::kMaxGroups; ++id)
        {
            if (const CorvAudio::CatalogueGroupRecord* group = catalogue.GetGroup(id))
            {
                for (const int32_t member : group->members)
                    Check(member != 0 && Resolved(member));
            }
        }
        for (int32_t id = 1; id <= CorvAudio::AudioSystem::kMaxQueues; ++id)
        {
            if (const CorvAudio::CatalogueQueueRecord* queue = catalogue.GetQueue(id))
            {
                Check(queue->memberCount >= 0 && queue->memberCount <= CorvAudio::kMaxQueueMembers);
                for (int32_t m = 0; m < queue->memberCount; ++m)
                    Check(queue->members[m] != 0 && Resolved(queue->members[m]));
            }
        }
        for (int32_t id = 1; id <= CorvAudio::AudioSystem::kMaxLoops; ++id)
        {
            if (const CorvAudio::CatalogueLoopRecord* loop = catalogue.GetLoop(id))
                Check(Resolved(loop->start) && Resolved(loop->loop) && Resolved(loop->end));
        }
        cache = catalogue.CacheBytes(CorvAudio::CatalogueStamps{});
        catalogue.LoadEvents(parts[6]);
    }
    CorvAudio::AudioSystem restored;
    Check(restored.InitFromCache(cache.data(), cache.size(), CorvAudio::CatalogueStamps{}));
    Check(restored.CacheBytes(CorvAudio::CatalogueStamps{}) == cache);
    return 0;
}
