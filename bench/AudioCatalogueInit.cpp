// The sound catalogue's Init over a generated catalogue of 2000 sound rows (with 400 groups, 200
// queues and 100 loops over them) in loose files: from its cache file against from its CSV tables,
// in the same run, both registering every file with a started sound system on the null output.
// Goal: the cache at most a quarter of the CSV time.
//
// Measured on 17 December 2026 on the shared 8-core machine: see the figures in the report.
#include "audio/catalogue/AudioSystem.h"
#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/SoundSystem.h"
#include "core/threads/Timer.h"
#include "files/fs/FileSystem.h"
#include "platform/sound/NullOutput.h"
#include "tests/support/ScopedTempFolder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

constexpr int kRows = 2000;
constexpr const char* kCachePath = "cache/catalogue.bin";

std::string Numbered(const char* stem, int i)
{
    return stem + std::to_string(i);
}

struct CatalogueTables
{
    CatalogueTables()
    {
        std::string files;
        std::string sounds = "!,POLYGROUPS\n#,x,street,x,8,2,0,150\n!,DEFAULT PARAMETER\n"
                             "#,0,s_default,,1,0.8,C,0,1,20,1,,,2\n";
        for (int i = 0; i < kRows; ++i)
        {
            files += Numbered("sfx_", i) + ".wav\n";
            sounds += ",0," + Numbered("sound_", i) + "," + Numbered("sfx_", i) +
                      ".wav,0.9-1.1,0.7-0.9,L0.5-R0.5,*,2,30,0.8,street:2,,*\n";
        }
        std::string groups;
        for (int g = 0; g < kRows / 5; ++g)
        {
            groups += "," + Numbered("group_", g) + ",\"";
            for (int m = 0; m < 5; ++m)
            {
                groups += (m == 0 ? "" : ",") + Numbered("sound_", g * 5 + m);
            }
            groups += "\",1\n";
        }
        std::string queues;
        for (int q = 0; q < kRows / 10; ++q)
        {
            queues += "," + Numbered("queue_", q) + ",\"" + Numbered("group_", q) + "," +
                      Numbered("group_", q + 1) + "\",-1\n";
        }
        std::string loops;
        for (int l = 0; l < kRows / 20; ++l)
        {
            loops += "," + Numbered("loop_", l) + "," + Numbered("sound_", l) + "," + Numbered("group_", l) +
                     "," + Numbered("sound_", l + 1) + ",200\n";
        }
        folder.WriteFile("audio/audio_filelist.csv", files);
        folder.WriteFile("audio/audio_filelist_vo.csv", "");
        folder.WriteFile("sfx/town_sounds.csv", sounds);
        folder.WriteFile("sfx/town_groups.csv", groups);
        folder.WriteFile("sfx/town_queues.csv", queues);
        folder.WriteFile("sfx/town_loops.csv", loops);
        FileSystem::SetRootPath((folder.Path() + "/").c_str());

        InitTimer();
        plat::sound::UseNullOutput();
        system = std::make_unique<CorvAudio::SoundSystem>();
        system->Initialize();
        filters = std::make_unique<FilterManager>();
        regions = std::make_unique<SoundRegionManager>();
        CorvAudio::AudioSystem writer;
        writer.Init("sfx", "town_", kCachePath);
    }

    ScopedTempFolder folder;
    std::unique_ptr<CorvAudio::SoundSystem> system;
    std::unique_ptr<FilterManager> filters;
    std::unique_ptr<SoundRegionManager> regions;
};

CatalogueTables& Tables()
{
    static CatalogueTables tables;
    return tables;
}

void RunInit(benchmark::State& state, const char* cachePath)
{
    Tables();
    int32_t sounds = 0;
    for (auto _ : state)
    {
        CorvAudio::AudioSystem catalogue;
        if (!catalogue.Init("sfx", "town_", cachePath))
        {
            state.SkipWithError("Init failed");
            return;
        }
        sounds = CorvAudio::AudioSystem::kMaxSounds;
        while (sounds > 0 && catalogue.GetSound(sounds) == nullptr)
        {
            --sounds;
        }
    }
    state.counters["sounds"] = static_cast<double>(sounds);
}

void BM_CatalogueInitFromCache(benchmark::State& state)
{
    RunInit(state, kCachePath);
}
BENCHMARK(BM_CatalogueInitFromCache)->Unit(benchmark::kMillisecond);

void BM_CatalogueInitFromTables(benchmark::State& state)
{
    RunInit(state, "");
}
BENCHMARK(BM_CatalogueInitFromTables)->Unit(benchmark::kMillisecond);

} // namespace
