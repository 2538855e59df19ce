// Sprite art descriptions: filling from a definition, the quads and their texture coordinates,
// positions, hues, copies, the cache and the shared sprite properties.
#include "render/world/SpriteArtInfo.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiStencilProperty.h"
#include "render/components/HueManager.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"

#include <gtest/gtest.h>

namespace
{
using qm::test::ArtArchive;

constexpr float kPx = kSpritePixelSize;
constexpr const char* kArtTexture = "Data\\SpriteArt\\a.tga";

std::shared_ptr<QMObjectDefinition> MakeArtDefinition(uint32_t artId, const IQMObjectDefinition::Block& art,
                                                      const char* texture = kArtTexture)
{
    auto definition = std::make_shared<QMObjectDefinition>();
    definition->SetArtId(artId);
    definition->SetBlockA(art);
    definition->SetShader0(MakeQMShaderFilename(texture));
    return definition;
}

IQMObjectDefinition::Block ArtExtents(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ax,
                                      int32_t ay)
{
    return {static_cast<uint32_t>(left),   static_cast<uint32_t>(top), static_cast<uint32_t>(right),
            static_cast<uint32_t>(bottom), static_cast<uint32_t>(ax),  static_cast<uint32_t>(ay)};
}

// Corners in the test camera's frame: (0, upward, across).
void ExpectArtCorners(const SpriteQuad& quad, const std::array<std::pair<float, float>, 4>& acrossUp)
{
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(quad.corners[i].x, 0.0f, 1e-6f);
        EXPECT_NEAR(quad.corners[i].y, acrossUp[i].second, 1e-6f);
        EXPECT_NEAR(quad.corners[i].z, acrossUp[i].first, 1e-6f);
        EXPECT_NEAR(quad.second[i * 2], quad.corners[i].x - 0.5f, 1e-6f);
        EXPECT_NEAR(quad.second[i * 2 + 1], quad.corners[i].z + 0.5f, 1e-6f);
    }
}

void ExpectArtUv(const SpriteQuad& quad, float uL, float uR, float vT, float vB)
{
    const std::array<float, 8> expected = {uL, vT, uR, vT, uL, vB, uR, vB};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(quad.uv[i], expected[i]) << i;
}

class SpriteArtInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_archive.AddTexture("Data/SpriteArt/a.tga", 64, 32);
        m_archive.AddTexture("Data/SpriteArt/tile.tga", 44, 44);
        m_archive.AddTexture(std::string("Data/SystemTextures/missing.tga"), 16, 8);
        ASSERT_TRUE(m_archive.Mount());
    }

    qm::test::SpriteArtEngine m_engine;
    ArtArchive m_archive;
};

TEST_F(SpriteArtInfoTest, MainQuadFromTheExtentsScaleAndTexture)
{
    auto definition = MakeArtDefinition(700, ArtExtents(8, 4, 41, 29, -16, 2));
    definition->SetFirstValue(1.5f);
    definition->SetTileFlags(kArtFlagFoliage);
    std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(false, *definition);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->artId, 700);
    EXPECT_EQ(art->artKind, kArtKindPlain);
    EXPECT_FLOAT_EQ(art->scale, 1.5f);
    EXPECT_EQ(art->listState, 1u | kListStateBlended);
    EXPECT_EQ(art->shaderDefinition, definition->GetShader0());
    // Widths and heights are whole scaled pixels: 33 x 1.5 = 49.5 gives 49, 25 x 1.5 gives 37.
    ExpectArtCorners(
        art->mainQuad,
        {{{-24 * kPx, 34 * kPx}, {25 * kPx, 34 * kPx}, {-24 * kPx, -3 * kPx}, {25 * kPx, -3 * kPx}}});
    ExpectArtUv(art->mainQuad, 8.0f / 64.0f, 41.0f / 64.0f, 1.0f - 4.0f / 32.0f, 1.0f - 29.0f / 32.0f);
    EXPECT_TRUE(art->extraQuads.empty());
    EXPECT_EQ(art->alternateExtents, nullptr);
    EXPECT_FLOAT_EQ(art->red, 1.0f);
    EXPECT_EQ(art->inNormalList, 1);
}

TEST_F(SpriteArtInfoTest, TileArtWithoutExtentsIs44Square)
{
    auto definition = MakeArtDefinition(701, ArtExtents(0, 0, 10, 10, 0, 0));
    definition->SetTileFlags(kArtFlagTileArt);
    definition->SetShader1(MakeQMShaderFilename("Data\\SpriteArt\\tile.tga"));
    definition->SetBlockB(ArtExtents(1, 2, 3, 4, 5, 6));
    std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(false, *definition);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->artKind, kArtKindTile);
    EXPECT_EQ(art->shaderDefinition, definition->GetShader1());
    EXPECT_FLOAT_EQ(art->scale, 1.5f);
    EXPECT_EQ(art->extents.right, 44);
    EXPECT_EQ(art->extents.bottom, 44);
    EXPECT_EQ(art->extents.left, 0);
    // 44 pixels at scale 1.5 span one cell's diagonal.
    ExpectArtCorners(art->mainQuad,
                     {{{0.0f, 66 * kPx}, {66 * kPx, 66 * kPx}, {0.0f, 0.0f}, {66 * kPx, 0.0f}}});
    ExpectArtUv(art->mainQuad, 0.0f, 1.0f, 1.0f, 0.0f);

    // With extents (the second flag): right and bottom grow by one.
    ReleaseSpriteArt();
    definition->SetFlagB(true);
    definition->SetBlockB(ArtExtents(0, 0, 43, 43, -22, 0));
    art = AcquireSpriteArtInfo(false, *definition);
    EXPECT_EQ(art->extents.right, 44);
    EXPECT_EQ(art->extents.bottom, 44);
    EXPECT_EQ(art->extents.anchorX, -22);

    // Forced plain art ignores the tile art, once the cache is empty.
    ReleaseSpriteArt();
    art = AcquireSpriteArtInfo(true, *definition);
    EXPECT_EQ(art->artKind, kArtKindPlain);
    EXPECT_EQ(art->extents.right, 10);
}

TEST_F(SpriteArtInfoTest, ScaledArtTakesTwoThirdsOfTheScaleAndHalfAgainTheExtents)
{
    auto definition = MakeArtDefinition(702, ArtExtents(0, 0, 21, 31, -3, 1));
    definition->SetFirstValue(0.9f);
    definition->SetShader2(MakeQMShaderFilename(kArtTexture));
    definition->SetTileFlags(kArtFlagGround);
    std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(false, *definition);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->artKind, kArtKindScaled);
    EXPECT_NEAR(art->scale, 0.6f, 1e-6f);
    EXPECT_EQ(art->shaderDefinition, definition->GetShader2());
    EXPECT_EQ(art->extents.right, 31); // 21 x 1.5 = 31.5
    EXPECT_EQ(art->extents.bottom, 46);
    EXPECT_EQ(art->extents.anchorX, -3);
    // Not tile art: the ground bit is cleared and a normal quad is built.
    EXPECT_FALSE(art->HasArtFlags(kArtFlagGround));
    EXPECT_FLOAT_EQ(art->mainQuad.uv[2], 31.0f / 64.0f);
}

TEST_F(SpriteArtInfoTest, GroundTilesGetTheFixedDiamond)
{
    auto definition = MakeArtDefinition(703, ArtExtents(0, 0, 10, 10, 0, 0));
    definition->SetTileFlags(kArtFlagTileArt | kArtFlagGround | kArtFlagBlended);
    definition->SetThirdValue(2.5f);
    for (const float scale : {1.5f, 1.0f})
    {
        SCOPED_TRACE(scale);
        ReleaseSpriteArt();
        definition->SetSecondValue(scale);
        std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(false, *definition);
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->artKind, kArtKindTile);
        EXPECT_FLOAT_EQ(art->definitionValue, 2.5f);
        EXPECT_EQ(art->listState, scale != 1.0f ? 9u : 1u);
        ExpectArtCorners(
            art->mainQuad,
            {{{0.707105f, 1.4742099f}, {1.4742099f, 0.707105f}, {-0.06f, 0.707105f}, {0.707105f, -0.06f}}});
        ExpectArtUv(art->mainQuad, 0.0f, 1.0f, 1.0f, 0.0f);
    }
}

TEST_F(SpriteArtInfoTest, AlternateExtentsOfLayoutsOneAndEight)
{
    struct Case
    {
        int32_t kind;
        SpriteArtExtents expected;
    };
    // ArtExtents 0..40 x 0..60 anchored at (-20, 0), layout offset 6: half the width is 20.
    for (const Case c : {Case{1, {0, 0, 14, 60, -20, 0}}, Case{8, {14, 0, 40, 60, -6, 0}}, Case{3, {}}})
    {
        SCOPED_TRACE(c.kind);
        ReleaseSpriteArt();
        auto definition = MakeArtDefinition(704, ArtExtents(0, 0, 40, 60, -20, 0));
        definition->SetSecondInt(c.kind | 6 << 8);
        std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(false, *definition);
        ASSERT_NE(art, nullptr);
        if (c.kind == 3)
        {
            EXPECT_EQ(art->alternateExtents, nullptr);
            EXPECT_TRUE(art->extraQuads.empty());
            continue;
        }
        ASSERT_NE(art->alternateExtents, nullptr);
        const SpriteArtExtents& alt = *art->alternateExtents;
        EXPECT_EQ(
            (std::array<int32_t, 6>{alt.left, alt.top, alt.right, alt.bottom, alt.anchorX, alt.anchorY}),
            (std::array<int32_t, 6>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom,
                                    c.expected.anchorX, c.expected.anchorY}));
        ASSERT_EQ(art->extraQuads.size(), 1u);
        const SpriteQuad& quad = art->extraQuads[0];
        const float width = static_cast<float>(c.expected.right - c.expected.left);
        const float l = static_cast<float>(c.expected.anchorX) * kPx;
        // Pushed towards the camera along the view direction (x here).
        for (const NiPoint3& corner : quad.corners)
            EXPECT_NEAR(corner.x, -0.00006f, 1e-9f);
        EXPECT_NEAR(quad.corners[0].z, l, 1e-6f);
        EXPECT_NEAR(quad.corners[1].z, width * kPx + l, 1e-6f);
        EXPECT_NEAR(quad.corners[0].y, 60 * kPx, 1e-6f);
        EXPECT_FLOAT_EQ(quad.uv[0], static_cast<float>(c.expected.left) / 64.0f);
    }
}

TEST_F(SpriteArtInfoTest, AnUnloadableOrUnconfinedTextureShowsTheMissingTexture)
{
    struct Case
    {
        const char* path;
        float width;
    };
    // The missing texture is 16 x 8, a.tga 64 x 32.
    for (const Case c :
         {Case{kArtTexture, 64.0f}, Case{"Data\\SpriteArt\\none.tga", 16.0f},
          Case{"..\\Data\\SpriteArt\\a.tga", 16.0f}, Case{"Data\\..\\Data\\SpriteArt\\a.tga", 16.0f},
          Case{"C:\\Data\\SpriteArt\\a.tga", 16.0f}, Case{"\\Data\\SpriteArt\\a.tga", 16.0f},
          Case{"/Data/SpriteArt/a.tga", 16.0f}, Case{"", 16.0f}})
    {
        SCOPED_TRACE(c.path);
        ReleaseSpriteArt();
        auto definition = MakeArtDefinition(705, ArtExtents(0, 0, 8, 8, 0, 0), c.path);
        std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(false, *definition);
        ASSERT_NE(art, nullptr);
        EXPECT_FLOAT_EQ(art->mainQuad.uv[2], 8.0f / c.width);
    }
    // No shader definition at all.
    ReleaseSpriteArt();
    auto bare = MakeArtDefinition(706, ArtExtents(0, 0, 8, 8, 0, 0));
    bare->SetShader0(nullptr);
    EXPECT_FLOAT_EQ(AcquireSpriteArtInfo(false, *bare)->mainQuad.uv[2], 0.5f);
}

TEST_F(SpriteArtInfoTest, WithoutEvenTheMissingTextureTheQuadsStayAsTheyWere)
{
    FileSystem::UnmountAllArchives();
    auto definition = MakeArtDefinition(707, ArtExtents(0, 0, 8, 8, 0, 0));
    std::unique_ptr<SpriteArtInfo> art = AcquireSpriteArtInfo(false, *definition);
    ASSERT_NE(art, nullptr);
    for (const NiPoint3& corner : art->mainQuad.corners)
        EXPECT_EQ(corner.x + corner.y + corner.z, 0.0f);
    EXPECT_EQ(art->mainQuad.uv, (std::array<float, 8>{}));
}

TEST(ConfinedTexturePathTest, OnlyRelativePathsWithoutParentPartsAreConfined)
{
    for (const char* good : {"Data\\SpriteArt\\a.tga", "a.tga", "Data/x..y/a.tga", "Data\\...\\a.tga"})
        EXPECT_TRUE(IsConfinedTexturePath(good)) << good;
    for (const char* bad : {"", "..", "..\\a.tga", "Data/../a.tga", "Data\\..", "C:a.tga", "c:\\a.tga",
                            "\\a.tga", "/a.tga", "Data\\..\\..\\etc\\passwd"})
        EXPECT_FALSE(IsConfinedTexturePath(bad)) << bad;
}

TEST(SpriteArtPositionTest, WorldAndScreenPlacement)
{
    SetSpriteArtCamera(qm::test::SpriteArtEngine::TestCameraRotation(), NiPoint3(1.0f, 0.0f, 0.0f),
                       NiPoint3(0.1f, -0.9f, 0.2f));
    SpriteArtInfo art;
    art.extents = {0, 10, 40, 51, 5, 7};
    art.offset = NiPoint3(1.0f, 1.0f, 1.0f);
    art.SetPosition(10, 20, 5, false);
    const float h = -(5.0f * 0.12856454f);
    EXPECT_FLOAT_EQ(art.worldPosition.x, 10.0f + 0.1f * h + 0.5f);
    EXPECT_FLOAT_EQ(art.worldPosition.y, -0.9f * h);
    EXPECT_FLOAT_EQ(art.worldPosition.z, -20.0f + 0.2f * h - 1.5f);
    EXPECT_EQ(art.screenPlacement, 0.0f);
    EXPECT_EQ(art.offset.x + art.offset.y + art.offset.z, 0.0f);
    EXPECT_EQ(art.cellZ, 5);

    art.SetWorldPosition(3.0f, 4.0f, 5.0f);
    EXPECT_FLOAT_EQ(art.worldPosition.x, 3.5f);
    EXPECT_FLOAT_EQ(art.worldPosition.z, 3.5f);

    art.worldPosition.y = 9.0f;
    art.SetPosition(100, 50, 0, true);
    // Half of 41 truncates to 20.
    EXPECT_FLOAT_EQ(art.worldPosition.x, 95.0f * 0.032141134f - 0.85f);
    EXPECT_FLOAT_EQ(art.worldPosition.z, -(20.0f + 7.0f + 50.0f) * 0.032141134f - 0.1f);
    EXPECT_FLOAT_EQ(art.worldPosition.y, 9.0f);
    EXPECT_FLOAT_EQ(art.screenPlacement, 0.7853982f);
    art.SetWorldPosition(3.0f, 4.0f, 5.0f);
    EXPECT_FLOAT_EQ(art.worldPosition.x, 95.0f * 0.032141134f - 0.85f);

    // Upside-down extents halve toward zero: -41 gives -20.
    art.extents = {0, 51, 40, 10, 5, 7};
    art.SetPosition(100, 50, 0, true);
    EXPECT_FLOAT_EQ(art.worldPosition.z, -(-20.0f + 7.0f + 50.0f) * 0.032141134f - 0.1f);
}

TEST(SpriteArtPositionTest, OffsetTileTextureMovesOnlyRescaledGroundTiles)
{
    SpriteArtInfo art;
    art.artFlags = kArtFlagGround;
    art.artKind = kArtKindTile;
    art.scale = 2.0f;
    art.mainQuad.uv = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    art.cellX = 3;
    art.cellY = 4;
    art.OffsetTileTexture();
    EXPECT_EQ(art.mainQuad.uv, (std::array<float, 8>{3.0f, -3.0f, 4.0f, -3.0f, 3.0f, -4.0f, 4.0f, -4.0f}));
    art.scale = 1.0f;
    art.OffsetTileTexture();
    EXPECT_FLOAT_EQ(art.mainQuad.uv[0], 3.0f);
}

TEST(SpriteArtHueTest, HueZeroIsWhiteAndAHueTakesItsRepresentativeColour)
{
    ArtArchive archive;
    HueBitmap hue = MakeDemoHue(9);
    hue.representative = 0x80FF3300u; // red 0, green 0x33, blue 0xFF, alpha 0x80
    archive.Add(qm::test::HueImageName(9), WriteHueBitmap(hue))
        .AddText("data/definitions/hues/huenames.csv", "9\n");
    ASSERT_TRUE(archive.Mount());
    ASSERT_TRUE(HueManager::Load(false));
    SpriteArtInfo art;
    art.SetHue(9);
    EXPECT_EQ(art.hue, 9);
    EXPECT_FLOAT_EQ(art.red, 0.0f);
    EXPECT_FLOAT_EQ(art.green, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(art.blue, 1.0f);
    EXPECT_FLOAT_EQ(art.alpha, 0x80 / 255.0f);
    art.SetHue(0);
    EXPECT_EQ(art.hue, 0);
    EXPECT_EQ((std::array<float, 4>{art.red, art.green, art.blue, art.alpha}),
              (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
    HueManager::Clear();
}

TEST(SpriteArtCopyTest, CopiesAreDeepButShareTheShaderDefinition)
{
    SetSpriteArtCamera(qm::test::SpriteArtEngine::TestCameraRotation(), NiPoint3(0.0f, 0.0f, -1.0f),
                       NiPoint3(0.0f, -1.0f, 0.0f));
    SpriteArtInfo source;
    source.artId = 42;
    source.shaderDefinition = MakeQMShaderFilename(kArtTexture);
    source.alternateExtents = std::make_unique<SpriteArtExtents>(SpriteArtExtents{1, 2, 3, 4, 5, 6});
    source.extraQuads.resize(2);
    source.extraQuads[1].uv[3] = 0.5f;
    source.cameraDirection = NiPoint3(7.0f, 8.0f, 9.0f);
    source.alwaysShown = 1;
    source.objectId = 0x1234567890ull;

    SpriteArtInfo copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.artId, 42);
    EXPECT_EQ(copy.shaderDefinition, source.shaderDefinition);
    ASSERT_NE(copy.alternateExtents, nullptr);
    EXPECT_NE(copy.alternateExtents.get(), source.alternateExtents.get());
    EXPECT_EQ(copy.alternateExtents->anchorY, 6);
    ASSERT_EQ(copy.extraQuads.size(), 2u);
    EXPECT_FLOAT_EQ(copy.extraQuads[1].uv[3], 0.5f);
    EXPECT_FLOAT_EQ(copy.cameraDirection.x, 7.0f);
    EXPECT_EQ(copy.alwaysShown, 0);
    EXPECT_EQ(copy.objectId, 0x1234567890ull);

    SpriteArtInfo camera;
    camera.CopyWithCamera(source);
    EXPECT_EQ(
        (std::array<float, 3>{camera.cameraDirection.x, camera.cameraDirection.y, camera.cameraDirection.z}),
        (std::array<float, 3>{0.0f, 0.0f, -1.0f}));

    copy.Release();
    EXPECT_EQ(copy.alternateExtents, nullptr);
    EXPECT_TRUE(copy.extraQuads.empty());
    EXPECT_EQ(copy.shaderDefinition, nullptr);
    EXPECT_EQ(source.shaderDefinition.use_count(), 2); // the source and the camera copy

    auto* owned = new SpriteArtInfo;
    owned->CopyFrom(source);
    DeleteSpriteArtInfo(owned);
    EXPECT_EQ(source.shaderDefinition.use_count(), 2);
}

TEST_F(SpriteArtInfoTest, TheCacheKeyIsTheArtIdAndReleaseEmptiesIt)
{
    auto definition = MakeArtDefinition(708, ArtExtents(0, 0, 10, 10, 0, 0));
    definition->SetTileFlags(kArtFlagTileArt);
    definition->SetShader1(MakeQMShaderFilename("Data\\SpriteArt\\tile.tga"));
    const uint32_t generation = GetSpriteArtGeneration();
    std::unique_ptr<SpriteArtInfo> first = AcquireSpriteArtInfo(false, *definition);
    std::unique_ptr<SpriteArtInfo> plain = AcquireSpriteArtInfo(true, *definition);
    EXPECT_EQ(GetSpriteArtCacheSize(), 1u);
    EXPECT_NE(first.get(), plain.get());
    EXPECT_EQ(plain->artKind, kArtKindTile);
    const SpriteArtInfo* cached = AcquireCachedSpriteArt(true, *definition);
    EXPECT_EQ(AcquireCachedSpriteArt(false, *definition), cached);
    ReleaseSpriteArt();
    EXPECT_EQ(GetSpriteArtCacheSize(), 0u);
    EXPECT_EQ(GetSpriteArtGeneration(), generation + 1);
    EXPECT_EQ(AcquireSpriteArtInfo(true, *definition)->artKind, kArtKindPlain);
}

TEST_F(SpriteArtInfoTest, SharedAlphaPropertiesByBlendingAndCategory)
{
    NiAlphaProperty* blended = GetSpriteAlphaProperty(true);
    ASSERT_NE(blended, nullptr);
    EXPECT_EQ(blended->GetFlags(), 0x12ED);
    EXPECT_EQ(blended->GetTestRef(), 0);
    EXPECT_EQ(GetSpriteAlphaProperty(true), blended);
    NiAlphaProperty* opaque = GetSpriteAlphaProperty(false);
    EXPECT_NE(opaque, blended);
    EXPECT_FALSE(opaque->GetAlphaBlending());
    EXPECT_TRUE(opaque->GetAlphaTesting());

    struct Case
    {
        uint32_t category;
        NiAlphaProperty::AlphaFunction source;
        NiAlphaProperty::AlphaFunction destination;
    };
    for (const Case c : {Case{1, NiAlphaProperty::ALPHA_ZERO, NiAlphaProperty::ALPHA_SRCCOLOR},
                         Case{2, NiAlphaProperty::ALPHA_SRCALPHA, NiAlphaProperty::ALPHA_ONE},
                         Case{3, NiAlphaProperty::ALPHA_SRCALPHA, NiAlphaProperty::ALPHA_ONE},
                         Case{5, NiAlphaProperty::ALPHA_SRCCOLOR, NiAlphaProperty::ALPHA_INVSRCALPHA},
                         Case{6, NiAlphaProperty::ALPHA_ZERO, NiAlphaProperty::ALPHA_INVSRCALPHA},
                         Case{4, NiAlphaProperty::ALPHA_SRCCOLOR, NiAlphaProperty::ALPHA_INVSRCALPHA},
                         Case{9, NiAlphaProperty::ALPHA_SRCCOLOR, NiAlphaProperty::ALPHA_INVSRCALPHA}})
    {
        SCOPED_TRACE(c.category);
        NiAlphaProperty* property = GetSpriteCategoryAlphaProperty(c.category);
        ASSERT_NE(property, nullptr);
        EXPECT_TRUE(property->GetAlphaBlending());
        EXPECT_EQ(property->GetSrcBlendMode(), c.source);
        EXPECT_EQ(property->GetDestBlendMode(), c.destination);
        EXPECT_TRUE(property->GetAlphaTesting());
        EXPECT_EQ(property->GetTestMode(), NiAlphaProperty::TEST_GREATER);
    }
    EXPECT_EQ(GetSpriteCategoryAlphaProperty(2), GetSpriteCategoryAlphaProperty(3));
    EXPECT_EQ(GetSpriteCategoryAlphaProperty(4), GetSpriteCategoryAlphaProperty(9));
    EXPECT_NE(GetSpriteCategoryAlphaProperty(5), GetSpriteCategoryAlphaProperty(4));
}

TEST_F(SpriteArtInfoTest, SharedStencilPropertiesByListAndArtFlags)
{
    struct Case
    {
        bool normalList;
        uint64_t flags;
        uint32_t function;
        uint32_t reference;
        uint32_t pass;
    };
    for (const Case c : {Case{true, kArtFlagRoof, 4, 255, 3}, Case{false, kArtFlagBridge, 7, 0, 1},
                         Case{false, kArtFlagRoof, 7, 0, 1}, Case{false, 0x1, 7, 1, 2}})
    {
        SCOPED_TRACE(c.flags);
        NiStencilProperty* stencil = GetSpriteStencilProperty(c.normalList, c.flags);
        ASSERT_NE(stencil, nullptr);
        EXPECT_TRUE(stencil->GetStencilOn());
        EXPECT_EQ(stencil->GetStencilFunction(), c.function);
        EXPECT_EQ(stencil->GetStencilReference(), c.reference);
        EXPECT_EQ(stencil->GetStencilPassAction(), c.pass);
        EXPECT_EQ(stencil->GetStencilFailAction(), 0u);
        EXPECT_EQ(stencil->GetStencilPassZFailAction(), 0u);
    }
    NiPointer<NiStencilProperty> held = GetSpriteStencilProperty(true, 0);
    ReleaseSpriteArt();
    // Made afresh after the release; the old one lives on with its holder.
    EXPECT_NE(GetSpriteStencilProperty(true, 0), held);
    EXPECT_EQ(held->GetStencilReference(), 255u);
}
TEST_F(SpriteArtInfoTest, TheMaskOfAnObjectsArtIsItsThirdTexture)
{
    std::string path = "unchanged";
    auto two = MakeArtDefinition(709, ArtExtents(0, 0, 8, 8, 0, 0));
    two->SetShader0(MakeQMShaderFilenameLegacy(kArtTexture, ""));
    EXPECT_FALSE(GetSpriteArtMaskPath(*two, path));
    EXPECT_EQ(path, "unchanged");

    auto three = MakeArtDefinition(710, ArtExtents(0, 0, 8, 8, 0, 0));
    three->SetShader0(MakeQMShaderFilenameLegacy(kArtTexture, "Build\\GumpArtMask\\00000710.dds"));
    EXPECT_TRUE(GetSpriteArtMaskPath(*three, path));
    EXPECT_EQ(path, "Build\\GumpArtMask\\00000710.dds");

    auto outside = MakeArtDefinition(711, ArtExtents(0, 0, 8, 8, 0, 0));
    outside->SetShader0(MakeQMShaderFilenameLegacy(kArtTexture, "..\\mask.dds"));
    EXPECT_FALSE(GetSpriteArtMaskPath(*outside, path));
}
} // namespace
