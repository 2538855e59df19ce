// House designs: the 0xD8 fields, the plane header, and the three template formats with their
// length checks.
#include "world/multis/MultiTemplates.h"

#include "tests/world/multis/MultiTestMessages.h"

#include <gtest/gtest.h>

TEST(MultiTemplatesTest, PlaneHeaderSplitsKindIndexAndTwelveBitLengths)
{
    const uint8_t header[4] = {0x21, 0x34, 0x10, 0x52};
    const MultiPlaneHeader plane = ParseMultiPlaneHeader(header);
    EXPECT_EQ(plane.kind, 2);
    EXPECT_EQ(plane.index, 1);
    EXPECT_EQ(plane.uncompressedLength, 0x534u);
    EXPECT_EQ(plane.compressedLength, 0x210u);
}

TEST(MultiTemplatesTest, DesignFieldsAreReadBigEndianAndDataIsCutToWhatArrived)
{
    // format 3, flag 1, serial 0x40000010, revision 7, 2 tiles, 10 bytes announced, 3 present.
    const QMNetMessageReceivePtr message =
        MultiMessage(0xD8, {3, 1, 0x40, 0, 0, 0x10, 0, 0, 0, 7, 0, 2, 0, 10, 0xAA, 0xBB, 0xCC});
    const HouseDesignFields fields = ReadHouseDesignFields(*message);
    EXPECT_EQ(fields.format, 3);
    EXPECT_EQ(fields.housingCommandFlag, 1);
    EXPECT_EQ(fields.serial, 0x40000010u);
    EXPECT_EQ(fields.revision, 7u);
    EXPECT_EQ(fields.tileCount, 2);
    EXPECT_EQ(fields.dataLength, 10);
    EXPECT_EQ(fields.data, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));
}

TEST(MultiTemplatesTest, AnEmptyDesignMessageKeepsTheDefaults)
{
    const HouseDesignFields fields = ReadHouseDesignFields(*MultiMessage(0xD8, {}));
    EXPECT_EQ(fields.format, kNoTemplateFormat);
    EXPECT_EQ(fields.housingCommandFlag, 0);
    EXPECT_EQ(fields.serial, 0u);
    EXPECT_TRUE(fields.data.empty());
}

TEST(MultiTemplatesTest, FormatZeroTakesTileCountEntriesAndRefusesAShortDesign)
{
    const std::vector<uint8_t> data = {0x12, 0x34, 1, 2, 3, 0x00, 0x05, 0xFF, 0xFE, 0x10, 0x99};
    DecodedMultiPlane plane;
    ASSERT_TRUE(DecodeMultiTemplateV0(data.data(), data.size(), 2, plane));
    EXPECT_EQ(plane.bytes.size(), 10u);
    ASSERT_TRUE(DecodeMultiTemplateV0(data.data(), data.size(), 0, plane));
    EXPECT_TRUE(plane.bytes.empty());
    EXPECT_FALSE(DecodeMultiTemplateV0(data.data(), data.size(), 3, plane));
}

TEST(MultiTemplatesTest, FormatOneInflatesItsBlock)
{
    const std::vector<uint8_t> raw = {0x12, 0x34, 1, 2, 3, 0x00, 0x05, 0xFF, 0xFE, 0x10};
    const std::vector<uint8_t> packed = DeflateBytes(raw);
    std::vector<uint8_t> design = {0, static_cast<uint8_t>(raw.size()),
                                   static_cast<uint8_t>(packed.size() >> 8),
                                   static_cast<uint8_t>(packed.size())};
    design.insert(design.end(), packed.begin(), packed.end());
    DecodedMultiPlane plane;
    ASSERT_TRUE(DecodeMultiTemplateV1(design.data(), design.size(), plane));
    EXPECT_EQ(plane.bytes, raw);
}

TEST(MultiTemplatesTest, FormatOneRefusesShortBlocksAndBadStreams)
{
    const std::vector<uint8_t> raw(20, 7);
    const std::vector<uint8_t> packed = DeflateBytes(raw);
    std::vector<uint8_t> design = {0, 20, 0, static_cast<uint8_t>(packed.size() + 1)};
    design.insert(design.end(), packed.begin(), packed.end());
    DecodedMultiPlane plane;
    EXPECT_FALSE(DecodeMultiTemplateV1(design.data(), design.size(), plane)) << "longer than the data";
    std::vector<uint8_t> garbage = {0, 20, 0, 4, 1, 2, 3, 4};
    EXPECT_FALSE(DecodeMultiTemplateV1(garbage.data(), garbage.size(), plane));
    std::vector<uint8_t> tooSmall = {0, 5, 0, static_cast<uint8_t>(packed.size())};
    tooSmall.insert(tooSmall.end(), packed.begin(), packed.end());
    EXPECT_FALSE(DecodeMultiTemplateV1(tooSmall.data(), tooSmall.size(), plane)) << "output buffer too small";
}

TEST(MultiTemplatesTest, FormatThreeDecodesEveryPlaneOrNone)
{
    std::vector<uint8_t> design = {2};
    AppendDesignPlane(design, 0, 0, {0x00, 0x10, 1, 1, 0});
    AppendDesignPlane(design, 1, 5, {0x00, 0x20, 2, 2});
    std::vector<DecodedMultiPlane> planes;
    ASSERT_TRUE(DecodeMultiTemplateV3(design.data(), design.size(), planes));
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(planes[1].kind, 1);
    EXPECT_EQ(planes[1].index, 5);
    EXPECT_EQ(planes[1].bytes, (std::vector<uint8_t>{0x00, 0x20, 2, 2}));

    std::vector<uint8_t> cut(design.begin(), design.end() - 1);
    EXPECT_FALSE(DecodeMultiTemplateV3(cut.data(), cut.size(), planes));
    std::vector<uint8_t> missingPlane = design;
    missingPlane[0] = 3;
    EXPECT_FALSE(DecodeMultiTemplateV3(missingPlane.data(), missingPlane.size(), planes));
    std::vector<uint8_t> noPlanes = {0};
    EXPECT_TRUE(DecodeMultiTemplateV3(noPlanes.data(), noPlanes.size(), planes));
    EXPECT_TRUE(planes.empty());
}
