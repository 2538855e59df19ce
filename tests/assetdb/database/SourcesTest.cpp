// Sources: names looked up and added, kinds, derived-file stems, the scan of a source tree
// (zones from folder names, markers, duplicates, hidden entries, a symlink loop), refreshes
// from disk and the report columns.
#include "assetdb/database/Database.h"

#include "core/text/SafeString.h"
#include "files/fs/CorvOutputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/assetdb/database/DatabaseBytes.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/AssetDatabaseWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

using namespace CorvAssets;

namespace
{
class TextOutputFile final : public CorvOutputFile
{
public:
    int Close() override { return 0; }
    bool IsOpen() const override { return true; }
    bool Seek(uint32_t, uint32_t, int) override { return false; }
    uint32_t Tell() const override { return static_cast<uint32_t>(text.size()); }
    int64_t Tell64() const override { return static_cast<int64_t>(text.size()); }
    size_t Write(const void* buffer, size_t elementSize, size_t elementCount) override
    {
        text.append(static_cast<const char*>(buffer), elementSize * elementCount);
        return elementCount;
    }
    int Flush() override { return 0; }
    void Printf(const char* format, ...) override
    {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        text.append(buffer, static_cast<size_t>(n));
    }
    void WPrintf(const char16_t*, ...) override {}

    std::string text;
};

TEST(SourceNameTest, NamesAreNormalisedIntoOneKey)
{
    struct Case
    {
        const char* name;
        const char* extension;
        const char* stored; // null: refused
    };
    const Case cases[] = {
        {"Models\\Rock.NIF", "nif", "rock.nif"},
        {"rock.nif", "nif", "rock.nif"},
        {"art/deep\\Rock", "nif", "rock.nif"},
        {" rock.old.png", "png", "rock.old.png"},
        {"rock .png", "png", "rock.png"},
        {".png", "png", nullptr},
        {"folder\\", "png", nullptr},
        {"", "png", nullptr},
        {"rock", "", nullptr},
        {"Mixed.Case", "DDS", "mixed.DDS"},
    };
    Database db;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int index = db.GetSourceIndex(c.name, true, kKindFixtures, 0, c.extension);
        if (c.stored == nullptr)
        {
            EXPECT_EQ(index, -1);
            continue;
        }
        ASSERT_GE(index, 0);
        EXPECT_STREQ(db.GetSourceName(index), c.stored);
    }
    EXPECT_EQ(db.sources.size(), 4u) << "rock.nif, rock.old.png, rock.png, mixed.DDS";
    EXPECT_EQ(db.GetSourceIndex("ROCK.nif", false, kKindFixtures, 0, "nif"), 0);
    EXPECT_EQ(db.GetSourceIndex("rock.nif", false, kKindItems, 0, "nif"), -1)
        << "another kind is another key";
    EXPECT_EQ(db.GetSourceIndex("rock.nif", false, kKindFixtures, 3, "nif"), -1) << "another zone too";
    EXPECT_EQ(db.sources[0].folder, -1);
    EXPECT_EQ(db.sources[0].record, -1);
}

TEST(SourceNameTest, NamesTooLongForAKeyAreRefused)
{
    Database db;
    const std::string stem(250, 'a');
    EXPECT_GE(db.GetSourceIndex((stem + ".x").c_str(), true, kKindFixtures, 0, "dds"), 0); // 250 + 1 + 3 + 1
    const std::string longer(252, 'b');
    EXPECT_EQ(db.GetSourceIndex(longer.c_str(), true, kKindFixtures, 0, "dds"), -1); // 252 + 1 + 3 + 1 > 256
    EXPECT_EQ(db.GetSourceIndex(std::string(256, 'c').c_str(), true, kKindFixtures, 0, "d"), -1);
}

TEST(SourceNameTest, NamesAndPathsOfEntriesWithoutKeyOrFolder)
{
    Database db;
    db.sources.push_back(SourceEntry{});
    EXPECT_STREQ(db.GetSourceName(-1), "INVALID_SOURCE_INDEX");
    EXPECT_STREQ(db.GetSourceName(1), "INVALID_SOURCE_INDEX");
    EXPECT_STREQ(db.GetSourceName(0), "NULL_SOURCE_NAME");
    EXPECT_EQ(db.GetSourceNameLocked(0), nullptr);
    EXPECT_EQ(db.GetSourceNameLocked(5), nullptr);
    std::string path = "stale";
    EXPECT_FALSE(db.GetSourcePath(0, path));
    EXPECT_TRUE(path.empty());
    const int index = db.GetSourceIndex("x.dds", true, kKindFixtures, 0, "dds");
    EXPECT_STREQ(db.GetSourceNameLocked(index), "x.dds");
    EXPECT_FALSE(db.GetSourcePath(index, path)) << "no folder is known yet";
}

TEST(SourceKindTest, KindsHaveNamesCodesAndAliases)
{
    EXPECT_EQ(KindFromName("Equipment"), kKindItems);
    EXPECT_EQ(KindFromName("fixtures"), kKindFixtures);
    EXPECT_EQ(KindFromName("PATCHES"), kKindZones);
    EXPECT_EQ(KindFromName("skies"), kKindSkies);
    EXPECT_EQ(KindFromName("none"), 0);
    EXPECT_EQ(KindFromName("unknown"), 0);
    EXPECT_EQ(KindFromName(nullptr), 0);
    EXPECT_EQ(KindSingularName(0), nullptr);
    EXPECT_STREQ(KindSingularName(kKindLightmaps), "lightmap");
    EXPECT_STREQ(KindCode(kKindZones), "zn");
    EXPECT_STREQ(KindCode(0), "--");
}

TEST(SourceStemTest, StemsDropOnlyTheLastShortExtension)
{
    Database db;
    struct Case
    {
        const char* name;
        uint8_t kind;
        uint16_t zone;
        const char* extension;
        const char* stem;
    };
    const Case cases[] = {
        {"rock", kKindFixtures, 0, "nif", "fi.0.0.rock"},
        {"sky", kKindSkies, 0, "day", "sk.0.0.sky"},
        {"archive.tar.old", kKindZones, 4, "gz", "zn.0.4.archive.tar"},
        {"town", kKindZones, 4, "layout", "zn.0.4.town.layout"},
        {"glow", kKindFigures, 0, "x", "fg.0.0.glow"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        char text[Database::kSourceStemSize];
        EXPECT_TRUE(db.FormatSourceStem(db.GetSourceIndex(c.name, true, c.kind, c.zone, c.extension), text));
        EXPECT_STREQ(text, c.stem);
    }
    char text[Database::kSourceStemSize];
    EXPECT_FALSE(db.FormatSourceStem(-1, text));
    EXPECT_STREQ(text, "@");
    db.sources.push_back(SourceEntry{});
    EXPECT_FALSE(db.FormatSourceStem(static_cast<int>(db.sources.size() - 1), text));
    EXPECT_STREQ(text, "~");
}

void Touch(const ScopedTempFolder& root, const std::string& relative, const std::string& content = "x")
{
    ASSERT_TRUE(root.WriteFile(relative, content));
}

TEST(SourceScanTest, AScanRegistersSourcesWithZonesMarkersAndDuplicates)
{
    ScopedTempFolder root;
    Touch(root, "000 - Main Source Directory.txt");
    Touch(root, "Models/Rock.NIF", "rock bytes");
    Touch(root, "rock.nif");
    Touch(root, "notes.txt");
    Touch(root, "noext");
    Touch(root, ".hidden.nif");
    Touch(root, ".cache/inside.nif");
    Touch(root, "Zone012/tree.nif");
    Touch(root, "Zone012/zone005/bush.dds");
    Touch(root, "zone000/grass.dds");
    ASSERT_EQ(::symlink(root.Path().c_str(), (root / "Zone012/loop").c_str()), 0);

    // A source from the file is not a duplicate when the scan meets it.
    AssetDatabaseWriter writer;
    writer.AddSource(kKindFixtures, 12, "tree.nif");
    const std::vector<uint8_t> bytes = writer.Build();
    Database db;
    ASSERT_TRUE(LoadDatabaseBytes(db, bytes));

    SourceKey key;
    key.kind = kKindFixtures;
    testing::internal::CaptureStderr();
    db.ScanSourceFolder(&key, root.Path().c_str());
    const std::string errors = testing::internal::GetCapturedStderr();

    const std::string top = root.Path();
    EXPECT_EQ(errors,
              "duplicate filename rock.nif in " + top + " is hidden by the copy in " + top + "\\models\n");
    EXPECT_EQ(db.kindFound[kKindFixtures], 1);
    EXPECT_FALSE(db.HaveAllSourceKinds());
    EXPECT_EQ(key.zone, 0) << "the key's zone is restored after each zone folder";

    std::string path;
    const int rock = db.GetSourceIndex("rock.nif", false, kKindFixtures, 0, "nif");
    ASSERT_TRUE(db.GetSourcePath(rock, path));
    EXPECT_EQ(path, top + "\\models\\rock.nif");
    EXPECT_EQ(db.sources[static_cast<size_t>(rock)].size, 10u);
    EXPECT_NE(db.sources[static_cast<size_t>(rock)].writeTimeHigh, 0u);

    EXPECT_EQ(db.GetSourceIndex("tree.nif", false, kKindFixtures, 12, "nif"), 0);
    ASSERT_TRUE(db.GetSourcePath(0, path));
    EXPECT_EQ(path, top + "\\zone012\\tree.nif");
    EXPECT_GE(db.GetSourceIndex("bush.dds", false, kKindFixtures, 12, "dds"), 0) << "zone005 keeps zone 12";
    EXPECT_GE(db.GetSourceIndex("grass.dds", false, kKindFixtures, 0, "dds"), 0) << "zone000 is no zone";
    EXPECT_EQ(db.GetSourceIndex("hidden.nif", false, kKindFixtures, 0, "nif"), -1);
    EXPECT_EQ(db.GetSourceIndex("inside.nif", false, kKindFixtures, 0, "nif"), -1);
    EXPECT_EQ(db.GetSourceIndex("notes.txt", false, kKindFixtures, 0, "txt"), -1);
    EXPECT_EQ(db.sources.size(), 4u) << "tree, rock, bush, grass: nothing through the loop";
}

TEST(SourceScanTest, ARefreshReadsTheFileThroughItsOnDiskLetterCase)
{
    ScopedTempFolder root;
    Touch(root, "Models/Rock.NIF", "rock");
    Database db;
    SourceKey key;
    key.kind = kKindItems;
    db.ScanSourceFolder(&key, root.Path().c_str());
    const int rock = db.GetSourceIndex("Rock.nif", false, kKindItems, 0, "nif");
    ASSERT_GE(rock, 0);
    EXPECT_EQ(db.sources[static_cast<size_t>(rock)].size, 4u);

    Touch(root, "Models/Rock.NIF", "rock, larger");
    const uint64_t time = (1600000000ull + 11644473600ull) * 10000000ull;
    timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "Models/Rock.NIF").c_str(), times, 0), 0);
    db.RefreshSourceFile(rock);
    const SourceEntry& entry = db.sources[static_cast<size_t>(rock)];
    EXPECT_EQ(entry.size, 12u);
    EXPECT_EQ(entry.writeTimeLow, static_cast<uint32_t>(time));
    EXPECT_EQ(entry.writeTimeHigh, static_cast<uint32_t>(time >> 32));

    ASSERT_EQ(::unlink((root / "Models/Rock.NIF").c_str()), 0);
    db.RefreshSourceFile(rock);
    EXPECT_EQ(entry.size, 0u);
    EXPECT_EQ(entry.writeTimeLow, 0u);

    db.refreshFileTimes = true;
    Touch(root, "Models/ROCK.nif", "back");
    EXPECT_EQ(db.GetSourceIndex("rock.nif", false, kKindItems, 0, "nif"), rock);
    EXPECT_EQ(entry.size, 4u) << "with refreshFileTimes every lookup refreshes";
}

TEST(SourceRootTest, RootsUseBackslashesWithoutATrailingOne)
{
    Database db;
    db.AddSourceRoot(3, "art_source/fixtures/");
    db.AddSourceRoot(4, "");
    ASSERT_EQ(db.sourceRoots.size(), 1u);
    EXPECT_EQ(db.sourceRoots[0].number, 3);
    EXPECT_EQ(db.sourceRoots[0].path, "art_source\\fixtures");
}

TEST(SourceReportTest, CsvFieldsAreQuotedOnlyWhenTheyMustBe)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain word!", "plain word!"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
    {
        TextOutputFile out;
        WriteCsvText(text, &out);
        EXPECT_EQ(out.text, expected);
    }
}

TEST(SourceReportTest, SourceColumnsAreWrittenByteForByte)
{
    Database db;
    db.GetSourceIndex("a", true, kKindFixtures, 0, "dds");
    db.GetSourceIndex("tree,1", true, kKindSkies, 12, "nif");
    db.GetSourceIndex("zone", true, kKindZones, 3, "dat");
    db.sources.push_back(SourceEntry{});
    db.sourceFolders.push_back(StrDup("art\\sky, \"main\""));
    db.sources[1].folder = 0;
    struct Case
    {
        int index;
        bool withKind, withZone;
        const char* expected;
    };
    const Case cases[] = {
        {0, true, true, "0,fixtures,,a.dds,-1 : MISSING"},
        {1, true, true, "1,sky,12,\"tree,1.nif\",\"art\\sky, \"\"main\"\"\""},
        {1, false, false, "1,\"tree,1.nif\",\"art\\sky, \"\"main\"\"\""},
        {2, true, true, "2,6 : UNKNOWN,3,zone.dat,-1 : MISSING"},
        {3, true, true, "3,,,UNNAMMED,-1 : MISSING"},
        {99, true, true, "99 : NONE,,,,"},
        {-1, false, true, "-1 : NONE,,,"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        TextOutputFile out;
        WriteSourceColumns(&out, &c.index, &db, c.withKind, c.withZone);
        EXPECT_EQ(out.text, c.expected);
    }
}
} // namespace
