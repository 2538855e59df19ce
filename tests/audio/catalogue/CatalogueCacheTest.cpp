// The catalogue's cache file: written when the tables are read, read back in their place while the
// tables are unchanged, and ignored (the tables read again) when it is stale, cut short or corrupt.
#include "audio/catalogue/AudioSystem.h"
#include "audio/catalogue/CatalogueCells.h"
#include "audio/system/SoundFileTables.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace CorvAudio
{
namespace
{

using qm::test::SoundSystemHarness;

constexpr size_t kCountsOffset = 88; // header (56), then eight settings words
constexpr size_t kNameMapOffset = 120;

// The town's tables in a temporary folder: sounds with variants, an alternate file and a stream,
// settings of every section, a group with a gap before it, a queue, a loop and a poly group.
struct CachedTables
{
    ScopedTempFolder folder;
    // Below the file system's root, as every disk path of the client.
    std::string cachePath = "cache/catalogue.bin";

    CachedTables()
    {
        EXPECT_TRUE(folder.WriteFile("audio/audio_filelist.csv", "bell1.wav\nbell2.wav\nbell2_f.wav\n"));
        EXPECT_TRUE(folder.WriteFile("audio/audio_filelist_vo.csv", "crier.mp3\n"));
        WriteSounds("bell");
        EXPECT_TRUE(
            folder.WriteFile("sfx/town_groups.csv", ",empty,nothing,1\n,square,\"bell,crier\",0.5\n"));
        EXPECT_TRUE(
            folder.WriteFile("sfx/town_queues.csv", ",hollow,,-1\n,peal,\"(bell)bell1.wav,*2.wav\",250\n"));
        EXPECT_TRUE(folder.WriteFile("sfx/town_loops.csv", ",toll,bell,peal,crier,120\n"));
        FileSystem::SetRootPath((folder.Path() + "/").c_str());
    }
    ~CachedTables() { FileSystem::SetRootPath(""); }
    CachedTables(const CachedTables&) = delete;
    CachedTables& operator=(const CachedTables&) = delete;

    // The same size whatever four-letter name the bells get, so the stamps stay equal.
    void WriteSounds(const char* bellName)
    {
        EXPECT_TRUE(folder.WriteFile(
            "sfx/town_sounds.csv",
            std::string(
                "!,POLYGROUPS\n#,x,street,x,6,2,0,150\n!,ROLLOFF FACTOR\n#,0.7\n!,MASTER VOLUME\n#,0.9\n"
                "!,MP3 LIMIT\n#,3\n!,MONSTER SCALING\n#,x,x,x,0.5,20,0.1,50\n!,THEME MUSIC\n"
                "#,1,s_theme_music,crier.mp3,1,0.6,C,400,1,1,1,,,1\n!,DEFAULT PARAMETER\n"
                "#,0,s_default,,1,0.8,C,0,1,20,1,,,2\n") +
                ",0," + bellName + ",bell#.wav,0.9-1.1,*,L0.5,*,2,30,*,street:2,Chime,*\n" +
                ",1,crier,crier.mp3,*,*,*,*,*,*,0.25,,,3\n"));
    }
    std::vector<uint8_t> CacheFile() const
    {
        std::ifstream in(folder.Path() + "/" + cachePath, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteCacheFile(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(folder.Path() + "/" + cachePath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

int32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

void SetWord(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

// Where the parts after the name map begin, found by walking the file as the reader does.
struct CacheLayout
{
    size_t sounds = 0;
    size_t groups = 0;
    size_t queues = 0;
    size_t loops = 0;
    size_t polyGroups = 0;
    size_t names = 0;

    explicit CacheLayout(const std::vector<uint8_t>& bytes)
    {
        sounds = kNameMapOffset + 12 * static_cast<size_t>(WordAt(bytes, kCountsOffset));
        groups = sounds + 76 * static_cast<size_t>(WordAt(bytes, kCountsOffset + 4));
        queues = groups;
        for (int32_t i = 0; i < WordAt(bytes, kCountsOffset + 8); ++i)
        {
            queues += 9 + 4 * static_cast<size_t>(WordAt(bytes, queues));
        }
        loops = queues + 76 * static_cast<size_t>(WordAt(bytes, kCountsOffset + 12));
        polyGroups = loops + 28 * static_cast<size_t>(WordAt(bytes, kCountsOffset + 16));
        names = polyGroups + 17 * static_cast<size_t>(WordAt(bytes, kCountsOffset + 20));
    }
};

TEST(CatalogueCacheTest, AWrittenCacheReadsBackAsTheSameTables)
{
    CachedTables tables;
    std::vector<uint8_t> written;
    {
        SoundSystemHarness sound;
        AudioSystem catalogue;
        ASSERT_TRUE(catalogue.Init("sfx", "town_", tables.cachePath.c_str()));
        written = tables.CacheFile();
        ASSERT_GT(written.size(), kNameMapOffset);
        EXPECT_EQ(WordAt(written, 0), 2) << "version";
        EXPECT_EQ(WordAt(written, 4), 1) << "complete";
        EXPECT_EQ(WordAt(written, 8), 32) << "the file list's size";
        EXPECT_EQ(WordAt(written, 12), 1);
        EXPECT_EQ(WordAt(written, 8 + 5 * 8 + 4), 1) << "the loops exist";
        std::vector<uint8_t> own = catalogue.CacheBytes(CatalogueStamps{});
        ASSERT_EQ(own.size(), written.size());
        std::memcpy(own.data(), written.data(), 56); // the stamps of the files read
        EXPECT_EQ(own, written) << "the file is the catalogue's cache";
        // Four sounds, three groups, "peal", "toll", "street" and four files ("hollow" gave its id
        // back; "s_null" is named by every Init).
        EXPECT_EQ(WordAt(written, kCountsOffset), 14) << "name-map entries";
        EXPECT_EQ(WordAt(written, kCountsOffset + 12), 2) << "queues up to the last in use, the gap included";
    }

    // The bells are renamed in a file of the same size: a catalogue read from the cache still
    // knows them by their old name.
    tables.WriteSounds("bong");
    SoundSystemHarness sound;
    AudioSystem catalogue;
    ASSERT_TRUE(catalogue.Init("sfx", "town_", tables.cachePath.c_str()));
    EXPECT_EQ(catalogue.LookupName("bong"), 0) << "read from the cache";
    ASSERT_EQ(CatalogueHandleKind(catalogue.LookupName("bell")), kCatalogueGroup);
    EXPECT_EQ(catalogue.CacheBytes(CatalogueStamps{}).size(), written.size());
    std::vector<uint8_t> again = catalogue.CacheBytes(CatalogueStamps{});
    std::memcpy(again.data(), written.data(), 56); // the same stamps
    EXPECT_EQ(again, written) << "byte for byte";

    // The settings and files went to the sound system again.
    EXPECT_FLOAT_EQ(sound->GetRolloffFactor(), 0.7f);
    EXPECT_FLOAT_EQ(sound->GetMasterScale(), 0.9f);
    EXPECT_EQ(sound->GetMp3Limit(), 3);
    EXPECT_FLOAT_EQ(catalogue.GetMonsterScaling().pitchLimit, 0.2f);
    const CatalogueSoundRecord* bell2 =
        catalogue.GetSound(CatalogueHandleId(catalogue.LookupName("(bell)bell2.wav")));
    ASSERT_NE(bell2, nullptr);
    EXPECT_STREQ(sound->GetFileRecord(bell2->fileId)->fileName, "sfx/bell2.wav");
    ASSERT_EQ(bell2->hasAlternate, 1);
    EXPECT_STREQ(sound->GetFileRecord(bell2->alternateFileId)->fileName, "sfx/bell2_f.wav");
    const CatalogueSoundRecord* crier = catalogue.GetSound(CatalogueHandleId(catalogue.LookupName("crier")));
    ASSERT_NE(crier, nullptr);
    EXPECT_STREQ(sound->StreamName(crier->fileId), "sfx/crier.mp3");
    EXPECT_EQ(CatalogueHandleId(catalogue.LookupName("s_theme_music")), catalogue.GetThemeSoundId());
    EXPECT_EQ(catalogue.LookupId("s_null"), 1);
    const CatalogueGroupRecord* square =
        catalogue.GetGroup(CatalogueHandleId(catalogue.LookupName("square")));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->shufflePosition, 2) << "the first play shuffles";
    EXPECT_EQ(catalogue.RegisterName("newcomer", kCatalogueQueue), 1) << "the gap's id is free";
    const CatalogueQueueRecord* peal = catalogue.GetQueue(CatalogueHandleId(catalogue.LookupName("peal")));
    ASSERT_NE(peal, nullptr);
    EXPECT_EQ(peal->members[1], catalogue.LookupName("(bell)bell2.wav"));
    EXPECT_EQ(catalogue.RegisterName("square", kCatalogueGroup), 0) << "cached names are taken";
}

TEST(CatalogueCacheTest, AStaleIncompleteOrCorruptCacheIsRebuiltFromTheTables)
{
    const struct
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&, CachedTables&)> spoil;
    } cases[] = {
        {"a source grew", [](std::vector<uint8_t>&, CachedTables& t)
         { EXPECT_TRUE(t.folder.WriteFile("sfx/town_loops.csv", ",toll,bell,peal,crier,1200\n")); }},
        {"cut before the final header", [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, 4, 0); }},
        {"another version", [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, 0, 3); }},
        {"cut short", [](std::vector<uint8_t>& b, CachedTables&) { b.resize(b.size() / 2); }},
        {"too many names",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kCountsOffset, 1 << 30); }},
        {"too many sounds",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kCountsOffset + 4, 25001); }},
        {"too many groups",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kCountsOffset + 8, 5001); }},
        {"too many queues",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kCountsOffset + 12, -1); }},
        {"too many loops",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kCountsOffset + 16, 501); }},
        {"too many poly groups",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kCountsOffset + 20, 51); }},
        {"too many samples",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kCountsOffset + 24, 25001); }},
        {"too many streams",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kCountsOffset + 28, 101); }},
        {"an event name", [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kNameMapOffset + 4, 7); }},
        {"an id of 0", [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kNameMapOffset + 8, 0); }},
        {"an id past its kind",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, kNameMapOffset + 8, 25001); }},
        {"an id twice",
         [](std::vector<uint8_t>& b, CachedTables&)
         {
             SetWord(b, kNameMapOffset + 12 + 4, WordAt(b, kNameMapOffset + 4));
             SetWord(b, kNameMapOffset + 12 + 8, WordAt(b, kNameMapOffset + 8));
         }},
        {"a stream past its table",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, CacheLayout(b).sounds + 76 + 4, 101); }},
        {"a sample past its table", [](std::vector<uint8_t>& b, CachedTables&)
         { SetWord(b, CacheLayout(b).sounds + 2 * 76 + 4, 25001); }},
        {"a group member of no kind",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, CacheLayout(b).groups + 9, 0x00030001); }},
        {"a group of more members than bytes",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, CacheLayout(b).groups, 1 << 28); }},
        {"seventeen queue members",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, CacheLayout(b).queues + 64, 17); }},
        {"a loop part past its table", [](std::vector<uint8_t>& b, CachedTables&)
         { SetWord(b, CacheLayout(b).loops + 4, (1 << (16 + 3)) | 501); }},
        {"a poly group of 65 voices",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, CacheLayout(b).polyGroups, 65); }},
        {"a name of 256 characters",
         [](std::vector<uint8_t>& b, CachedTables&) { SetWord(b, CacheLayout(b).names, 256); }},
        {"a name longer than the file",
         [](std::vector<uint8_t>& b, CachedTables&)
         {
             SetWord(b, CacheLayout(b).names, 200);
             b.resize(CacheLayout(b).names + 10);
         }},
    };
    for (const auto& kase : cases)
    {
        CachedTables tables;
        {
            SoundSystemHarness sound;
            AudioSystem catalogue;
            ASSERT_TRUE(catalogue.Init("sfx", "town_", tables.cachePath.c_str())) << kase.what;
        }
        std::vector<uint8_t> bytes = tables.CacheFile();
        kase.spoil(bytes, tables);
        tables.WriteCacheFile(bytes);
        tables.WriteSounds("bong");

        SoundSystemHarness sound;
        AudioSystem catalogue;
        ASSERT_TRUE(catalogue.Init("sfx", "town_", tables.cachePath.c_str())) << kase.what;
        EXPECT_NE(catalogue.LookupName("bong"), 0) << kase.what << ": the tables are read";
        EXPECT_EQ(catalogue.LookupName("bell"), 0) << kase.what;
        EXPECT_EQ(catalogue.LookupId("s_null"), 1) << kase.what;
        const std::vector<uint8_t> rewritten = tables.CacheFile();
        ASSERT_GT(rewritten.size(), 8u) << kase.what;
        EXPECT_EQ(WordAt(rewritten, 4), 1) << kase.what << ": a complete cache is written again";
        EXPECT_NE(rewritten, bytes) << kase.what;
    }
}

TEST(CatalogueCacheTest, WithoutACachePathNothingIsWrittenAndAnUnwritablePathStillLoads)
{
    CachedTables tables;
    SoundSystemHarness sound;
    {
        AudioSystem catalogue;
        ASSERT_TRUE(catalogue.Init("sfx", "town_", ""));
        EXPECT_TRUE(tables.CacheFile().empty());
    }
    ASSERT_TRUE(tables.folder.WriteFile("blocked", "a file where a folder would be"));
    AudioSystem catalogue;
    ASSERT_TRUE(catalogue.Init("sfx", "town_", "blocked/catalogue.bin"));
    EXPECT_NE(catalogue.LookupName("bell"), 0);
    EXPECT_FALSE(catalogue.InitFromCache(nullptr, 0, CatalogueStamps{})) << "already initialised";
}

} // namespace
} // namespace CorvAudio
