// Weapon-trail files: the trail's attributes with their defaults, the texture slots chosen by
// type, and files that cannot be read.
#include "effects/framework/WeaponTrailDefinition.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct TrailColour
{
    float red, green, blue, alpha;
};

void ExpectTrailColour(const WeaponTrailDefinition& definition, const TrailColour& colour)
{
    EXPECT_FLOAT_EQ(definition.m_fRed, colour.red);
    EXPECT_FLOAT_EQ(definition.m_fGreen, colour.green);
    EXPECT_FLOAT_EQ(definition.m_fBlue, colour.blue);
    EXPECT_FLOAT_EQ(definition.m_fAlpha, colour.alpha);
}

WeaponTrailDefinition ParseTrail(const std::string& text)
{
    WeaponTrailDefinition definition;
    definition.Parse(text.data(), text.size());
    return definition;
}

TEST(WeaponTrailDefinitionTest, TheTrailElementGivesLengthFadeAndColourOrTheirDefaults)
{
    struct Case
    {
        const char* text;
        float length;
        float fade;
        TrailColour colour;
    };
    const Case cases[] = {
        {R"(<Trail fadetime="500"/>)", 200.0f, 0.5f, {1.0f, 1.0f, 1.0f, 1.0f}},
        {R"(<Slash/>)", 200.0f, 0.2f, {1.0f, 1.0f, 1.0f, 1.0f}},
        {R"(<Slash length="75.5" red="51" green="0" blue="102" alpha="204"/>)",
         75.5f,
         0.2f,
         {51.0f / 255.0f, 0.0f, 102.0f / 255.0f, 204.0f / 255.0f}},
        // Unreadable numbers keep their defaults.
        {R"(<Slash length="long" fadetime="x" red="bright"/>)", 200.0f, 0.2f, {1.0f, 1.0f, 1.0f, 1.0f}},
        // Nothing parses: the construction defaults.
        {"", 200.0f, 200.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"<Slash length=\"5\"", 200.0f, 200.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"\x01\xff<<>>", 200.0f, 200.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const WeaponTrailDefinition definition = ParseTrail(c.text);
        EXPECT_FLOAT_EQ(definition.m_fLength, c.length);
        EXPECT_FLOAT_EQ(definition.m_fFadeTime, c.fade);
        ExpectTrailColour(definition, c.colour);
    }
}

TEST(WeaponTrailDefinitionTest, TextureElementsFillTheSlotOfTheirType)
{
    const WeaponTrailDefinition definition = ParseTrail(R"(<Slash>
        <Texture type="base" filename="first.dds" rows="2"/>
        <TEXTURE type="BASE" filename="second.dds" rows="2" columns="3" fps="4"/>
        <texture type="Detail" filename="streak.dds" scrollU="0.5" scrollV="-2" factorU="3" factorV="0.25"/>
        <Texture type="glow" filename="glow.dds"/>
        <Texture type="dark"/>
        <Texture filename="untyped.dds"/>
        <Picture type="dark" filename="other.dds"/>
    </Slash>)");

    // The later base replaces the earlier one whole.
    EXPECT_EQ(definition.m_kBase.m_kFileName, "second.dds");
    EXPECT_EQ(definition.m_kBase.m_iRows, 2);
    EXPECT_EQ(definition.m_kBase.m_iColumns, 3);
    EXPECT_FLOAT_EQ(definition.m_kBase.m_fFrameRate, 4.0f);
    EXPECT_FLOAT_EQ(definition.m_kBase.m_fScrollU, 0.0f);
    EXPECT_FLOAT_EQ(definition.m_kBase.m_fFactorV, 1.0f);

    EXPECT_EQ(definition.m_kDetail.m_kFileName, "streak.dds");
    EXPECT_FLOAT_EQ(definition.m_kDetail.m_fScrollU, 0.5f);
    EXPECT_FLOAT_EQ(definition.m_kDetail.m_fScrollV, -2.0f);
    EXPECT_FLOAT_EQ(definition.m_kDetail.m_fFactorU, 3.0f);
    EXPECT_FLOAT_EQ(definition.m_kDetail.m_fFactorV, 0.25f);
    EXPECT_EQ(definition.m_kDetail.m_iRows, 1);
    EXPECT_EQ(definition.m_kDetail.m_iColumns, 1);
    EXPECT_FLOAT_EQ(definition.m_kDetail.m_fFrameRate, 0.25f);

    // Unknown types, missing names and other elements leave the dark slot undescribed.
    EXPECT_TRUE(definition.m_kDark.m_kFileName.empty());
    EXPECT_EQ(definition.m_kDark.m_iRows, 0);
    EXPECT_EQ(definition.m_kDark.m_iColumns, 0);
    EXPECT_FLOAT_EQ(definition.m_kDark.m_fFrameRate, 0.0f);
    EXPECT_FLOAT_EQ(definition.m_kDark.m_fScrollU, 0.0f);
    EXPECT_FLOAT_EQ(definition.m_kDark.m_fFactorU, 1.0f);
}

TEST(WeaponTrailDefinitionTest, FilesAreReadThroughTheFileSystem)
{
    ScopedTempFolder folder;
    const std::string text =
        R"(<Slash length="90" fadetime="250" blue="0"><Texture type="base" filename="arc.dds"/></Slash>)";
    QmpWriter writer;
    writer.Add("Data/Effects/Trails/Arc.xml", std::vector<uint8_t>(text.begin(), text.end()), 0);
    const std::string archive = folder.Path() + "/trails.qmp";
    ASSERT_TRUE(writer.WriteFile(archive));
    ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));

    WeaponTrailDefinition read;
    read.Read("Data\\Effects\\Trails\\Arc.xml");
    EXPECT_FLOAT_EQ(read.m_fLength, 90.0f);
    EXPECT_FLOAT_EQ(read.m_fFadeTime, 0.25f);
    ExpectTrailColour(read, {1.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(read.m_kBase.m_kFileName, "arc.dds");

    for (const char* missing : {"Data/Effects/Trails/Missing.xml", static_cast<const char*>(nullptr)})
    {
        WeaponTrailDefinition definition;
        definition.Read(missing);
        EXPECT_FLOAT_EQ(definition.m_fLength, 200.0f);
        EXPECT_FLOAT_EQ(definition.m_fFadeTime, 200.0f);
        ExpectTrailColour(definition, {0.0f, 0.0f, 0.0f, 0.0f});
    }
    FileSystem::UnmountAllArchives();
}
} // namespace
