// Localized string table records read back entry by entry, cut and damaged records, and the
// UTF-8 decoder.
#include "files/assets/LocalizedStringFactory.h"

#include "files/assets/LocalizedStringTableAsset.h"
#include "tests/support/BlobBytes.h"
#include "tools/datalib/LocalizedStringRecordWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::shared_ptr<LocalizedStringTableAsset> Build(const std::vector<uint8_t>& bytes)
{
    LocalizedStringFactory factory;
    auto asset = factory.CreateAssetFromRecord(15, 1, 15u << 24, MakeBlobFromBytes(bytes));
    return std::dynamic_pointer_cast<LocalizedStringTableAsset>(asset);
}

std::u16string TableText(const LocalizedStringTableAsset& table, uint32_t id)
{
    const std::u16string* text = table.FindString(id);
    return text != nullptr ? *text : u"<absent>";
}

TEST(LocalizedStringFactoryTest, ReadsEveryEntryOfTheRecord)
{
    LocalizedStringRecordWriter writer;
    writer.Add(1077945, "QM").Add(500, "Sword of \xC3\xA9t\xC3\xA9", 7).Add(0xFFFFFFFFu, "\xE2\x82\xAC 5");
    const auto table = Build(writer.Build());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetCount(), 3u);
    EXPECT_EQ(TableText(*table, 1077945), u"QM");
    EXPECT_EQ(TableText(*table, 500), u"Sword of \u00E9t\u00E9");
    EXPECT_EQ(TableText(*table, 0xFFFFFFFFu), u"\u20AC 5");
    EXPECT_EQ(table->FindString(2), nullptr);
}

TEST(LocalizedStringFactoryTest, TheLaterOfTwoEntriesWithOneIdWins)
{
    LocalizedStringRecordWriter writer;
    writer.Add(9, "first").Add(9, "second");
    const auto table = Build(writer.Build());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetCount(), 1u);
    EXPECT_EQ(TableText(*table, 9), u"second");
}

TEST(LocalizedStringFactoryTest, AnEntryOfLengthZeroStoresAnEmptyText)
{
    LocalizedStringRecordWriter writer;
    writer.Add(4, "").Add(5, "x");
    const auto table = Build(writer.Build());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(TableText(*table, 4), u"");
    EXPECT_EQ(TableText(*table, 5), u"x");
}

TEST(LocalizedStringFactoryTest, NoRecordGivesNoAssetAndAShortRecordAnEmptyTable)
{
    LocalizedStringFactory factory;
    EXPECT_EQ(factory.CreateAssetFromRecord(15, 1, 15u << 24, nullptr), nullptr);
    for (size_t size : {0u, 1u, 6u})
    {
        const auto table = Build(std::vector<uint8_t>(size, 0x41));
        ASSERT_NE(table, nullptr) << size;
        EXPECT_EQ(table->GetCount(), 0u) << size;
    }
}

TEST(LocalizedStringFactoryTest, ACutRecordKeepsTheEntriesBeforeTheCut)
{
    LocalizedStringRecordWriter writer;
    writer.Add(1, "one").Add(2, "two").Add(3, "three");
    const std::vector<uint8_t> whole = writer.Build();
    // Every cut inside the third entry (its head or its text) keeps exactly the first two.
    for (size_t size = writer.EntryOffset(2); size < whole.size(); ++size)
    {
        const auto table =
            Build(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetCount(), 2u) << "cut at " << size;
        EXPECT_EQ(TableText(*table, 2), u"two");
        EXPECT_EQ(table->FindString(3), nullptr);
    }
}

TEST(LocalizedStringFactoryTest, ALengthPastTheEndEndsTheWalk)
{
    LocalizedStringRecordWriter writer;
    writer.Add(1, "kept").AddWithLength(2, 0xFFFF, "short").Add(3, "never reached");
    const auto table = Build(writer.Build());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetCount(), 1u);
    EXPECT_EQ(TableText(*table, 1), u"kept");
}

TEST(LocalizedStringFactoryTest, ReadsRawAndFromRecords)
{
    LocalizedStringFactory factory;
    EXPECT_EQ(factory.GetFormat(), kFormatRaw);
    EXPECT_TRUE(factory.ReadsRecord());
    EXPECT_EQ(factory.CreateAsset(15, 1, 15u << 24, FileMapping{}), nullptr);
}

TEST(LocalizedStringFactoryTest, MemoryReportCountsEntriesAndTheirBuffers)
{
    LocalizedStringTableAsset table;
    EXPECT_EQ(table.GetMemorySize(), 16u);
    table.SetString(1, u"abc");
    const uint32_t capacity = static_cast<uint32_t>(table.FindString(1)->capacity());
    EXPECT_EQ(table.GetMemorySize(), 16u + 32u + 2u * capacity);
    EXPECT_TRUE(table.CanRelease());
}

struct DecodeCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    std::u16string expected;
};

class DecodeUtf8Test : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeUtf8Test, DecodesOneUnitPerCharacter)
{
    const DecodeCase& c = GetParam();
    // One unit more than the bytes, and a guard behind it that must stay untouched.
    std::vector<char16_t> out(c.bytes.size() + 2, u'#');
    const uint32_t units =
        LocalizedStringFactory::DecodeUtf8(out.data(), c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    EXPECT_EQ(std::u16string(out.data(), units), c.expected);
    EXPECT_EQ(out[units], 0);
    EXPECT_EQ(out.back(), u'#');
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, DecodeUtf8Test,
    ::testing::Values(
        DecodeCase{"Ascii", {'a', 'b', 'c'}, u"abc"},
        DecodeCase{"EmbeddedZeroEndsTheText", {0x41, 0x00, 0x42}, u"A"},
        DecodeCase{"LeadingZeroGivesEmpty", {0x00, 0x41}, u""},
        DecodeCase{"ThreeByteEuro", {0xE2, 0x82, 0xAC}, u"\u20AC"},
        DecodeCase{"TwoByteEAcute", {0xC3, 0xA9}, u"\u00E9"},
        DecodeCase{"Mixed", {'x', 0xC3, 0xA9, 0xE3, 0x81, 0x82, 'y'}, u"x\u00E9\u3042y"},
        // Continuation bytes are not validated: the formula applies as it stands.
        DecodeCase{"StrayContinuationByte", {0x80, 0x80}, u"\uF000"},
        // A four-byte lead is read as a three-byte one; its last byte then lacks a continuation.
        DecodeCase{"FourByteLeadReadAsThree", {0xF0, 0x9F, 0x98, 0x80}, u"\u07D8"},
        // A lead byte whose continuation bytes are missing is dropped.
        DecodeCase{"CutThreeByteCharacter", {'a', 0xE2, 0x82}, u"a"},
        DecodeCase{"CutTwoByteCharacter", {'a', 'b', 0xC3}, u"ab"}, DecodeCase{"LoneLeadByte", {0xE2}, u""}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });
} // namespace
