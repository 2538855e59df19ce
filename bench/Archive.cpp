// Package archive speed: mounting 100,000 entries, lookups by name against a plain
// std::unordered_map of the same names, and reading a 64 MiB zlib entry against zlib itself.
#include "core/text/Lookup3.h"
#include "files/fs/CvpArchive.h"
#include "files/fs/FileLog.h"
#include "files/fs/FileSystem.h"
#include "tools/datalib/QmpWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kEntryCount = 100000;
constexpr size_t kBigSize = size_t{64} << 20;

std::string EntryName(int i)
{
    return "data/sectors/facet" + std::to_string(i % 6) + "/sector_" + std::to_string(i) + ".bin";
}

struct ManyEntries
{
    ManyEntries()
    {
        SetFileLogSink([](FileLogLevel, const char*) {});
        path = "/tmp/bench_archive_many_" + std::to_string(getpid()) + ".qmp";
        QmpWriter writer;
        for (int i = 0; i < kEntryCount; ++i)
        {
            names.push_back(EntryName(i));
            writer.Add(names.back(), {static_cast<uint8_t>(i)}, 0);
        }
        writer.WriteFile(path);
        archive = std::make_unique<CvpArchive>(path.c_str());
        std::mt19937 random(7);
        for (int i = 0; i < 4096; ++i)
            probes.push_back(names[random() % names.size()]);
        for (int i = 0; i < kEntryCount; ++i)
            map.emplace(names[i], i);
    }
    ~ManyEntries() { std::remove(path.c_str()); }

    std::string path;
    std::vector<std::string> names;
    std::vector<std::string> probes;
    std::unique_ptr<CvpArchive> archive;
    std::unordered_map<std::string, int> map;
};

ManyEntries& Many()
{
    static ManyEntries many;
    return many;
}

struct BigEntry
{
    BigEntry()
    {
        path = "/tmp/bench_archive_big_" + std::to_string(getpid()) + ".qmp";
        std::vector<uint8_t> bytes = MakeTestBytes(kBigSize, 11, 16);
        compressed = QmpWriter::Pack(bytes, 1);
        QmpWriter writer;
        writer.Add("big.bin", std::move(bytes), 1);
        writer.WriteFile(path);
        archive = std::make_unique<CvpArchive>(path.c_str());
        out.resize(kBigSize);
    }
    ~BigEntry() { std::remove(path.c_str()); }

    std::string path;
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> out;
    std::unique_ptr<CvpArchive> archive;
};

BigEntry& Big()
{
    static BigEntry big;
    return big;
}

void BM_MountArchive100k(benchmark::State& state)
{
    const std::string& path = Many().path;
    for (auto _ : state)
    {
        CvpArchive archive(path.c_str());
        benchmark::DoNotOptimize(archive.GetEntryCount());
    }
}
BENCHMARK(BM_MountArchive100k)->Unit(benchmark::kMillisecond);

void BM_BuildUnorderedMap100k(benchmark::State& state)
{
    const auto& names = Many().names;
    for (auto _ : state)
    {
        std::unordered_map<std::string, int> map;
        map.reserve(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            map.emplace(names[i], static_cast<int>(i));
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_BuildUnorderedMap100k)->Unit(benchmark::kMillisecond);

void BM_LookupByName_Archive(benchmark::State& state)
{
    ManyEntries& many = Many();
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& name = many.probes[i++ & 4095];
        benchmark::DoNotOptimize(many.archive->FindEntry(FileSystem::MakeNameHash(name.c_str())));
    }
}
BENCHMARK(BM_LookupByName_Archive);

void BM_LookupByName_ArchiveNormalisedName(benchmark::State& state)
{
    ManyEntries& many = Many();
    size_t i = 0;
    for (auto _ : state)
    {
        const std::string& name = many.probes[i++ & 4095];
        benchmark::DoNotOptimize(many.archive->FindEntry(HashLittle64(name.data(), name.size())));
    }
}
BENCHMARK(BM_LookupByName_ArchiveNormalisedName);

void BM_LookupByName_UnorderedMap(benchmark::State& state)
{
    ManyEntries& many = Many();
    size_t i = 0;
    for (auto _ : state)
    {
        const auto it = many.map.find(many.probes[i++ & 4095]);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_LookupByName_UnorderedMap);

void BM_ReadZlibEntry64MiB(benchmark::State& state)
{
    BigEntry& big = Big();
    for (auto _ : state)
    {
        const bool ok = big.archive->ReadEntry(0, big.out.data(), big.out.size());
        if (!ok)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(big.out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBigSize));
}
BENCHMARK(BM_ReadZlibEntry64MiB)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress64MiB(benchmark::State& state)
{
    BigEntry& big = Big();
    for (auto _ : state)
    {
        uLongf length = big.out.size();
        uncompress(big.out.data(), &length, big.compressed.data(), big.compressed.size());
        benchmark::DoNotOptimize(big.out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBigSize));
}
BENCHMARK(BM_ZlibUncompress64MiB)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
void BM_ReadStoredBytesOf64MiBEntry(benchmark::State& state)
{
    BigEntry& big = Big();
    std::vector<uint8_t> stored(big.compressed.size());
    for (auto _ : state)
    {
        big.archive->ReadStored(0, stored.data(), stored.size());
        benchmark::DoNotOptimize(stored.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stored.size()));
}
BENCHMARK(BM_ReadStoredBytesOf64MiBEntry)->Unit(benchmark::kMillisecond);
} // namespace
