// Figure parts: the mode table, priorities, image and geometry references, the reader's
// component rules and the record's layout and byte order.
#include "tools/assetdb/character/FigureParts.h"

#include "assetdb/database/Database.h"
#include "tools/assetdb/character/CharacterMeshes.h"
#include "tools/assetdb/character/XmlReading.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tessmor;
using CorvAssets::Database;

namespace figure_parts_test
{
// A parsed figure part and the database it registered its sources in.
struct ReadPart
{
    explicit ReadPart(const std::string& body, const char* root = "<figpart>", const char* end = "</figpart>")
    {
        const std::string text = root + body + end;
        record = ParseFigurePartFile(db, text.data(), text.size());
    }
    int32_t Count(uint32_t offset) const { return GetInt32(record.get() + offset); }
    int32_t Decals() const { return Count(24); }
    int32_t Geometry() const { return Count(32); }
    int32_t Attachments() const { return Count(40); }
    uint8_t* Decal(int32_t n) { return GetFigurePartDecal(record.get(), n); }
    uint8_t* Geom(int32_t n) { return GetFigurePartGeometry(record.get(), n); }
    uint8_t* Attachment(int32_t n) { return GetFigurePartAttachment(record.get(), n); }
    int Png(const char* name) { return db.GetSourceIndex(name, false, CorvAssets::kKindFigures, 0, "png"); }

    Database db;
    std::unique_ptr<uint8_t[]> record;
};

void ExpectReference(const uint8_t* decal, uint32_t offset, int32_t first, int32_t second, const char* what)
{
    const ImageReference reference = GetDecalReference(decal, offset);
    EXPECT_EQ(reference.first, first) << what;
    EXPECT_EQ(reference.second, second) << what;
}

TEST(FigurePartModeTest, ModeSetsPutTheirValueBitsInTheHeaderMask)
{
    ReadPart part("<mode_set category=\"hair\" value=\"helm\"/>");
    ASSERT_NE(part.record, nullptr);
    EXPECT_EQ(part.Count(20), 0x4);
    ReadPart both(
        "<mode_set category=\"hair\" value=\"helm\"/><mode_set category=\"underwear\" value=\"notop\"/>"
        "<mode_set category=\"Hair\" value=\"none\"/><mode_set category=\"underwear\" value=\"bare\"/>");
    EXPECT_EQ(both.Count(20), 0x24);
    ReadPart later("<mode_set category=\"hair\" value=\"helm\"/><mode_set category=\"hair\" value=\"hat\"/>");
    EXPECT_EQ(later.Count(20), 0x2) << "a later value of the category replaces the earlier";
}

TEST(FigurePartModeTest, TheModeTableAndMaskOperations)
{
    EXPECT_EQ(GetModeCategory("underwear"), 1);
    EXPECT_EQ(GetModeCategory("Hair"), -1) << "names are compared with letter case";
    EXPECT_EQ(GetModeCategory(""), -1) << "categories without values are never found";
    EXPECT_EQ(GetModeValue(0, "none"), 3);
    EXPECT_EQ(GetModeValue(1, "nobottom"), 2);
    EXPECT_EQ(GetModeValue(2, "full"), -1);
    EXPECT_EQ(GetModeValue(8, "full"), -1);
    uint32_t mask = kAllModes;
    SetModeValue(mask, 1, 2);
    EXPECT_EQ(mask, 0xFFFFFF4Fu);
    ClearModeCategory(mask, 0);
    EXPECT_EQ(mask, 0xFFFFFF40u);
    AllowModeValue(mask, 0, 3);
    EXPECT_EQ(mask, 0xFFFFFF48u);
    SetModeValue(mask, 7, -1);
    EXPECT_EQ(mask, 0x0FFFFF48u);
}

TEST(FigurePartReaderTest, PrioritiesAreWholeSignedNumbersWithBlanksAround)
{
    struct Case
    {
        const char* text; // null: no attribute
        int priority;
    };
    const Case cases[] = {{" +7 ", 7}, {"-3", -3}, {"7x", 11},   {"", 11},    {"-", 0},
                          {"+", 0},    {"x7", 11}, {"\t42", 42}, {"4 2", 11}, {nullptr, 11}};
    for (const Case& c : cases)
    {
        TiXmlElement element("geometry");
        if (c.text != nullptr)
            element.SetAttribute("priority", c.text);
        EXPECT_EQ(ReadPriority(&element, 11), c.priority) << (c.text ? c.text : "(none)");
    }
    EXPECT_EQ(ReadPriority(nullptr, 5), 5);
}

TEST(FigurePartReaderTest, ADiffuseImageServesAsTheMaskUnlessTheDecalIsUnmasked)
{
    ReadPart part("<decal location=\"body\"><diffuse imagesrc_male=\"skin_m.png\"/></decal>"
                  "<decal location=\"head\"><unmasked/><diffuse imagesrc_female=\"skin_f.png\"/></decal>");
    ASSERT_EQ(part.Decals(), 2);
    const int male = part.Png("skin_m.png");
    const int female = part.Png("skin_f.png");
    ASSERT_GE(male, 0);
    ASSERT_GE(female, 0);
    uint8_t* first = part.Decal(0);
    EXPECT_EQ(GetInt16(first), 0);
    ExpectReference(first, kDecalDiffuseRef, male, -1, "diffuse");
    ExpectReference(first, kDecalMaskRef, male, -1, "the diffuse becomes the mask");
    EXPECT_EQ(static_cast<uint32_t>(GetInt32(first + kDecalModeMask)), kAllModes);
    uint8_t* second = part.Decal(1);
    EXPECT_EQ(GetInt16(second), 1);
    ExpectReference(second, kDecalMaskRef, -1, -1, "unmasked");
    ExpectReference(second, kDecalDiffuseRef, -1, female, "diffuse");
}

TEST(FigurePartReaderTest, DecalComponentRules)
{
    // A specular colour alone: kept, but neither a mask nor a specular tint.
    ReadPart colour("<decal location=\"body\"><specular color=\"ff8000\"/>"
                    "<speculartint imagesrc_male=\"t.png\"/></decal>");
    ASSERT_EQ(colour.Decals(), 1);
    ExpectReference(colour.Decal(0), kDecalSpecularRef, -1, static_cast<int32_t>(0x80FF8000u), "colour");
    ExpectReference(colour.Decal(0), kDecalMaskRef, -1, -1, "colour is no mask");
    ExpectReference(colour.Decal(0), kDecalSpecularTintRef, -1, -1, "no tint");

    // A flattened normal alone is a component too.
    ReadPart flat("<decal location=\"body\"><normal flatten=\"1\"/></decal>"
                  "<decal location=\"body\"><normal flatten=\"0\"/></decal>");
    ASSERT_EQ(flat.Decals(), 1);
    ExpectReference(flat.Decal(0), kDecalNormalRef, -1, -2, "flat normal");

    // Without any of diffuse, specular, glow or normal there is no decal; a bad location too.
    ReadPart none("<decal location=\"body\"><mask imagesrc_male=\"m.png\"/><tint channel=\"0\"/></decal>"
                  "<decal location=\"elbow\"><diffuse imagesrc_male=\"d.png\"/></decal>"
                  "<decal><diffuse imagesrc_male=\"d.png\"/></decal>");
    EXPECT_EQ(none.Decals(), 0);
    EXPECT_EQ(none.Count(28), 48);

    // Own mask, a diffuse with alpha bits, a channel tint, a specular sharing the diffuse tint,
    // a glow colour and a mode restriction.
    ReadPart full("<decal location=\"xtraa\"><mask imagesrc_female=\"m.png\"/>"
                  "<diffuse imagesrc_male=\"d.png\" alphabits=\"8\"/><tint channel=\"1\"/>"
                  "<specular imagesrc_female=\"s.png\"/><speculartint UseDiffuseTint=\"no\"/>"
                  "<glow color=\"10\"/><mode_info category=\"hair\"><allow value=\"hat\"/>"
                  "<allow value=\"wig\"/></mode_info></decal>");
    ASSERT_EQ(full.Decals(), 1);
    uint8_t* decal = full.Decal(0);
    EXPECT_EQ(GetInt16(decal), 2);
    EXPECT_EQ(GetInt16(decal + 2), 1) << "alpha bits are 0 or 1";
    ExpectReference(decal, kDecalMaskRef, -1, full.Png("m.png"), "own mask");
    ExpectReference(decal, kDecalDiffuseTintRef, -1, -3, "channel 1 tint");
    ExpectReference(decal, kDecalSpecularTintRef, -1, -3, "the diffuse tint");
    ExpectReference(decal, kDecalSpecularRef, -1, full.Png("s.png"), "specular");
    ExpectReference(decal, kDecalGlowRef, -1, static_cast<int32_t>(0x80000010u), "glow colour");
    EXPECT_EQ(static_cast<uint32_t>(GetInt32(decal + kDecalModeMask)), 0xFFFFFFF2u);
}

TEST(FigurePartReaderTest, GeometryEntriesAreKeptPerLocationInLocationOrder)
{
    ReadPart part("<geometry modelsrc_female=\"arm_f.nif\" priority=\"4\">"
                  "<attach location=\"rhand\"/><attach location=\"lhand\" priority=\"-2\"/>"
                  "<attach location=\"nowhere\"/></geometry>"
                  "<geometry model=\"gloves\"><attach location=\"lhand\"/><attach location=\"belt\"/>"
                  "<mode_info category=\"underwear\"/></geometry>"
                  "<geometry><attach location=\"legs\"/></geometry>");
    ASSERT_EQ(part.Geometry(), 3);
    const int32_t arm = GetGeometryIndexByName(part.db, "arm_f.nif", false);
    ASSERT_GE(arm, 0);
    struct Expected
    {
        int32_t first, second;
        uint16_t location;
        int16_t priority;
        uint32_t modes;
    };
    const Expected expected[] = {
        {-1, -1, 1, 0, 0xFFFFFF0Fu},  // belt: the switch has no record, so its index is -1
        {arm, arm, 7, -2, kAllModes}, // lhand: the first geometry there stays
        {arm, arm, 9, 4, kAllModes},  // rhand
    };
    for (int i = 0; i < 3; ++i)
    {
        const uint8_t* entry = part.Geom(i);
        EXPECT_EQ(GetInt32(entry), expected[i].first) << i;
        EXPECT_EQ(GetInt32(entry + 4), expected[i].second) << i;
        EXPECT_EQ(static_cast<uint16_t>(GetInt16(entry + 8)), expected[i].location) << i;
        EXPECT_EQ(GetInt16(entry + 10), expected[i].priority) << i;
        EXPECT_EQ(static_cast<uint32_t>(GetInt32(entry + 12)), expected[i].modes) << i;
    }
}

TEST(FigurePartReaderTest, AttachmentsNameLocationIndexKindAndPart)
{
    ReadPart part("<attachment location=\"rhand\" index=\"3\" type=\"hang\" name=\"sword\"/>"
                  "<attachment location=\"tail\" index=\"1\" type=\"art\"/>"
                  "<attachment location=\"lhand\" index=\"0\" type=\"attach\"/>"
                  "<attachment location=\"lhand\" index=\"1\" type=\"Attach\"/>"
                  "<attachment index=\"1\"/><attachment location=\"lhand\"/>");
    ASSERT_EQ(part.Attachments(), 4);
    const uint8_t expected[4][4] = {{9, 2, 2, 1}, {0xFF, 0, 0, 0}, {7, 0xFF, 1, 1}, {7, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t* entry = part.Attachment(i);
        EXPECT_EQ(std::memcmp(entry, expected[i], 4), 0) << i;
        EXPECT_EQ(GetInt32(entry + 4), -1) << "no figure part record is made from a source";
    }
    EXPECT_GE(part.db.GetSourceIndex("sword", false, CorvAssets::kKindFigures, 0, "figpart"), 0);
}

TEST(FigurePartReaderTest, AnAttachmentPartTakesOneDecalAndOneGeometryAndNoAttachments)
{
    ReadPart part(
        "<decal><glow imagesrc_male=\"g.png\"/></decal><decal><glow imagesrc_male=\"h.png\"/></decal>"
        "<geometry modelsrc_male=\"axe.nif\" priority=\"9\"><attach location=\"rhand\"/></geometry>"
        "<geometry modelsrc_male=\"mace.nif\"/>"
        "<attachment location=\"rhand\" index=\"1\"/>",
        "<FigPart type=\"ATTACHMENT\">", "</FigPart>");
    ASSERT_EQ(part.Decals(), 1);
    EXPECT_EQ(GetInt16(part.Decal(0)), -1);
    ExpectReference(part.Decal(0), kDecalMaskRef, part.Png("g.png"), -1, "the glow becomes the mask");
    ASSERT_EQ(part.Geometry(), 1);
    EXPECT_EQ(static_cast<uint16_t>(GetInt16(part.Geom(0) + 8)), 0xFFFF);
    EXPECT_EQ(GetInt16(part.Geom(0) + 10), 9);
    EXPECT_EQ(GetInt32(part.Geom(0)), GetGeometryIndexByName(part.db, "axe.nif", false));
    EXPECT_EQ(GetGeometryIndexByName(part.db, "mace.nif", false), -1) << "the second geometry is not read";
    EXPECT_EQ(part.Attachments(), 0);
}

TEST(FigurePartReaderTest, GlossCountsOnlyFromOneAndTheLastElementDecides)
{
    ReadPart dull("<specular gloss=\"2.0\"/><specular gloss=\"0.5\"/>");
    EXPECT_EQ(GetFloat(dull.record.get() + 16), 0.0f);
    ReadPart shiny("<specular gloss=\"0.5\"/><specular gloss=\"2.5\"/><specular/>");
    EXPECT_EQ(GetFloat(shiny.record.get() + 16), 2.5f);
}

TEST(FigurePartReaderTest, ADocumentThatIsNoFigurePartGivesTheHeaderOnly)
{
    ReadPart other("<decal location=\"body\"><diffuse imagesrc_male=\"d.png\"/></decal>"
                   "<mode_set category=\"hair\" value=\"helm\"/>",
                   "<figure>", "</figure>");
    ASSERT_NE(other.record, nullptr);
    EXPECT_EQ(FigurePartSize(other.record.get()), kFigurePartHeaderSize);
    const int32_t expected[12] = {-1, 0, 0, 0, 0, 0, 0, 48, 0, 48, 0, 48};
    for (int word = 0; word < 12; ++word)
        EXPECT_EQ(other.Count(4 * static_cast<uint32_t>(word)), expected[word]) << word;
    EXPECT_NE(ReadFigurePart(other.db, nullptr), nullptr);

    Database db;
    EXPECT_EQ(ParseFigurePartFile(db, "<fig", 4), nullptr);
    EXPECT_EQ(ParseFigurePartFile(db, "<figpart><decal></figpart>", 26), nullptr) << "a parse error";
}

TEST(FigurePartRecordTest, TablesFollowTheHeaderAndSwapTwiceRestores)
{
    ReadPart part("<decal location=\"body\"><diffuse imagesrc_male=\"d.png\" /></decal>"
                  "<geometry modelsrc_male=\"a.nif\" priority=\"-2\"><attach location=\"legs\"/></geometry>"
                  "<attachment location=\"rhand\" index=\"2\"/><specular gloss=\"1.5\"/>");
    ASSERT_EQ(FigurePartSize(part.record.get()), 48u + 64 + 16 + 8);
    EXPECT_EQ(part.Count(28), 48);
    EXPECT_EQ(part.Count(36), 112);
    EXPECT_EQ(part.Count(44), 128);
    const size_t size = FigurePartSize(part.record.get());
    const std::vector<uint8_t> unswapped(part.record.get(), part.record.get() + size);
    uint8_t* r = part.record.get();

    SwapFigurePartDecal(part.Decal(0));
    SwapFigurePartGeometry(part.Geom(0));
    SwapFigurePartAttachment(part.Attachment(0));
    SwapFigurePartHeader(r);
    EXPECT_EQ(r[28 + 3], 48) << "the decal offset word is reversed";
    EXPECT_EQ(r[48 + 1], unswapped[48]) << "the location is a 16-bit field";
    EXPECT_EQ(r[128], unswapped[128]) << "the attachment's bytes stay";
    EXPECT_EQ(r[128 + 7], unswapped[128 + 4]);
    EXPECT_EQ(r[112 + 10], unswapped[112 + 11]) << "the priority is a 16-bit field";
    EXPECT_EQ(r[112 + 11], unswapped[112 + 10]);
    EXPECT_EQ(r[112 + 3], unswapped[112]) << "the reference words are 32-bit";
    SwapFigurePartHeader(r);
    SwapFigurePartDecal(part.Decal(0));
    SwapFigurePartGeometry(part.Geom(0));
    SwapFigurePartAttachment(part.Attachment(0));
    EXPECT_TRUE(std::equal(unswapped.begin(), unswapped.end(), r));
}

TEST(FigurePartRecordTest, IndexesComeFromTheSourcesCachedRecord)
{
    Database db;
    EXPECT_EQ(GetFigurePartIndex(db, "Cape.figpart", false), -1);
    EXPECT_EQ(GetFigurePartIndex(db, "Cape.figpart", true), -1) << "nothing is made from a source";
    EXPECT_EQ(db.figureParts.Count(), 0u);
    const std::string text = "<figpart/>";
    uint8_t* record = ParseFigurePartFile(db, text.data(), text.size()).release();
    ASSERT_NE(record, nullptr);
    const int source = db.GetSourceIndex("cape", false, CorvAssets::kKindFigures, 0, "figpart");
    ASSERT_GE(source, 0);
    db.sources[static_cast<size_t>(source)].record = AppendFigurePart(db, record);
    EXPECT_EQ(GetFigurePartIndex(db, "CAPE.figpart", false), 0);
    EXPECT_EQ(GetFigurePartByName(db, "cape", false), record);
    EXPECT_EQ(GetFigurePart(db, 1), nullptr);
    EXPECT_EQ(MakeFigurePartFromSource(db, source), nullptr);
}
} // namespace figure_parts_test
