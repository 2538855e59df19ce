#include "world/definitions/QMObjectDefinition.h"
#include "files/assets/Blob.h"
#include "tests/world/definitions/DefinitionTestFixture.h"
#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/ObjectDefinitionTables.h"
#include "world/definitions/QMAnimationAppearanceFilter.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/definitions/QMObjectDefinitionBinaryFactory.h"
#include "world/definitions/QMShaderTexture.h"

#include <cstring>

namespace
{
class QMObjectDefinitionTest : public DefinitionTest
{
protected:
    std::shared_ptr<QMObjectDefinitionBase> Read(const RecordBytes& bytes, bool& ok)
    {
        std::shared_ptr<QMObjectDefinitionBase> definition = m_factory.CreateEmpty();
        uint32_t cursor = 0;
        ok = true;
        m_factory.ReadRecord(*definition, MakeRecordBlob(bytes), cursor, ok);
        m_cursor = cursor;
        return definition;
    }
    static std::shared_ptr<QMObjectDefinition> Full(const std::shared_ptr<QMObjectDefinitionBase>& definition)
    {
        return std::dynamic_pointer_cast<QMObjectDefinition>(definition);
    }

    QMObjectDefinitionBinaryFactory m_factory;
    uint32_t m_cursor = 0;
};

ShaderRecord Shader(uint32_t nameId, uint32_t textureA, uint32_t textureB)
{
    ShaderRecord shader;
    shader.mode = 3;
    shader.nameId = nameId;
    shader.textures = {{textureA, 7, 2.5f, 8, 9}, {textureB, 1, 16.0f, 1, 1}};
    shader.ints = {10, -20};
    shader.floats = {0.5f, 1.5f, 2.5f};
    return shader;
}

TEST_F(QMObjectDefinitionTest, EveryFieldOfAFullRecordIsReadBack)
{
    ObjectDefinitionRecord r;
    r.nameId = Id("smoke.nif");
    r.artId = 0x1234;
    r.selectFirst = 5;
    r.flagB = 1;
    r.firstValue = 2.0f;
    r.secondValue = 3.0f;
    r.secondInt = -4;
    r.rgb = 0x102030;
    r.thirdValue = 6.5f;
    r.sequenceId = 412;
    r.definitionByte = 0xAB;
    r.lightValue1 = 0.75f;
    r.lightInt = 9;
    r.lightValue2 = 1.25f;
    r.lightValue3 = -1.0f;
    r.options = 0x8002;
    r.tileFlags = 0x10000000240ull;
    r.flags2 = 0x8000000000000001ull;
    r.countValue = 17;
    r.blockA = {1, 2, 3, 4, 5, 6};
    r.blockB = {7, 8, 9, 10, 11, 12};
    r.properties = {{0, 50}, {3, 6}, {0, 90}};
    r.properties2 = {{11, 22}};
    r.artByAmount = {{1, 100}, {2, 101}, {6, 102}};
    r.filters = {{0, {{400, 5}, {401, 6}, {400, 7}}}, {1, {}, -1, 33}, {2, {{400, 55}}}};
    r.sittingPresent = 1;
    r.sitting = {0x55, 2, 3, 4, 5, 6};
    r.customValue = 0xDEADBEEF;
    r.shaders[0] = Shader(Id("QMWaterShader"), Id("Data/WorldArt/a.dds"), Id("Data/WorldArt/b.dds"));
    r.shaders[3] = Shader(Id("smoke.nif"), Id("Data/WorldArt/b.dds"), Id("Data/WorldArt/a.dds"));
    r.effects = {WriteSoundEffect(5), WriteEarthquakeEffect(1, 2, 3)};
    const RecordBytes bytes = WriteObjectDefinition(r);

    bool ok = false;
    std::shared_ptr<QMObjectDefinitionBase> d = Read(bytes, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m_cursor, bytes.size());
    EXPECT_STREQ(d->GetName(), "smoke.nif");
    EXPECT_EQ(d->GetArtId(), 0x1234u);
    EXPECT_TRUE(d->GetSelectFirst());
    EXPECT_TRUE(d->GetFlagB());
    EXPECT_FLOAT_EQ(d->GetFirstValue(), 2.0f);
    EXPECT_FLOAT_EQ(d->GetSecondValue(), 3.0f);
    EXPECT_FLOAT_EQ(d->GetSelectedValue(), 2.0f);
    EXPECT_EQ(d->GetSecondInt(), -4);
    EXPECT_TRUE(d->HasSecondGroup());
    EXPECT_EQ(d->GetRgb(), 0x102030u);
    EXPECT_FLOAT_EQ(d->GetThirdValue(), 6.5f);
    EXPECT_EQ(d->GetSequenceId(), 412);
    EXPECT_EQ(d->GetDefinitionByte(), 0xAB);
    EXPECT_FLOAT_EQ(d->GetLightValue1(), 0.75f);
    EXPECT_EQ(d->GetLightInt(), 9);
    EXPECT_FLOAT_EQ(d->GetLightValue2(), 1.25f);
    EXPECT_FLOAT_EQ(d->GetLightValue3(), -1.0f);
    EXPECT_TRUE(d->HasLightData());
    EXPECT_EQ(d->GetOptions(), 0x8002u);
    EXPECT_EQ(d->GetTileFlags(), 0x10000000240ull);
    EXPECT_EQ(d->GetFlags2(), 0x8000000000000001ull);
    EXPECT_TRUE(d->HasFlags2(0x8000000000000000ull));
    EXPECT_EQ(d->GetCountValue(), 17u);
    EXPECT_EQ(d->GetBlockA(), (IQMObjectDefinition::Block{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(d->GetBlockB(), (IQMObjectDefinition::Block{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(d->GetProperty(0), 90u); // the repeated key overwrote
    EXPECT_EQ(d->GetProperty(3), 6u);
    EXPECT_FALSE(d->HasProperty(1));
    EXPECT_EQ(d->GetProperty2(11), 22u);
    EXPECT_TRUE(d->HasTileData());
    EXPECT_TRUE(d->HasTileData2());
    EXPECT_EQ(d->GetArtForAmount(5), 101u);
    EXPECT_EQ(d->GetAppearanceFilterCount(), 3u);
    EXPECT_TRUE(d->HasSittingData());
    EXPECT_EQ(d->GetSittingValue1(), 0x55u);
    EXPECT_EQ(d->GetSittingValue6(), 6u);
    EXPECT_TRUE(d->HasCustomValue());
    EXPECT_EQ(d->GetCustomValue(), 0xDEADBEEFu);

    ASSERT_NE(d->GetShader0(), nullptr);
    EXPECT_EQ(d->GetShader1(), nullptr);
    EXPECT_EQ(d->GetShader2(), nullptr);
    ASSERT_NE(d->GetLightShader(), nullptr);
    EXPECT_STREQ(d->GetShader0Name(), "QMWaterShader");
    EXPECT_EQ(d->GetShader1Name(), nullptr);
    EXPECT_STREQ(d->GetLightShaderName(), "smoke.nif");
    const std::shared_ptr<IQMShaderDefinition> shader = d->GetShader0();
    EXPECT_EQ(shader->GetImplementation(), 3u);
    ASSERT_EQ(shader->GetTextureCount(), 2u);
    EXPECT_EQ(shader->GetTexture(0)->path, "Data/WorldArt/a.dds");
    EXPECT_EQ(shader->GetTexture(0)->kind, 7u);
    EXPECT_FLOAT_EQ(shader->GetTexture(0)->tilingSize, 2.5f);
    EXPECT_EQ(shader->GetTexture(0)->further, 8u);
    EXPECT_EQ(shader->GetTexture(0)->coordinateSet, 9u);
    EXPECT_EQ(shader->GetTechniqueValues()[0], 10);
    EXPECT_EQ(shader->GetTechniqueValues()[1], -20);
    EXPECT_FLOAT_EQ(shader->GetTweakValues()[2], 2.5f);

    ASSERT_EQ(d->GetEffectCount(), 2u);
    auto sound = std::dynamic_pointer_cast<QMSoundEffectDefinition>(d->GetEffect(0));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSoundId(), 5u);
    EXPECT_EQ(d->GetEffect(1)->GetType(), kEffectKindEarthquake);
    EXPECT_EQ(d->GetEffect(2), nullptr);

    // The water shader's sprite texture is its second one.
    std::shared_ptr<QMShaderTexture> location = d->GetTextureLocation();
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->path, "Data/WorldArt/b.dds");
    EXPECT_NE(location, shader->GetTexture(1));
}

TEST_F(QMObjectDefinitionTest, AnEmptySectionRecordKeepsTheConstructionValues)
{
    const RecordBytes bytes = WriteObjectDefinition({});
    ASSERT_EQ(bytes.size(), 145u);
    bool ok = false;
    std::shared_ptr<QMObjectDefinitionBase> d = Read(bytes, ok);
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(d->GetFirstValue(), 1.0f);
    EXPECT_FLOAT_EQ(d->GetSecondValue(), 1.5f);
    EXPECT_FLOAT_EQ(d->GetSelectedValue(), 1.5f);
    EXPECT_FALSE(d->HasSecondGroup());
    EXPECT_FALSE(d->HasLightData());
    EXPECT_EQ(d->GetRgb(), 0xFFFFFFu);
    EXPECT_EQ(d->GetSequenceId(), 400);
    EXPECT_EQ(d->GetCountValue(), 1u);
    EXPECT_FALSE(d->HasTileData());
    EXPECT_FALSE(d->HasSittingData());
    EXPECT_EQ(d->GetSittingValue1(), 0u);
    // Every read definition has a custom value.
    EXPECT_TRUE(d->HasCustomValue());
    EXPECT_EQ(d->GetEffectCount(), 0u);
    EXPECT_EQ(d->GetTextureLocation(), nullptr);
}

TEST_F(QMObjectDefinitionTest, ArtByAmountStopsAtTheFirstThresholdAboveTheAmount)
{
    ObjectDefinitionRecord r;
    r.artId = 99;
    r.artByAmount = {{1, 100}, {2, 101}, {6, 102}};
    bool ok = false;
    std::shared_ptr<QMObjectDefinitionBase> d = Read(WriteObjectDefinition(r), ok);
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 99},  {1, 100}, {2, 101},
                                                   {5, 101}, {6, 102}, {60000, 102}};
    for (const auto& [amount, art] : cases)
        EXPECT_EQ(d->GetArtForAmount(amount), art) << amount;
}

TEST_F(QMObjectDefinitionTest, RaceAndGenderDefaultWhenTheirPropertiesAreAbsent)
{
    QMObjectDefinition d;
    EXPECT_FALSE(d.HasRace());
    EXPECT_FALSE(d.HasGender());
    EXPECT_EQ(d.GetRace(), 1u);
    EXPECT_EQ(d.GetGender(), 0u);
    d.SetProperty(9, 2);
    d.SetProperty(10, 1);
    EXPECT_EQ(d.GetRace(), 2u);
    EXPECT_EQ(d.GetGender(), 1u);
}

TEST_F(QMObjectDefinitionTest, VersionThreeIsReadButReportedBad)
{
    ObjectDefinitionRecord r;
    r.version = 3;
    r.artId = 77;
    r.properties = {{3, 12}};
    bool ok = true;
    std::shared_ptr<QMObjectDefinitionBase> d = Read(WriteObjectDefinition(r), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(d->GetArtId(), 77u);
    EXPECT_EQ(d->GetProperty(3), 12u);
}

TEST_F(QMObjectDefinitionTest, SittingPresentByteTwoStillReadsTheSixValuesButClearsOk)
{
    ObjectDefinitionRecord r;
    r.sittingPresent = 2;
    r.sitting = {1, 2, 3, 4, 5, 6};
    r.customValue = 0x01020304;
    bool ok = true;
    std::shared_ptr<QMObjectDefinitionBase> d = Read(WriteObjectDefinition(r), ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(d->HasSittingData());
    EXPECT_EQ(d->GetSittingValue3(), 3u);
    EXPECT_EQ(d->GetSittingValue6(), 6u);
    EXPECT_EQ(d->GetCustomValue(), 0x01020304u); // the rest stayed in step
}

TEST_F(QMObjectDefinitionTest, AnUnknownFilterKindIsReadAsAnAnimationFilterAndClearsOk)
{
    ObjectDefinitionRecord r;
    r.filters = {{7, {{400, 3}}}, {0, {}}}; // the second, with no pairs, attaches nothing
    r.customValue = 42;
    bool ok = true;
    std::shared_ptr<QMObjectDefinitionBase> d = Read(WriteObjectDefinition(r), ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(d->GetAppearanceFilterCount(), 1u);
    EXPECT_EQ(d->GetAppearanceFilter(0)->GetKind(), 2u);
    EXPECT_EQ(d->GetCustomValue(), 42u);
}

TEST_F(QMObjectDefinitionTest, OptionQueriesReportBitsTwelveThirteenTenElevenInTheMiddle)
{
    QMObjectDefinition d;
    const uint32_t expectedBits[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15};
    for (uint32_t slot = 0; slot < 15; ++slot)
    {
        d.SetOptions(1u << expectedBits[slot]);
        for (uint32_t other = 0; other < 15; ++other)
            EXPECT_EQ(d.GetOptionFlag(other), other == slot) << slot << " " << other;
    }
    d.SetOptions(0xFFFFFFFF);
    EXPECT_FALSE(d.GetOptionFlag(15));
}

TEST_F(QMObjectDefinitionTest, OptionsFromFlagsAddTheirBitsInArgumentOrder)
{
    QMObjectDefinition d;
    std::array<bool, 15> flags{};
    d.SetOptionsFromFlags(flags);
    EXPECT_EQ(d.GetOptions(), 0x1u);
    flags[0] = true;
    d.SetOptionsFromFlags(flags);
    EXPECT_EQ(d.GetOptions(), 0x11u);
    flags.fill(true);
    d.SetOptionsFromFlags(flags);
    EXPECT_EQ(d.GetOptions(), 0xFFFFu);
    flags.fill(false);
    flags[1] = true;
    flags[14] = true;
    d.SetOptionsFromFlags(flags);
    EXPECT_EQ(d.GetOptions(), 0x1u | 0x20u | 0x8000u);
}

TEST_F(QMObjectDefinitionTest, TileFlagMaskTestsNeedEveryBitAndPassWithNoBits)
{
    QMObjectDefinition d;
    d.SetTileFlags(0x240);
    EXPECT_TRUE(d.HasTileFlags(0));
    EXPECT_TRUE(d.HasTileFlags(0x40));
    EXPECT_TRUE(d.HasTileFlags(0x240));
    EXPECT_FALSE(d.HasTileFlags(0x241));
    EXPECT_TRUE(d.HasFlags2(0));
    EXPECT_FALSE(d.HasFlags2(1));
}

TEST_F(QMObjectDefinitionTest, TextureLocationUsesTheSecondShaderWithoutSelectFirst)
{
    ObjectDefinitionRecord r;
    r.shaders[0] = Shader(Id("QMWaterShader"), Id("Data/WorldArt/a.dds"), Id("Data/WorldArt/b.dds"));
    r.shaders[1] = Shader(Id("smoke.nif"), Id("Data/WorldArt/b.dds"), Id("Data/WorldArt/a.dds"));
    bool ok = false;
    std::shared_ptr<QMObjectDefinitionBase> d = Read(WriteObjectDefinition(r), ok);
    ASSERT_NE(d->GetTextureLocation(), nullptr);
    EXPECT_EQ(d->GetTextureLocation()->path, "Data/WorldArt/b.dds");

    // A first shader not named "QMWaterShader" gives its first texture.
    r.selectFirst = 1;
    r.shaders[0] = Shader(Id("smoke.nif"), Id("Data/WorldArt/a.dds"), Id("Data/WorldArt/b.dds"));
    d = Read(WriteObjectDefinition(r), ok);
    EXPECT_EQ(d->GetTextureLocation()->path, "Data/WorldArt/a.dds");
}

TEST_F(QMObjectDefinitionTest, TheBaseFactoryReadsShadersAndEffectsInStepButKeepsNone)
{
    ObjectDefinitionRecord r;
    r.shaders[0] = Shader(Id("smoke.nif"), 1, 2);
    r.effects = {WriteSoundEffect(1)};
    QMObjectDefinitionBinaryBaseFactory base;
    auto asset = base.CreateAssetFromRecord(6, 1, 6u << 24, MakeRecordBlob(WriteObjectDefinition(r)));
    auto d = std::dynamic_pointer_cast<QMObjectDefinitionBase>(asset);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<QMObjectDefinition>(asset), nullptr);
    EXPECT_EQ(d->GetShader0(), nullptr);
    EXPECT_EQ(d->GetEffectCount(), 0u);
    EXPECT_TRUE(d->HasCustomValue());
    EXPECT_TRUE(d->CanRelease());
}

TEST_F(QMObjectDefinitionTest, TheRegisteredFactoryBuildsFullDefinitionsTheCacheNeverReleases)
{
    QMObjectDefinitionBinaryFactory factory;
    EXPECT_EQ(factory.GetFormat(), 1u);
    EXPECT_EQ(factory.CreateAssetFromRecord(6, 1, 6u << 24, nullptr), nullptr);
    ObjectDefinitionRecord r;
    r.effects = {WriteSoundEffect(1), WriteBareEffectKind(4)};
    auto asset = factory.CreateAssetFromRecord(6, 1, 6u << 24, MakeRecordBlob(WriteObjectDefinition(r)));
    auto d = std::dynamic_pointer_cast<QMObjectDefinition>(asset);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->CanRelease());
    // The unsupported effect is not kept as an empty entry.
    EXPECT_EQ(d->GetEffectCount(), 1u);
    EXPECT_GT(d->GetMemorySize(), sizeof(QMObjectDefinitionBase));
}

TEST_F(QMObjectDefinitionTest, EveryCutOfARecordGivesADefinitionAndClearsOk)
{
    ObjectDefinitionRecord r;
    r.properties = {{3, 6}};
    r.properties2 = {{1, 2}};
    r.artByAmount = {{1, 100}};
    r.filters = {{0, {{400, 5}}}, {1, {}, 1, 3}};
    r.sittingPresent = 1;
    r.shaders[2] = Shader(Id("smoke.nif"), 1, 2);
    r.effects = {WriteWaitEffect({WriteSoundEffect(1)}, 1, 2, 1)};
    const RecordBytes whole = WriteObjectDefinition(r);
    bool ok = false;
    Read(whole, ok);
    ASSERT_TRUE(ok);
    for (size_t size = 0; size < whole.size(); ++size)
    {
        SCOPED_TRACE(size);
        std::shared_ptr<QMObjectDefinitionBase> d =
            Read(RecordBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), ok);
        EXPECT_FALSE(ok);
        EXPECT_LE(m_cursor, size);
        EXPECT_NE(d, nullptr);
    }
}

TEST_F(QMObjectDefinitionTest, HugeSectionCountsOverAShortRecordEndQuickly)
{
    RecordBytes bytes = WriteObjectDefinition({});
    bytes.resize(kObjectDefinitionHeadSize + 2); // the two property counts
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF})
        bytes.push_back(b); // art-by-amount count
    bool ok = true;
    std::shared_ptr<QMObjectDefinitionBase> d = Read(bytes, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(d->GetArtForAmount(5), 0u);
}

TEST(ObjectDefinitionTablesTest, TileFlagAndPropertyNamesAreExact)
{
    EXPECT_EQ(kTileFlagNameCount, 41u);
    const std::tuple<uint32_t, const char*, uint64_t> flags[] = {
        {0, "background", 0x1},
        {6, "impassable", 0x40},
        {9, "surface", 0x200},
        {16, "article_the", 0xC000},
        {17, "article", 0xC000},
        {21, "nohouse", 0x100000000},
        {22, "usenewart", 0x80000},
        {28, "hover_over", 0x2000000},
        {29, "nodraw", 0x200000000},
        {36, "alphablend", 0x800000000},
        {39, "playAnimOnce", 0x8000000000},
        {40, "multiMovable", 0x10000000000},
    };
    for (const auto& [index, name, value] : flags)
    {
        EXPECT_STREQ(GetTileFlagName(index), name);
        EXPECT_EQ(GetTileFlagValue(index), value);
    }
    EXPECT_STREQ(GetTileFlagName(41), "");
    EXPECT_EQ(GetTileFlagValue(41), 0u);
    const char* properties[] = {"weight", "quality", "quantity",   "height", "value",  "acwc",
                                "slot",   "hue",     "appearance", "race",   "gender", "paperdoll"};
    for (uint32_t i = 0; i < 12; ++i)
    {
        EXPECT_STREQ(GetPropertyName(i), properties[i]);
        EXPECT_EQ(GetPropertyId(i), i);
    }
    EXPECT_STREQ(GetPropertyName(12), "");
    EXPECT_EQ(GetPropertyId(12), 12u);
}
} // namespace
