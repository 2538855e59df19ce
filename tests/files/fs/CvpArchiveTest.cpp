#include "files/fs/CvpArchive.h"
#include "files/fs/CvpFormat.h"
#include "files/fs/CvpTransform.h"
#include "files/fs/FileSystem.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes ReadAll(CvpArchive& archive, const std::string& name)
{
    const int32_t index = archive.FindEntry(FileSystem::MakeNameHash(name.c_str()));
    if (index < 0)
        return Text("<missing>");
    const uint32_t size = archive.GetUnpackedSize(index);
    std::unique_ptr<uint8_t, void (*)(void*)> data(archive.ReadEntryAlloc(index, name.c_str()),
                                                   FileSystem::FreeBuffer);
    if (!data)
        return Text("<unreadable>");
    return Bytes(data.get(), data.get() + size);
}

class CvpArchiveTest : public ::testing::Test
{
protected:
    std::unique_ptr<CvpArchive> Open(const Bytes& bytes, const std::string& name = "test.qmp")
    {
        EXPECT_TRUE(m_folder.WriteFile(name, bytes));
        return std::make_unique<CvpArchive>((m_folder / name).c_str());
    }

    ScopedTempFolder m_folder;
    FileLogCapture m_log;
};

struct Format
{
    uint32_t version;
    bool bigEndian;
};

class CvpArchiveRoundTrip : public CvpArchiveTest,
                            public ::testing::WithParamInterface<std::tuple<Format, uint16_t>>
{
};

TEST_P(CvpArchiveRoundTrip, EntriesReadBackByteExact)
{
    const auto [format, mode] = GetParam();
    QmpWriterOptions options;
    options.version = format.version;
    options.bigEndian = format.bigEndian;
    QmpWriter writer(options);
    const std::vector<std::pair<std::string, Bytes>> entries = {
        {"data/one.bin", Bytes{0x42}},
        {"data/text.txt", Text("the quick brown fox jumps over the lazy dog, again and again and again")},
        {"data/all-values.bin", MakeTestBytes(5000, 1)},
        {"data/few-values.bin", MakeTestBytes(70000, 2, 7)},
    };
    uint32_t stamp = 100;
    for (const auto& [name, bytes] : entries)
    {
        writer.Add(name, bytes, mode, stamp, 0x01d9000000000000ull + stamp);
        ++stamp;
    }

    auto archive = Open(writer.Build());
    ASSERT_TRUE(archive->IsOpen());
    EXPECT_EQ(archive->IsBigEndian(), format.bigEndian);
    ASSERT_EQ(archive->GetEntryCount(), entries.size());
    stamp = 100;
    for (const auto& [name, bytes] : entries)
    {
        EXPECT_EQ(ReadAll(*archive, name), bytes) << name;
        const int32_t index = archive->FindEntry(FileSystem::MakeNameHash(name.c_str()));
        EXPECT_EQ(archive->GetCompressionMode(index), mode);
        EXPECT_EQ(archive->GetContentStamp(index), stamp);
        EXPECT_EQ(archive->GetEntryTime(index), 0x01d9000000000000ull + stamp);
        ++stamp;
        char stored[260];
        archive->GetEntryName(index, stored, sizeof(stored));
        EXPECT_EQ(std::string(stored), name);
    }
    EXPECT_EQ(m_log.ErrorCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllModesAndOrders, CvpArchiveRoundTrip,
                         ::testing::Combine(::testing::Values(Format{4, false}, Format{5, false},
                                                              Format{4, true}, Format{5, true}),
                                            ::testing::Values(uint16_t{0}, uint16_t{1}, uint16_t{2},
                                                              uint16_t{3})),
                         [](const auto& info)
                         {
                             const Format format = std::get<0>(info.param);
                             return std::string(format.bigEndian ? "BigEndian" : "LittleEndian") + "V" +
                                    std::to_string(format.version) + "Mode" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(CvpArchiveTest, BigEndianTwinGivesTheSameEntries)
{
    QmpWriterOptions big;
    big.bigEndian = true;
    QmpWriter little;
    QmpWriter twin(big);
    for (int i = 0; i < 5; ++i)
    {
        little.Add("e" + std::to_string(i), MakeTestBytes(100 + i, i), 1, i, i);
        twin.Add("e" + std::to_string(i), MakeTestBytes(100 + i, i), 1, i, i);
    }
    auto a = Open(little.Build(), "le.qmp");
    auto b = Open(twin.Build(), "be.qmp");
    ASSERT_EQ(a->GetEntryCount(), b->GetEntryCount());
    EXPECT_FALSE(a->IsBigEndian());
    EXPECT_TRUE(b->IsBigEndian());
    for (int i = 0; i < 5; ++i)
    {
        const std::string name = "e" + std::to_string(i);
        EXPECT_EQ(ReadAll(*a, name), ReadAll(*b, name));
        EXPECT_EQ(a->GetDataOffset(i), b->GetDataOffset(i));
        EXPECT_EQ(a->GetStoredSize(i), b->GetStoredSize(i));
    }
}

TEST_F(CvpArchiveTest, OnlyVersionsFourAndFiveOpen)
{
    for (const uint32_t version : {3u, 4u, 5u, 6u})
    {
        QmpWriterOptions options;
        options.version = version;
        QmpWriter writer(options);
        writer.Add("a", Text("a"), 0);
        const bool supported = version == 4 || version == 5;
        EXPECT_EQ(Open(writer.Build())->IsOpen(), supported) << version;
    }
}

TEST_F(CvpArchiveTest, EmptyOrMissingFileDoesNotOpen)
{
    EXPECT_FALSE(Open(Bytes{})->IsOpen());
    EXPECT_FALSE(CvpArchive((m_folder / "absent.qmp").c_str()).IsOpen());
    EXPECT_FALSE(Open(Bytes(20, 0))->IsOpen());
}

TEST_F(CvpArchiveTest, BlockWithMoreThanHundredRecordsAndFreeRecordsIndexesDensely)
{
    QmpWriterOptions options;
    options.recordsPerBlock = 130;
    options.freeRecordsPerBlock = 3;
    QmpWriter writer(options);
    for (int i = 0; i < 300; ++i)
        writer.Add("file" + std::to_string(i), Text("content " + std::to_string(i)), i % 4);
    auto archive = Open(writer.Build());
    ASSERT_EQ(archive->GetEntryCount(), 300u);
    for (int i = 0; i < 300; ++i)
    {
        const std::string name = "file" + std::to_string(i);
        EXPECT_EQ(archive->FindEntry(FileSystem::MakeNameHash(name.c_str())), i);
        EXPECT_EQ(ReadAll(*archive, name), Text("content " + std::to_string(i)));
    }
    EXPECT_EQ(m_log.ErrorCount(), 0u);
}

TEST_F(CvpArchiveTest, HashIndexCapacityFollowsEntryCount)
{
    struct Case
    {
        int entries;
        uint32_t capacity;
    };
    for (const Case c : {Case{0, 32}, Case{27, 32}, Case{100, 128}, Case{107, 128}, Case{108, 256}})
    {
        QmpWriter writer;
        for (int i = 0; i < c.entries; ++i)
            writer.Add("n" + std::to_string(i), Text("x"), 0);
        EXPECT_EQ(Open(writer.Build())->GetHashCapacity(), c.capacity) << c.entries;
    }
}

TEST_F(CvpArchiveTest, DuplicateNameDoesNotShiftLaterEntries)
{
    // Three records a block: "a", a second "a", "b" in the first block, "c" in the second.
    QmpWriterOptions options;
    options.recordsPerBlock = 3;
    QmpWriter writer(options);
    writer.Add("a", Text("first a"), 0);
    writer.Add("a", Text("second a"), 0);
    writer.Add("b", Text("bee"), 0);
    writer.Add("c", Text("sea"), 0);
    auto archive = Open(writer.Build());
    EXPECT_EQ(archive->GetEntryCount(), 4u);
    EXPECT_EQ(ReadAll(*archive, "a"), Text("first a"));
    EXPECT_EQ(ReadAll(*archive, "b"), Text("bee"));
    EXPECT_EQ(ReadAll(*archive, "c"), Text("sea"));
}

TEST_F(CvpArchiveTest, EntryNameIsCutToCapacity)
{
    QmpWriter writer;
    writer.Add("abcdefghijklmnopqrst", Text("x"), 0);
    auto archive = Open(writer.Build());
    char name[8];
    std::memset(name, 'z', sizeof(name));
    archive->GetEntryName(0, name, sizeof(name));
    EXPECT_STREQ(name, "abcdefg");
}

TEST_F(CvpArchiveTest, MetadataWalkStepsOverEmptyRecordsAndStopsAtItsEnd)
{
    QmpWriter writer;
    QmpEntrySpec spec;
    spec.name = "walk";
    spec.bytes = Text("data");
    spec.extraMetadata = {{7, {}}, {8, {}}, {9, Bytes{1, 2, 3}}};
    writer.Add(spec);
    QmpEntrySpec nameless;
    nameless.name = "nameless";
    nameless.bytes = Text("data");
    nameless.writeName = false;
    nameless.writeTime = false;
    nameless.extraMetadata = {{7, {}}, {7, {}}};
    writer.Add(nameless);
    auto archive = Open(writer.Build());

    uint32_t length = 0;
    auto record = archive->GetMetadata(0, 9, &length);
    ASSERT_TRUE(record);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(record[2], 3);
    char name[32];
    archive->GetEntryName(0, name, sizeof(name));
    EXPECT_STREQ(name, "walk");
    EXPECT_EQ(archive->GetMetadata(1, 1, &length), nullptr);
    EXPECT_EQ(archive->GetEntryTime(1), 0u);
    auto whole = archive->GetMetadata(0, CvpFormat::kTagWholeMetadata, &length);
    ASSERT_TRUE(whole);
    EXPECT_EQ(length, 4u + 4u + 7u + 8u + 12u);
    EXPECT_EQ(ReadAll(*archive, "nameless"), Text("data"));
    EXPECT_EQ(m_log.ErrorCount(), 0u);
}

TEST_F(CvpArchiveTest, MetadataRecordRunningPastTheAreaIsReported)
{
    QmpWriter writer;
    writer.Add("m", Text("data"), 0);
    QmpLayout layout;
    Bytes bytes = writer.Build(&layout);
    // The name record's length (bytes 2..3 of the area) claims far more than the area holds.
    bytes[layout.entryOffsets[0] + 2] = 0xff;
    auto archive = Open(bytes);
    char name[16];
    archive->GetEntryName(0, name, sizeof(name));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(m_log.ErrorCount(), 1u);
}

// Whether an allocation of the size fails in this process: a child whose address space is
// limited to what it holds plus 1 GiB makes it.
bool SanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

void LimitAddressSpaceToWhatIsHeldAndOneGiB()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    const uint64_t held = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{held + (uint64_t{1} << 30), held + (uint64_t{1} << 30)};
    setrlimit(RLIMIT_AS, &limit);
}

// A damaged record whose offset lies near the top of the 64-bit range and whose metadata size is
// 0xFFFFFFFF: the end of its metadata area wraps past zero. The area is refused from its bounds,
// before any buffer of its size is made.
TEST_F(CvpArchiveTest, AMetadataAreaWhoseEndWrapsIsRefusedWithoutItsBuffer)
{
    if (SanitizedBuild())
        GTEST_SKIP() << "the sanitizers' shadow memory needs the whole address space";
    QmpWriter writer;
    writer.Add("wraps", Text("data"), 0);
    writer.Add("intact", Text("fine"), 0);
    QmpLayout layout;
    Bytes bytes = writer.Build(&layout);
    const uint64_t offset = 0xFFFFFFFF00000001ull;
    for (int i = 0; i < 8; ++i)
        bytes[layout.recordOffsets[0] + i] = static_cast<uint8_t>(offset >> (8 * i));
    for (int i = 0; i < 4; ++i)
        bytes[layout.recordOffsets[0] + 8 + i] = 0xFF;
    auto archive = Open(bytes);
    ASSERT_TRUE(archive->IsOpen());
    EXPECT_EXIT(
        {
            LimitAddressSpaceToWhatIsHeldAndOneGiB();
            uint32_t length = 0;
            char name[16];
            archive->GetEntryName(0, name, sizeof(name));
            std::exit(archive->GetMetadata(0, CvpFormat::kTagWholeMetadata, &length) == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    uint32_t length = 0;
    EXPECT_EQ(archive->GetMetadata(0, CvpFormat::kTagWholeMetadata, &length), nullptr);
    EXPECT_EQ(m_log.ErrorCount(), 1u) << "one line for the refused entry";
    EXPECT_EQ(ReadAll(*archive, "intact"), Text("fine"));
}

TEST_F(CvpArchiveTest, HeaderEntryCountBeyondTheFileIsRefused)
{
    QmpWriterOptions options;
    options.headerEntryCount = 0x7fffffff;
    QmpWriter writer(options);
    writer.Add("a", Text("a"), 0);
    EXPECT_FALSE(Open(writer.Build())->IsOpen());
    EXPECT_EQ(m_log.ErrorCount(), 1u);
}

TEST_F(CvpArchiveTest, BlockChainLoopEndsTheWalk)
{
    QmpWriterOptions options;
    options.recordsPerBlock = 2;
    options.headerEntryCount = 5;
    QmpWriter writer(options);
    for (int i = 0; i < 4; ++i)
        writer.Add("n" + std::to_string(i), Text("v"), 0);
    QmpLayout layout;
    Bytes bytes = writer.Build(&layout);
    // The second block's next offset points back at the first block.
    const uint64_t first = layout.blockOffsets[0];
    for (int i = 0; i < 8; ++i)
        bytes[layout.blockOffsets[1] + 4 + i] = static_cast<uint8_t>(first >> (8 * i));
    auto archive = Open(bytes);
    ASSERT_TRUE(archive->IsOpen());
    EXPECT_EQ(archive->GetEntryCount(), 4u);
    EXPECT_EQ(ReadAll(*archive, "n3"), Text("v"));
    EXPECT_EQ(m_log.ErrorCount(), 1u);
}

TEST_F(CvpArchiveTest, TruncatedArchiveKeepsWhatItHolds)
{
    QmpWriterOptions options;
    options.recordsPerBlock = 2;
    QmpWriter writer(options);
    for (int i = 0; i < 4; ++i)
        writer.Add("n" + std::to_string(i), Text("value"), 0);
    QmpLayout layout;
    Bytes bytes = writer.Build(&layout);
    bytes.resize(layout.blockOffsets[1] + 100);
    auto archive = Open(bytes);
    ASSERT_TRUE(archive->IsOpen());
    EXPECT_EQ(archive->GetEntryCount(), 2u);
    EXPECT_EQ(ReadAll(*archive, "n1"), Text("value"));
    EXPECT_EQ(ReadAll(*archive, "n2"), Text("<missing>"));
    EXPECT_EQ(m_log.ErrorCount(), 1u);
}

struct DamageCase
{
    const char* what;
    uint16_t mode;
    // Applied to (bytes, data offset of the entry).
    void (*damage)(Bytes&, size_t);
    std::optional<uint32_t> storedSize;
    std::optional<uint32_t> unpackedSize;
};

class CvpArchiveDamage : public CvpArchiveTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(CvpArchiveDamage, DamagedEntryIsReportedOnceAndReadsAsMissing)
{
    const DamageCase& c = GetParam();
    QmpWriter writer;
    QmpEntrySpec spec;
    spec.name = "damaged";
    spec.bytes = Text("aaa");
    spec.mode = c.mode;
    spec.storedSizeOverride = c.storedSize;
    spec.unpackedSizeOverride = c.unpackedSize;
    writer.Add(spec);
    writer.Add("intact", Text("fine"), 0);
    QmpLayout layout;
    Bytes bytes = writer.Build(&layout);
    if (c.damage != nullptr)
        c.damage(bytes, layout.dataOffsets[0]);
    auto archive = Open(bytes);
    ASSERT_TRUE(archive->IsOpen());
    const uint32_t capacity = std::max<uint32_t>(archive->GetUnpackedSize(0), 1);
    Bytes out(capacity);
    EXPECT_FALSE(archive->ReadEntry(0, out.data(), out.size()));
    EXPECT_EQ(archive->ReadEntryAlloc(0, "damaged"), nullptr);
    EXPECT_EQ(m_log.ErrorCount(), 2u); // one line for each of the two reads
    EXPECT_EQ(ReadAll(*archive, "intact"), Text("fine"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CvpArchiveDamage,
    ::testing::Values(
        // The first payload byte decodes to a count that breaks the sum of the counts.
        DamageCase{"transform counts", 2, [](Bytes& b, size_t at) { b[at + 4] = 5; }, {}, {}},
        DamageCase{"transform length word", 2, [](Bytes& b, size_t at) { b[at] ^= 0x10; }, {}, {}},
        DamageCase{"transform rank stream cut", 2, nullptr, 1028u + 2u, {}},
        DamageCase{"transform too short", 2, nullptr, 3u, {}},
        DamageCase{"zlib stream", 1, [](Bytes& b, size_t at) { b[at + 3] ^= 0xff; }, {}, {}},
        DamageCase{"zlib larger claim", 1, nullptr, {}, 4u},
        DamageCase{"zlib then transform stream", 3, [](Bytes& b, size_t at) { b[at + 2] ^= 0x55; }, {}, {}},
        DamageCase{"stored size mismatch", 0, nullptr, 2u, {}},
        DamageCase{"unknown mode", 9, nullptr, {}, {}},
        DamageCase{"data beyond the file", 0, nullptr, 0x10000u, 0x10000u}),
    [](const ::testing::TestParamInfo<DamageCase>& info)
    {
        std::string name = info.param.what;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(CvpArchiveTest, StoredReadsAreBoundedByTheStoredSize)
{
    QmpWriter writer;
    writer.Add("s", Text("0123456789"), 0);
    auto archive = Open(writer.Build());
    uint8_t out[16] = {};
    EXPECT_TRUE(archive->ReadStoredRange(0, 2, 3, out));
    EXPECT_EQ(std::memcmp(out, "234", 3), 0);
    EXPECT_TRUE(archive->ReadStoredRange(0, 0, 10, out));
    EXPECT_FALSE(archive->ReadStoredRange(0, 8, 3, out));
    EXPECT_FALSE(archive->ReadStoredRange(0, ~0ull, 3, out));
    EXPECT_FALSE(archive->ReadStored(0, out, 9));
    EXPECT_TRUE(archive->ReadStored(0, out, 10));
    EXPECT_FALSE(archive->ReadStored(1, out, 16));
    EXPECT_FALSE(archive->IsValidIndex(-1));
}

TEST_F(CvpArchiveTest, NameListAndEntryListCoverEveryEntry)
{
    QmpWriter writer;
    writer.Add("x/one", Text("1"), 0, 0, 11);
    writer.Add("x/two", Text("22"), 1, 0, 22);
    auto archive = Open(writer.Build());
    EXPECT_EQ(archive->GetNameList(), (std::vector<std::string>{"x/one", "x/two"}));
    std::vector<CvpEntryListRecord> list;
    archive->ListEntries(list, true);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].index, 1);
    EXPECT_EQ(list[1].time, 22u);
}

TEST(CvpTransform, SmallHandMadeStreamDecodes)
{
    const Bytes encoded = QmpWriter::EncodeTransform(reinterpret_cast<const uint8_t*>("aaa"), 3);
    ASSERT_EQ(encoded.size(), 3u + CvpFormat::kTransformOverhead);
    uint8_t out[3] = {};
    EXPECT_EQ(CvpTransformDecode(encoded.data(), encoded.size(), out, sizeof(out)), 3);
    EXPECT_EQ(std::memcmp(out, "aaa", 3), 0);
    uint8_t small[2] = {7, 7};
    EXPECT_EQ(CvpTransformDecode(encoded.data(), encoded.size(), small, sizeof(small)), -1);
    EXPECT_EQ(small[0], 7); // untouched on failure
}

TEST(CvpTransform, EmptyInputEncodesAndDecodes)
{
    const Bytes encoded = QmpWriter::EncodeTransform(nullptr, 0);
    uint8_t out[1] = {9};
    EXPECT_EQ(CvpTransformDecode(encoded.data(), encoded.size(), out, 0), 0);
    EXPECT_EQ(CvpTransformDecode(encoded.data(), 3, out, 1), -1);
}
} // namespace
