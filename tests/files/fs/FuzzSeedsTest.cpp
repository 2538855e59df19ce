// The fuzz seeds are made by the same builders as the tests; they must read cleanly. With
// QM_FUZZ_CORPUS_DIR set, they are also written there (fuzz/corpus/<target>/).
#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "files/fs/CvpArchive.h"
#include "files/fs/FileSystem.h"
#include "files/fs/IniReader.h"
#include "files/fs/TextBuffer.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
using Bytes = std::vector<uint8_t>;

std::vector<std::pair<std::string, Bytes>> ArchiveSeeds()
{
    std::vector<std::pair<std::string, Bytes>> seeds;
    for (const bool big : {false, true})
    {
        QmpWriterOptions options;
        options.bigEndian = big;
        options.version = big ? 4 : 5;
        QmpWriter writer(options);
        writer.Add("a", Bytes{'a', 'b', 'c'}, 0, 1, 2);
        writer.Add("data/one.bin", MakeTestBytes(64, 1, 5), 1, 3, 4);
        writer.Add("t2", MakeTestBytes(40, 2, 4), 2);
        writer.Add("t3", MakeTestBytes(40, 3, 3), 3);
        seeds.emplace_back(big ? "big-endian-v4.qmp" : "little-endian-v5.qmp", writer.Build());
    }
    QmpWriterOptions blocks;
    blocks.recordsPerBlock = 3;
    blocks.freeRecordsPerBlock = 1;
    QmpWriter chain(blocks);
    for (int i = 0; i < 7; ++i)
        chain.Add("n" + std::to_string(i), Bytes{static_cast<uint8_t>(i)}, 0);
    chain.Add("n0", Bytes{9}, 0); // a duplicate name
    seeds.emplace_back("block-chain.qmp", chain.Build());
    return seeds;
}

std::vector<std::pair<std::string, Bytes>> PoolSeeds(ScopedTempFolder& folder)
{
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.emplace_back("zeros.qmd", Bytes(256, 0));
    const std::string path = folder / "seed.qmd";
    {
        std::ofstream(path, std::ios::binary) << std::string(400, '\0');
        CircularPoolMemoryMappedFile pool(path.c_str());
        EXPECT_NE(pool.Open(), nullptr);
        for (int32_t key = 1; key <= 6; ++key)
            EXPECT_TRUE(pool.PutRecord(key, MakeTestBytes(70, key).data(), 70));
    }
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back("wrapped.qmd",
                       Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    return seeds;
}

std::vector<std::pair<std::string, Bytes>> TextSeeds()
{
    const std::string ini =
        "[General]\nname = Ostrevane ; town\n\n  [Zone1]\nVolume = 5\nmin_trigger_time=2.5\n";
    const std::string csv = "id,name,value\n1,\"a,b\",2.5\n2,c,3\n";
    return {{"regions.ini", Bytes(ini.begin(), ini.end())}, {"table.csv", Bytes(csv.begin(), csv.end())}};
}

void WriteSeeds(const char* target, const std::vector<std::pair<std::string, Bytes>>& seeds)
{
    const char* root = std::getenv("QM_FUZZ_CORPUS_DIR");
    if (root == nullptr)
        return;
    const std::filesystem::path folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : seeds)
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(FuzzSeeds, ArchiveSeedsReadCleanly)
{
    ScopedTempFolder folder;
    FileLogCapture log;
    const auto seeds = ArchiveSeeds();
    for (const auto& [name, bytes] : seeds)
    {
        ASSERT_TRUE(folder.WriteFile(name, bytes));
        CvpArchive archive((folder / name).c_str());
        ASSERT_TRUE(archive.IsOpen()) << name;
        for (uint32_t i = 0; i < archive.GetEntryCount(); ++i)
        {
            uint8_t* data = archive.ReadEntryAlloc(static_cast<int32_t>(i), "seed");
            EXPECT_NE(data, nullptr) << name << " " << i;
            FileSystem::FreeBuffer(data);
        }
    }
    EXPECT_EQ(log.ErrorCount(), 0u);
    WriteSeeds("cvp_archive", seeds);
}

TEST(FuzzSeeds, PoolSeedsOpenWithTheirRecords)
{
    ScopedTempFolder folder;
    FileLogCapture log;
    const auto seeds = PoolSeeds(folder);
    ASSERT_TRUE(folder.WriteFile("check.qmd", seeds[1].second));
    CircularPoolMemoryMappedFile pool((folder / "check.qmd").c_str());
    ASSERT_NE(pool.Open(), nullptr);
    EXPECT_NE(pool.GetRecord(6, nullptr), nullptr);
    EXPECT_EQ(pool.GetRecord(1, nullptr), nullptr);
    EXPECT_EQ(log.ErrorCount(), 0u);
    WriteSeeds("pool_file", seeds);
}

TEST(FuzzSeeds, TextSeedsParse)
{
    const auto seeds = TextSeeds();
    const Bytes& ini = seeds[0].second;
    TextBuffer buffer(reinterpret_cast<const char*>(ini.data()), static_cast<int32_t>(ini.size()));
    IniReader reader(&buffer);
    EXPECT_EQ(reader.GetSectionCount(), 2);
    WriteSeeds("ini_reader", seeds);
}
} // namespace
