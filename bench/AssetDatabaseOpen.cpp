// Opening the asset database: OpenDatabase of a generated 64 MiB "tessmor.db" (10,000 sources,
// 200,000 records, 50,000 texture pairs) against reading the same stored archive entry with
// FileSystem::OpenInputFile, in the same run. The goal is within 1.5x: attaching is one checked
// pass over the tables and copies no record.
// The entry is stored unpacked, so the database maps it from the archive (FileSystem::
// OpenFileView) where the peer copies it into a buffer of its own: the open costs the mapping
// and the attach, and comes out below the read. A packed entry, or one opened while an
// allocation hook is installed, is read as the peer reads it, and then the open is that read
// plus BM_AttachOnly.
#include "assetdb/database/Database.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/AssetDatabaseWriter.h"
#include "tools/datalib/QmpWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr int kSourceCount = 10000;
constexpr int kPairCount = 50000;
constexpr int kTextureCount = 100000;
constexpr int kSkyDomeCount = 50000;
constexpr uint32_t kSkyDomeSize = 1096;
constexpr const char* kEntryName = "assetdb/tessmor.db";

struct GeneratedDatabase
{
    GeneratedDatabase()
    {
        AssetDatabaseWriter writer;
        for (int i = 0; i < kSourceCount; ++i)
            writer.AddSource(static_cast<uint8_t>(1 + i % 6), static_cast<uint16_t>(i % 40),
                             "source_" + std::to_string(i) + ".dds");
        for (int i = 0; i < 200; ++i)
            writer.AddString("pooled string " + std::to_string(i));
        for (int i = 0; i < kPairCount; ++i)
            writer.AddTexturePair(-1, i % kSourceCount, (i / kSourceCount + 1 + i) % kSourceCount);
        for (int i = 0; i < kTextureCount; ++i)
            writer.AddRecord(CorvAssets::kDescTextures,
                             MakeAssetRecord(60, {{0, static_cast<uint32_t>(i % kSourceCount)}}));
        for (int i = 0; i < kSkyDomeCount; ++i)
            writer.AddRecord(CorvAssets::kDescSkyDomes,
                             MakeAssetRecord(kSkyDomeSize, {{0, static_cast<uint32_t>(i % kSourceCount)},
                                                            {4, kSkyDomeSize}}));
        const std::vector<uint8_t> bytes = writer.Build();
        size = bytes.size();
        QmpWriter archive;
        archive.Add(kEntryName, bytes, 0);
        const std::string path = folder / "assetdb.qmp";
        archive.WriteFile(path);
        FileSystem::MountArchive(path.c_str());
    }
    ~GeneratedDatabase() { FileSystem::UnmountAllArchives(); }

    ScopedTempFolder folder;
    size_t size = 0;
};

GeneratedDatabase& Generated()
{
    static GeneratedDatabase generated;
    return generated;
}

void BM_ReadArchiveEntry(benchmark::State& state)
{
    const size_t size = Generated().size;
    for (auto _ : state)
    {
        std::unique_ptr<CorvInputFile> file =
            FileSystem::OpenInputFile(kEntryName, FileSystem::kLookupDefault);
        benchmark::DoNotOptimize(file.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadArchiveEntry)->Unit(benchmark::kMillisecond);

void BM_OpenDatabase(benchmark::State& state)
{
    const size_t size = Generated().size;
    for (auto _ : state)
    {
        CorvAssets::OpenDatabase();
        if (CorvAssets::GetDatabase()->texturePairs.Count() != kPairCount)
        {
            state.SkipWithError("the generated database did not attach");
            break;
        }
        CorvAssets::CloseDatabase();
    }
    CorvAssets::CloseDatabase();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond);

// The attach alone, on a copy of the image made outside the timing: what OpenDatabase adds to
// the read.
void BM_AttachOnly(benchmark::State& state)
{
    Generated();
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(kEntryName, FileSystem::kLookupDefault);
    const auto* memory = dynamic_cast<CorvMemoryInputFile*>(file.get());
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(memory->GetSize(), "bench"));
        std::memcpy(buffer, memory->GetData(), memory->GetSize());
        state.ResumeTiming();
        {
            CorvAssets::Database db;
            db.LoadFromMemory(buffer, memory->GetSize(), false, true);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AttachOnly)->Unit(benchmark::kMillisecond);
} // namespace
