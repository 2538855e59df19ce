#include "files/assets/AssetMap.h"
#include "files/assets/BinaryAsset.h"
#include "files/assets/BitmaskFileNameMapper.h"
#include "files/assets/PatternFileNameMapper.h"
#include "files/assets/ResourceTypeRegistry.h"
#include "files/assets/SimpleFileNameMapper.h"
#include "tests/support/AssetTestData.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class FormatHandler final : public AssetFactory
{
public:
    explicit FormatHandler(uint32_t format) : m_format(format) {}
    std::shared_ptr<IAsset> CreateAssetFromRecord(uint8_t, uint32_t, uint32_t,
                                                  const std::shared_ptr<Blob>& blob) override
    {
        return std::make_shared<BinaryAsset>(blob);
    }
    uint32_t GetFormat() const override { return m_format; }

private:
    uint32_t m_format;
};

class AssetMapTest : public ::testing::Test
{
protected:
    AssetMapTest()
    {
        m_map.Register(std::make_shared<PatternFileNameMapper>(&m_registry));
        m_map.Register(std::make_shared<SimpleFileNameMapper>(&m_registry));
        m_map.Register(std::make_shared<BitmaskFileNameMapper>(&m_registry));
    }
    std::string Map(uint32_t number, uint32_t typeId)
    {
        FileMapping mapping;
        if (!m_map.Lookup(number, typeId << 24, mapping))
            return "<none>";
        return mapping.fileName;
    }

    ScopedWorkingFolder m_folder;
    ResourceTypeRegistry m_registry;
    AssetMap m_map;
};

TEST_F(AssetMapTest, SimpleMappingAppliesOnlyWhenItsFormatIsTheActiveHandlers)
{
    m_map.LoadFromText(
        R"(<map><simplemap resourcetype="23" resourcenumber="2" filename="f/two.bin" fileFormat="packed"/></map>)");
    EXPECT_EQ(Map(2, 23), "<none>"); // the fallback reads raw
    m_registry.Register(23, std::make_shared<FormatHandler>(kFormatPacked));
    FileMapping mapping;
    ASSERT_TRUE(m_map.Lookup(2, 23u << 24, mapping));
    EXPECT_EQ(mapping.fileName, "f/two.bin");
    EXPECT_EQ(mapping.assetId, (uint64_t{23} << 56) + 2);
    EXPECT_EQ(mapping.resourceTypeId, 23);
    EXPECT_EQ(mapping.packed, kFormatPacked);
    m_registry.Register(23, std::make_shared<FormatHandler>(kFormatRaw));
    EXPECT_EQ(Map(2, 23), "<none>");
}

TEST_F(AssetMapTest, SimpleMappingByIdKeepsTheResourceTypeAttribute)
{
    // "id" is read only when "resourcenumber" is absent or not a number.
    const uint64_t id = (uint64_t{5} << 56) + 9;
    m_map.LoadFromText(
        ("<map><simplemap resourcetype=\"7\" resourcenumber=\"x\" id=\"" + std::to_string(id) +
         "\" filename=\"nine\"/><simplemap resourcetype=\"5\" resourcenumber=\"9\" filename=\"later\"/>"
         "<simplemap resourcetype=\"5\" resourcenumber=\"9\" filename=\"latest\"/></map>")
            .c_str());
    FileMapping mapping;
    ASSERT_TRUE(m_map.Lookup(9, 5u << 24, mapping));
    EXPECT_EQ(mapping.fileName, "latest"); // a later entry for the same pair replaces earlier ones
    EXPECT_EQ(mapping.resourceTypeId, 5);
}

TEST_F(AssetMapTest, PatternBuildsDirectoryPrefixPaddedNumberAndSuffix)
{
    m_map.LoadFromText(
        R"(<map><patternmap resourcetype="4" directory="a/" prefix="b" padding="8" suffix=".bin"/>
                              <patternmap resourcetype="6" directory="a/" prefix="b" padding="0" suffix=".bin"/></map>)");
    EXPECT_EQ(Map(42, 4), "a/b00000042.bin");
    EXPECT_EQ(Map(42, 6), "a/b42.bin");
    EXPECT_EQ(Map(42, 7), "<none>");
}

TEST_F(AssetMapTest, PatternMatchSearchesLooseFilesAndFallsThroughWhenNothingMatches)
{
    ASSERT_TRUE(m_folder.Folder().WriteFile("tex/Item_0042_v2.DDS", std::string("x")));
    m_map.LoadFromText(R"(<map>
        <patternmap resourcetype="1" directory="tex/" prefix="none_" suffix="*" patternMatch="1"/>
        <patternmap resourcetype="1" directory="tex/" prefix="item_" padding="4" suffix="_*.dds" patternMatch="1"/>
        <patternmap resourcetype="2" directory="tex/" prefix="none_" suffix="*" patternMatch="1"/>
        <patternmap resourcetype="2" directory="fallback/" suffix=".bin"/></map>)");
    EXPECT_EQ(Map(42, 1), "tex/Item_0042_v2.DDS");
    EXPECT_EQ(Map(43, 1), "<none>");
    EXPECT_EQ(Map(42, 2), "fallback/42.bin");
}

TEST_F(AssetMapTest, BitmaskBuildsFoldersAndPiecesFromBitFields)
{
    m_map.LoadFromText(R"(<map><bitmaskmap resourcetype="9" directory="d/" suffix=".x">
        <section mask="F00" isDirectory="1" padding="2"/>
        <other mask="F"/>
        <section mask="0" prefix="dropped"/>
        <section mask="FF" padding="3"/></bitmaskmap></map>)");
    EXPECT_EQ(Map(0x507, 9), "d/05/007.x");
}

TEST_F(AssetMapTest, BitmaskDirectoryPatternTakesTheFoundFolderName)
{
    ASSERT_TRUE(m_folder.Folder().WriteFile("d/05_grass/f.x", std::string("x")));
    m_map.LoadFromText(R"(<map><bitmaskmap resourcetype="9" directory="d/" suffix=".x">
        <section mask="F00" isDirectory="1" patternMatch="1" padding="2"/>
        <section mask="FF" prefix="f"/></bitmaskmap></map>)");
    EXPECT_EQ(Map(0x500, 9), "d/05_grass/f0.x");
    EXPECT_EQ(Map(0x600, 9), "d/06/f0.x");
}

TEST_F(AssetMapTest, PatternMappersComeBeforeSimpleOnes)
{
    m_map.LoadFromText(R"(<map><simplemap resourcetype="3" resourcenumber="1" filename="simple"/>
                              <patternmap resourcetype="3" prefix="p"/></map>)");
    EXPECT_EQ(Map(1, 3), "p1");
}

TEST_F(AssetMapTest, MalformedTextLeavesTheMappersEmpty)
{
    for (const char* text : {"", "<", "<map><simplemap", "not xml at all", "<map/>",
                             "<map><patternmap padding=\"4294967295\" resourcetype=\"1\"/></map>"})
    {
        m_map.LoadFromText(text);
        EXPECT_EQ(Map(1, 3), "<none>") << text;
    }
    // A huge padding is bounded rather than honoured.
    EXPECT_LE(Map(1, 1).size(), 64u);
}

TEST_F(AssetMapTest, TextCutInsideACharacterKeepsTheMappingsBeforeTheCut)
{
    m_map.LoadFromText("<map><simplemap resourcetype=\"3\" resourcenumber=\"1\" filename=\"simple\"/>\xE3");
    EXPECT_EQ(Map(1, 3), "simple");
}

TEST_F(AssetMapTest, MapNestedTooDeeplyIsRefusedWhole)
{
    std::string text = "<map><simplemap resourcetype=\"3\" resourcenumber=\"1\" filename=\"simple\"/>";
    for (int i = 0; i < 300; ++i)
        text += "<x>";
    m_map.LoadFromText(text.c_str());
    EXPECT_EQ(Map(1, 3), "<none>");
}
} // namespace
