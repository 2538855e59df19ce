// String tables: cache layout, fallbacks and overrides, stamps, and damaged or malformed files.
#include "core/text/StringTable.h"

#include "core/text/StringTableFiles.h"
#include "tests/support/MemoryStringTableFiles.h"
#include "tests/support/ScopedFifo.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr char kPrimary[] = "ui/strings_fra.txt";
constexpr char kFallback[] = "ui/strings_enu.txt";
constexpr char kCache[] = "cache/strings_fra.bin";

void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

class StringTableTest : public ::testing::Test
{
protected:
    StringTable MakeTable(const char* fallback = "")
    {
        return StringTable(kPrimary, fallback, kCache, &m_files);
    }
    std::vector<uint8_t>& Cache() { return m_files.loose[kCache]; }

    MemoryStringTableFiles m_files;
};

TEST(LooseStringTableFilesTest, FifoOrFolderInPlaceOfATableIsNotRead)
{
    ScopedTempFolder folder;
    ScopedFifo fifo(folder / "pipe.txt");
    ASSERT_TRUE(fifo.IsMade());
    std::filesystem::create_directory(folder / "folder.txt");
    ASSERT_TRUE(folder.WriteFile("table.txt", std::string("1\tone\n")));
    LooseStringTableFiles files(folder.Path());
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(files.ReadWholeFile("pipe.txt", 1, bytes));
    EXPECT_FALSE(files.ReadWholeFile("folder.txt", 1, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(fifo.WatchdogFired());
    ASSERT_TRUE(files.ReadWholeFile("table.txt", 1, bytes));
    EXPECT_EQ(bytes.size(), 6u);
}

TEST_F(StringTableTest, CacheFileHasTheDocumentedLayout)
{
    m_files.archived[kPrimary] = {Utf16File(u"ab\tXY\r\nc\tZ\r\n"), 0x1111};
    StringTable table = MakeTable();
    ASSERT_TRUE(table.Load(false)) << table.GetLastErrorText();

    std::vector<uint8_t> expected;
    PutLe32(expected, 10);
    PutLe32(expected, 0x1111);
    PutLe32(expected, 0);
    PutLe32(expected, 2);
    const uint32_t base = 16 + 2 * 8;
    PutLe32(expected, base);     // "ab\0"
    PutLe32(expected, base + 3); // "XY\0" in UTF-16 at an odd offset
    PutLe32(expected, base + 9); // "c\0"
    PutLe32(expected, base + 11);
    for (int b : std::initializer_list<int>{'a', 'b', 0, 'X', 0, 'Y', 0, 0, 0, 'c', 0, 'Z', 0, 0, 0})
        expected.push_back(static_cast<uint8_t>(b));
    EXPECT_EQ(Cache(), expected);

    EXPECT_EQ(table.GetCount(), 2u);
    EXPECT_STREQ(table.GetEntryKey(0), "ab");
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"XY");
    EXPECT_EQ(std::u16string(table.GetEntryText(1)), u"Z");
    EXPECT_EQ(std::u16string(table.GetEntryText(2)), u"");
    EXPECT_STREQ(table.GetEntryKey(2), "");
}

TEST_F(StringTableTest, CurrentCacheIsServedAsItStandsAndRebuildsIdentically)
{
    m_files.archived[kPrimary] = {Utf16File(u"one\t1\ntwo\t2\nthree\tdrei\tmit Tab\n"), 7};
    {
        StringTable table = MakeTable();
        ASSERT_TRUE(table.Load(false));
    }
    const std::vector<uint8_t> first = Cache();
    const int writes = m_files.writes;
    {
        StringTable table = MakeTable();
        ASSERT_TRUE(table.Load(false));
        EXPECT_EQ(m_files.writes, writes) << "a current cache is not rewritten";
        EXPECT_EQ(std::u16string(table.GetEntryText(2)), u"drei\tmit Tab");
    }
    m_files.loose.erase(kCache);
    StringTable table = MakeTable();
    ASSERT_TRUE(table.BuildCache(false));
    EXPECT_EQ(Cache(), first);
}

TEST_F(StringTableTest, FallbackDefinesEntriesAndPrimaryOverridesTexts)
{
    m_files.archived[kFallback] = {Utf16File(u"hello\tHello\r\nbye\tBye\r\nempty\tKeep me\r\n"), 2};
    m_files.archived[kPrimary] = {
        Utf16File(u"bye\tAu revoir\r\nonly\tDropped\r\nempty\t\r\nhello\tSalut\r\nhello\tBonjour\r\n"), 1};
    StringTable table = MakeTable(kFallback);
    ASSERT_TRUE(table.Load(false)) << table.GetLastErrorText();
    ASSERT_EQ(table.GetCount(), 3u);
    EXPECT_STREQ(table.GetEntryKey(0), "hello");
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"Bonjour"); // a later line replaces
    EXPECT_EQ(std::u16string(table.GetEntryText(1)), u"Au revoir");
    EXPECT_EQ(std::u16string(table.GetEntryText(2)), u"Keep me"); // an empty override keeps the fallback
    EXPECT_EQ(Le32(Cache(), 4), 1u);
    EXPECT_EQ(Le32(Cache(), 8), 2u);
}

TEST_F(StringTableTest, MissingPrimaryLeavesTheFallbackAlone)
{
    m_files.archived[kFallback] = {Utf16File(u"k\tv\n"), 9};
    StringTable table = MakeTable(kFallback);
    ASSERT_TRUE(table.Load(false));
    EXPECT_EQ(Le32(Cache(), 4), 0u);
    EXPECT_EQ(Le32(Cache(), 8), 9u);
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"v");
}

TEST_F(StringTableTest, MissingFallbackLeavesThePrimaryAsDefiningFile)
{
    m_files.archived[kPrimary] = {Utf16File(u"k\tv\n"), 3};
    StringTable table = MakeTable(kFallback);
    ASSERT_TRUE(table.Load(false)) << table.GetLastErrorText();
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"v");
}

TEST_F(StringTableTest, StampChangeRebuildsButLooseFilesKeepStampZero)
{
    m_files.archived[kPrimary] = {Utf16File(u"k\told\n"), 1};
    {
        StringTable table = MakeTable();
        ASSERT_TRUE(table.Load(false));
    }
    m_files.archived[kPrimary] = {Utf16File(u"k\tnew\n"), 2};
    {
        StringTable table = MakeTable();
        ASSERT_TRUE(table.Load(false));
        EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"new");
    }

    // A loose primary has stamp 0: its cache (10, 0, 0) stays current when the file changes.
    m_files.archived.clear();
    m_files.loose.clear();
    m_files.loose[kPrimary] = Utf16File(u"k\tfirst\n");
    {
        StringTable table = MakeTable();
        ASSERT_TRUE(table.Load(true));
    }
    m_files.loose[kPrimary] = Utf16File(u"k\tsecond\n");
    StringTable table = MakeTable();
    ASSERT_TRUE(table.Load(true));
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"first");
}

TEST_F(StringTableTest, LooseFilesNeedPermission)
{
    m_files.loose[kPrimary] = Utf16File(u"k\tv\n");
    StringTable table = MakeTable(kFallback);
    EXPECT_FALSE(table.Load(false));
    EXPECT_STREQ(table.GetLastErrorText(),
                 "String table file doesn't exist! (tableName = ui/strings_fra.txt, "
                 "fallbackTableName = ui/strings_enu.txt)\n");
    EXPECT_TRUE(table.Load(true));
}

TEST_F(StringTableTest, ByteOrderRules)
{
    m_files.archived[kFallback] = {Utf16File(u"a\tA\nb\tB\n", true), 1};
    m_files.archived[kPrimary] = {Utf16File(u"a\tX\n", false), 1};
    {
        StringTable table = MakeTable(kFallback);
        ASSERT_TRUE(table.Load(false)) << table.GetLastErrorText();
        EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"X");
        EXPECT_EQ(std::u16string(table.GetEntryText(1)), u"B");
    }
    m_files.archived[kPrimary] = {Utf16File(u"a\tX\n", true), 2};
    StringTable table = MakeTable(kFallback);
    EXPECT_FALSE(table.Load(false));
    EXPECT_STREQ(table.GetLastErrorText(),
                 "Error Loading StringTable ui/strings_fra.txt, file is not UNICODE.\n");
}

TEST_F(StringTableTest, FileWithoutMarkIsNotUnicode)
{
    const std::string ascii = "k\tv\n";
    m_files.archived[kPrimary] = {std::vector<uint8_t>(ascii.begin(), ascii.end()), 1};
    StringTable table = MakeTable();
    EXPECT_FALSE(table.Load(false));
    EXPECT_STREQ(table.GetLastErrorText(),
                 "Error Loading StringTable ui/strings_fra.txt, file is not UNICODE.\n");
    m_files.archived[kPrimary] = {{0xFF}, 2}; // a single byte
    EXPECT_FALSE(table.Load(false));
}

TEST_F(StringTableTest, LineRules)
{
    m_files.archived[kPrimary] = {Utf16File(u"\r\nfirst\tone\r\n\r\n\nnotab\r\r\nlast\t"), 1};
    StringTable table = MakeTable();
    ASSERT_TRUE(table.Load(false));
    ASSERT_EQ(table.GetCount(), 4u);
    EXPECT_STREQ(table.GetEntryKey(0), ""); // a leading line break gives an empty first entry
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"");
    EXPECT_STREQ(table.GetEntryKey(1), "first");
    EXPECT_STREQ(table.GetEntryKey(2), "notab");
    EXPECT_EQ(std::u16string(table.GetEntryText(2)), u"");
    EXPECT_STREQ(table.GetEntryKey(3), "last");
}

TEST_F(StringTableTest, OddByteCountIgnoresTheLastByte)
{
    std::vector<uint8_t> bytes = Utf16File(u"k\tvw");
    bytes.push_back('z');
    m_files.archived[kPrimary] = {bytes, 1};
    StringTable table = MakeTable();
    ASSERT_TRUE(table.Load(false));
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"vw");
}

TEST_F(StringTableTest, LongTextsStayWholeAndKeysAreCut)
{
    const std::u16string longText(10000, u'x');
    const std::u16string longKey(60, u'k');
    const std::u16string hugeKey(9000, u'h');
    m_files.archived[kFallback] = {
        Utf16File(u"t\t" + longText + u"\n" + longKey + u"\tfallback\n" + hugeKey + u"\tz\n"), 1};
    // Built in place: gcc 12 takes the inlined concatenation for an overflow here.
    std::u16string primary = u"\toverride\n";
    primary.insert(0, 55, u'k');
    m_files.archived[kPrimary] = {Utf16File(primary), 1};
    StringTable table = MakeTable(kFallback);
    ASSERT_TRUE(table.Load(false));
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), longText);
    EXPECT_EQ(std::string(table.GetEntryKey(1)), std::string(49, 'k'));
    EXPECT_EQ(std::u16string(table.GetEntryText(1)), u"override"); // matched on the cut key
    EXPECT_EQ(std::string(table.GetEntryKey(2)), std::string(49, 'h'));
    EXPECT_EQ(std::u16string(table.GetEntryText(2)), u"z");

    ASSERT_TRUE(table.CopyStringToBuffer(0));
    EXPECT_EQ(std::u16string(StringTable::GetSharedBuffer()).size(), 4095u);
    std::u16string assigned;
    ASSERT_TRUE(table.AssignString(0, assigned));
    EXPECT_EQ(assigned, longText);
}

TEST_F(StringTableTest, NoLinesMeansNoEntries)
{
    m_files.archived[kPrimary] = {Utf16File(u""), 1};
    StringTable table = MakeTable();
    EXPECT_FALSE(table.Load(false));
    EXPECT_STREQ(table.GetLastErrorText(),
                 "Error Loading StringTable ui/strings_fra.txt, cache has no entries.\n");
    EXPECT_EQ(Le32(Cache(), 12), 0u);
    EXPECT_FALSE(table.IsLoaded());
}

TEST_F(StringTableTest, LifecycleErrors)
{
    m_files.archived[kPrimary] = {Utf16File(u"k\tv\n"), 1};
    StringTable table = MakeTable();
    ASSERT_TRUE(table.Load(false));
    EXPECT_FALSE(table.Load(false));
    EXPECT_STREQ(table.GetLastErrorText(), "Attempted to Load() while already loaded!\n");
    EXPECT_FALSE(table.BuildCache(false));
    EXPECT_STREQ(table.GetLastErrorText(), "Called BuildCache() after loading!\n");
    table.Unload();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"");
    EXPECT_TRUE(table.Load(false));
}

TEST_F(StringTableTest, UnwritableCacheIsReported)
{
    m_files.archived[kPrimary] = {Utf16File(u"k\tv\n"), 1};
    m_files.failWrites = true;
    StringTable table = MakeTable();
    EXPECT_FALSE(table.Load(false));
    EXPECT_STREQ(table.GetLastErrorText(), "Couldn't open cache file (cache/strings_fra.bin) for writing.\n");
}

// Each damage keeps the stamps current, so only the structure check can catch it.
struct Damage
{
    const char* name;
    void (*apply)(std::vector<uint8_t>&);
};

void SetLe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

const Damage kDamages[] = {
    {"truncated header", [](std::vector<uint8_t>& b) { b.resize(10); }},
    {"truncated data", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
    {"count past the file", [](std::vector<uint8_t>& b) { SetLe32(b, 12, 0x10000000); }},
    {"count slightly too big", [](std::vector<uint8_t>& b) { SetLe32(b, 12, Le32(b, 12) + 5); }},
    {"key offset past the end", [](std::vector<uint8_t>& b) { SetLe32(b, 16, 0xFFFFFFF0); }},
    {"text offset past the end",
     [](std::vector<uint8_t>& b) { SetLe32(b, 20, static_cast<uint32_t>(b.size())); }},
    {"text without terminator",
     [](std::vector<uint8_t>& b)
     {
         b[b.size() - 1] = 'x';
         b[b.size() - 2] = 'x';
     }},
    {"text at the last byte",
     [](std::vector<uint8_t>& b) { SetLe32(b, 28, static_cast<uint32_t>(b.size() - 1)); }},
    {"key without terminator",
     [](std::vector<uint8_t>& b)
     {
         SetLe32(b, 24, static_cast<uint32_t>(b.size() - 1));
         b.back() = 'q';
     }},
};

TEST_F(StringTableTest, DamagedCacheIsRebuiltNotTrusted)
{
    m_files.archived[kPrimary] = {Utf16File(u"alpha\tA\nbeta\tBB\n"), 5};
    {
        StringTable table = MakeTable();
        ASSERT_TRUE(table.Load(false));
    }
    const std::vector<uint8_t> good = Cache();
    for (const Damage& damage : kDamages)
    {
        SCOPED_TRACE(damage.name);
        Cache() = good;
        damage.apply(Cache());
        StringTable table = MakeTable();
        ASSERT_TRUE(table.Load(false)) << table.GetLastErrorText();
        EXPECT_EQ(Cache(), good);
        EXPECT_EQ(std::u16string(table.GetEntryText(1)), u"BB");
    }
}

TEST(IsStringTableCacheSound, RejectsSharedTextsBeyondTheFileSize)
{
    // Many entries pointing at one long text: accepted only while the total stays within the file.
    std::vector<uint8_t> bytes;
    PutLe32(bytes, 10);
    PutLe32(bytes, 0);
    PutLe32(bytes, 0);
    const uint32_t count = 64;
    PutLe32(bytes, count);
    const uint32_t data = 16 + 8 * count;
    for (uint32_t i = 0; i < count; ++i)
    {
        PutLe32(bytes, data);
        PutLe32(bytes, data + 2);
    }
    bytes.push_back('k');
    bytes.push_back(0);
    for (int i = 0; i < 200; ++i)
    {
        bytes.push_back('x');
        bytes.push_back(0);
    }
    bytes.push_back(0);
    bytes.push_back(0);
    EXPECT_FALSE(IsStringTableCacheSound(bytes.data(), bytes.size()));
    EXPECT_FALSE(IsStringTableCacheSound(nullptr, 0));
}

TEST(LooseStringTableFiles, BuildsAndLoadsFromDisk)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qm_strtab_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "ui");
    {
        LooseStringTableFiles files(root.string());
        const std::vector<uint8_t> bytes = Utf16File(u"k\tv\n");
        ASSERT_TRUE(files.WriteLooseFile("ui\\table.txt", bytes.data(), bytes.size()));
        EXPECT_TRUE(files.FileExists("ui/table.txt", 3));
        EXPECT_FALSE(files.FileExists("ui/table.txt", 2));
        StringTable table("ui/table.txt", "", "cache/deep/table.bin", &files);
        ASSERT_TRUE(table.Load(true)) << table.GetLastErrorText();
        EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"v");
        EXPECT_TRUE(std::filesystem::exists(root / "cache/deep/table.bin"));
    }
    std::filesystem::remove_all(root);
}
} // namespace
