#include "files/assets/Blob.h"
#include "tests/world/definitions/DefinitionTestFixture.h"
#include "world/definitions/IQMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/definitions/QMTerrainDefinitionBase.h"
#include "world/definitions/QMTerrainDefinitionBinaryFactory.h"

namespace
{
class QMTerrainDefinitionTest : public DefinitionTest
{
protected:
    std::shared_ptr<QMTerrainDefinitionBase> Build(const RecordBytes& bytes)
    {
        return std::dynamic_pointer_cast<QMTerrainDefinitionBase>(
            m_factory.CreateAssetFromRecord(3, 1, 3u << 24, MakeRecordBlob(bytes)));
    }
    QMTerrainDefinitionBinaryFactory m_factory;
};

TEST_F(QMTerrainDefinitionTest, RecordIsReadFieldByField)
{
    TerrainDefinitionRecord r;
    r.nameId = Id("smoke.nif");
    r.value1 = -3;
    r.value2 = 4;
    r.scale = 0.5f;
    r.value4 = 9;
    r.variants = {{7, 70, 0x200000040ull}, {8, 80, 0}, {7, 71, 0x1}};
    ShaderRecord shader;
    shader.nameId = Id("QMWaterShader");
    shader.textures = {{Id("Data/WorldArt/a.dds"), 2, 4.0f, 5, 6}};
    shader.floats = {1.0f};
    r.shader = shader;
    const RecordBytes bytes = WriteTerrainDefinition(r);
    EXPECT_EQ(bytes.size(), 24u + 48u + 1u + 1u + 4u + 1u + 17u + 4u + 8u);

    std::shared_ptr<QMTerrainDefinitionBase> d = Build(bytes);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<QMTerrainDataResourceAsset>(d), nullptr);
    EXPECT_FALSE(d->CanRelease());
    EXPECT_EQ(d->GetName(), "smoke.nif");
    EXPECT_EQ(d->GetValue1(), -3);
    EXPECT_EQ(d->GetValue2(), 4);
    EXPECT_FLOAT_EQ(d->GetScale(), 0.5f);
    EXPECT_EQ(d->GetValue4(), 9);
    ASSERT_EQ(d->GetVariantCount(), 3u);
    EXPECT_EQ(d->FindVariant(7)->variantValue, 70u); // the first of two with that id
    EXPECT_EQ(d->GetVariantAt(2)->variantValue, 71u);
    EXPECT_EQ(d->GetVariantAt(3), nullptr);
    EXPECT_TRUE(d->IsFirstVariantHidden());
    EXPECT_FALSE(d->HasEnabledVariant(7));
    ASSERT_NE(d->GetShader(), nullptr);
    EXPECT_EQ(d->GetShader()->GetShaderName(), "QMWaterShader");
    EXPECT_EQ(d->GetShader()->GetTexture(0)->path, "Data/WorldArt/a.dds");
    EXPECT_FLOAT_EQ(d->GetShader()->GetTweakValues()[0], 1.0f);
}

TEST_F(QMTerrainDefinitionTest, NoVariantsAndNoShaderFindNothing)
{
    const RecordBytes bytes = WriteTerrainDefinition({});
    ASSERT_EQ(bytes.size(), 25u);
    std::shared_ptr<QMTerrainDefinitionBase> d = Build(bytes);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetVariantCount(), 0u);
    EXPECT_FALSE(d->HasVariant(0));
    EXPECT_EQ(d->FindVariant(0), nullptr);
    EXPECT_FALSE(d->IsFirstVariantHidden());
    EXPECT_EQ(d->GetShader(), nullptr);
    d->SetVariantFlags(1, 0, 0); // a missing variant changes nothing
    EXPECT_FLOAT_EQ(d->GetScale(), 1.0f);
}

TEST_F(QMTerrainDefinitionTest, VariantFlagsAreSetAndMasked)
{
    TerrainDefinitionRecord r;
    r.variants = {{1, 0, 0x41}};
    std::shared_ptr<QMTerrainDefinitionBase> d = Build(WriteTerrainDefinition(r));
    d->SetVariantFlags(0x200, 0x2, 1);
    EXPECT_EQ(d->FindVariant(1)->tileFlags, 0x200000241ull);
    d->ClearVariantFlags(0x241, 0, 1);
    EXPECT_EQ(d->FindVariant(1)->tileFlags, 0x241ull);
}

TEST_F(QMTerrainDefinitionTest, CutRecordsKeepTheWholeVariantsAndHugeCountsEndQuickly)
{
    TerrainDefinitionRecord r;
    r.variants = {{1, 10, 0}, {2, 20, 0}};
    const RecordBytes whole = WriteTerrainDefinition(r);
    for (size_t size = 0; size < whole.size(); ++size)
    {
        SCOPED_TRACE(size);
        RecordBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        QMTerrainDataResourceAsset d;
        uint32_t cursor = 0;
        bool ok = true;
        m_factory.ReadRecord(d, *MakeRecordBlob(cut), cursor, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(d.GetVariantCount(), size < 24 ? 0u : std::min<size_t>(2, (size - 24) / 16));
    }
    RecordBytes huge = WriteTerrainDefinition({});
    huge[20] = huge[21] = huge[22] = huge[23] = 0xFF;
    std::shared_ptr<QMTerrainDefinitionBase> d = Build(huge);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetVariantCount(), 0u);
    EXPECT_EQ(m_factory.CreateAssetFromRecord(3, 1, 3u << 24, nullptr), nullptr);
}
} // namespace
