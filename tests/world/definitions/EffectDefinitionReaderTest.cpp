#include "world/definitions/EffectDefinitionReader.h"
#include "files/assets/Blob.h"
#include "tests/world/definitions/DefinitionTestFixture.h"
#include "tools/datalib/RecordWriter.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/EffectBinaryFactories.h"
#include "world/definitions/QMEffectDefinitionCollectionBinaryFactory.h"

#include <typeinfo>

namespace
{
class EffectDefinitionReaderTest : public DefinitionTest
{
protected:
    // Reads one record from the start of the bytes.
    std::shared_ptr<IQMEffectDefinition> Read(const RecordBytes& bytes, bool& ok,
                                              uint32_t* cursorOut = nullptr)
    {
        const std::shared_ptr<Blob> blob = MakeRecordBlob(bytes);
        uint32_t cursor = 0;
        ok = true;
        std::shared_ptr<IQMEffectDefinition> definition = ReadEffectDefinition(blob, cursor, ok);
        if (cursorOut != nullptr)
            *cursorOut = cursor;
        return definition;
    }
    std::shared_ptr<BinaryQMEffectDefinitionCollection> ReadCollection(const RecordBytes& bytes, bool& ok)
    {
        uint32_t cursor = 0;
        ok = true;
        return ReadEffectDefinitionCollection(MakeRecordBlob(bytes), cursor, ok);
    }
    template <typename T> static std::shared_ptr<T> As(const std::shared_ptr<IQMEffectDefinition>& definition)
    {
        return std::dynamic_pointer_cast<T>(definition);
    }
};

TEST_F(EffectDefinitionReaderTest, RegistryHoldsTheTenFactoriesInTheirFixedOrder)
{
    RegisterEffectFactories(); // a second fill changes nothing
    const EffectFactoryRegistry& registry = EffectFactoryRegistry::Get();
    ASSERT_EQ(registry.GetCount(), 10u);
    const uint32_t kinds[] = {0, 1, 2, 7, 10, 11, 12, 17, 16, 15};
    for (size_t i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(registry.GetAt(i)->CanRead(kinds[i]));
        EXPECT_FALSE(registry.GetAt(i)->AcceptsName("anything"));
        EXPECT_EQ(registry.GetAt(i)->CreateFromNamed("anything"), nullptr);
    }
    EXPECT_NE(dynamic_cast<QMParticleEffectBinaryFactory*>(registry.GetAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<QMEarthquakeEffectBinaryFactory*>(registry.GetAt(9)), nullptr);
    for (uint32_t kind : {3u, 4u, 5u, 6u, 8u, 9u, 13u, 14u, 18u, 19u, 0xFFFFFFFFu})
        EXPECT_EQ(registry.FindReader(kind), nullptr) << kind;
}

TEST_F(EffectDefinitionReaderTest, ParticleRecordIsReadFieldByField)
{
    ParticleEffectFields fields;
    fields.nameId = Id("smoke.nif");
    fields.offsetX = 1.5f;
    fields.offsetY = -2.0f;
    fields.offsetZ = 8.0f;
    fields.scale = -3.0f;
    fields.reserved = 2;
    fields.duration = 0.25f;
    fields.loop = 7;
    fields.mode = 1;
    fields.useObjectHue = 9;
    const RecordBytes bytes = WriteParticleEffect(fields);
    ASSERT_EQ(bytes.size(), 4u + 28u);
    bool ok = false;
    uint32_t cursor = 0;
    auto particle = As<QMParticleEffectDefinition>(Read(bytes, ok, &cursor));
    ASSERT_NE(particle, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cursor, bytes.size());
    EXPECT_EQ(particle->GetType(), kEffectKindParticle);
    EXPECT_EQ(particle->GetName(), "smoke.nif");
    EXPECT_FALSE(particle->IsParticleScript());
    EXPECT_FLOAT_EQ(particle->GetOffsetX(), 1.5f);
    EXPECT_FLOAT_EQ(particle->GetOffsetY(), -2.0f);
    EXPECT_FLOAT_EQ(particle->GetOffsetZ(), 8.0f);
    EXPECT_FLOAT_EQ(particle->GetScale(), -3.0f);
    EXPECT_EQ(particle->GetReserved(), 2u);
    EXPECT_FLOAT_EQ(particle->GetDuration(), 0.25f);
    EXPECT_TRUE(particle->GetLoop());
    EXPECT_EQ(particle->GetMode(), 1u);
    EXPECT_TRUE(particle->GetUseObjectHue());
}

TEST_F(EffectDefinitionReaderTest, EmsAnywhereInTheNameMakesAParticleScript)
{
    ParticleEffectFields fields;
    fields.nameId = Id("fire.ems.old");
    bool ok = false;
    auto particle = As<QMParticleEffectDefinition>(Read(WriteParticleEffect(fields), ok));
    ASSERT_NE(particle, nullptr);
    EXPECT_TRUE(particle->IsParticleScript());
}

TEST_F(EffectDefinitionReaderTest, ANameOutsideTheDictionaryIsEmptyAndClearsOk)
{
    ParticleEffectFields fields;
    fields.nameId = OutOfRangeId();
    fields.scale = 2.0f;
    bool ok = true;
    auto particle = As<QMParticleEffectDefinition>(Read(WriteParticleEffect(fields), ok));
    ASSERT_NE(particle, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(particle->GetName(), "");
    EXPECT_FLOAT_EQ(particle->GetScale(), 2.0f);
}

TEST_F(EffectDefinitionReaderTest, SoundEarthquakeAndUserFilterRecordsRoundTrip)
{
    bool ok = false;
    auto sound = As<QMSoundEffectDefinition>(Read(WriteSoundEffect(0x12345, 0.5f), ok));
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(sound->GetSoundId(), 0x12345u);
    EXPECT_FLOAT_EQ(sound->GetValue(), 0.5f);

    auto quake = As<QMEarthquakeEffectDefinition>(Read(WriteEarthquakeEffect(1.25, 3.5, 0.75), ok));
    ASSERT_NE(quake, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(quake->GetAmplitude(), 1.25);
    EXPECT_DOUBLE_EQ(quake->GetDuration(), 3.5);
    EXPECT_DOUBLE_EQ(quake->GetFrequency(), 0.75);

    auto filter = As<QMUserPrefEffectFilterDefinition>(
        Read(WriteUserPrefFilterEffect(0x30, {WriteSoundEffect(1), WriteSoundEffect(2)}), ok));
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(filter->GetMask(), 0x30u);
    ASSERT_EQ(filter->GetList().size(), 2u);
    EXPECT_EQ(As<QMSoundEffectDefinition>(filter->GetList()[1])->GetSoundId(), 2u);
}

TEST_F(EffectDefinitionReaderTest, PositionOffsetBytesAreSignExtended)
{
    std::array<std::pair<int8_t, int8_t>, 8> entries{};
    entries[0] = {-1, -128}; // bytes FF 80
    entries[2] = {5, 6};
    entries[7] = {127, -2};
    const RecordBytes bytes = WritePositionOffsetEffect(entries);
    ASSERT_EQ(bytes[4], 0xFF);
    ASSERT_EQ(bytes[5], 0x80);
    bool ok = false;
    auto offset = As<QMPositionOffsetDefinition>(Read(bytes, ok));
    ASSERT_NE(offset, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(offset->GetFirst()[0], -1);
    EXPECT_EQ(offset->GetSecond()[0], -128);
    EXPECT_EQ(offset->GetFirst()[2], 5);
    EXPECT_EQ(offset->GetSecond()[2], 6);
    EXPECT_EQ(offset->GetFirst()[7], 127);
    EXPECT_EQ(offset->GetSecond()[7], -2);
}

TEST_F(EffectDefinitionReaderTest, WaitRecordKeepsItsListBoundsAndFlag)
{
    bool ok = false;
    auto wait = As<QMWaitCollectionDefinition>(Read(WriteWaitEffect({WriteSoundEffect(3)}, 100, 100, 1), ok));
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(wait->GetList().size(), 1u);
    EXPECT_EQ(wait->GetMinimum(), 100u);
    EXPECT_EQ(wait->GetMaximum(), 100u);
    EXPECT_TRUE(wait->IsAligned());
    // Aligned with equal bounds: the next multiple of the minimum.
    EXPECT_EQ(wait->GetNextDueTime() % 100, 0u);
}

TEST_F(EffectDefinitionReaderTest, FlagBytesOtherThanZeroOrOneCountAsFalseAndClearOk)
{
    bool ok = true;
    auto wait = As<QMWaitCollectionDefinition>(Read(WriteWaitEffect({}, 2000, 4000, 2), ok));
    ASSERT_NE(wait, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(wait->IsAligned());

    ok = true;
    auto flag = As<QMEffectPropertyFlagDefinition>(Read(WritePropertyFlagEffect(3, 0, 7, {}, {}), ok));
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(flag->GetMode());
}

TEST_F(EffectDefinitionReaderTest, PropertyFlagRecordChoosesByPropertyOrByFlags)
{
    bool ok = false;
    auto byProperty = As<QMEffectPropertyFlagDefinition>(
        Read(WritePropertyFlagEffect(
                 1, 0x0000000500000003ull, 9, {WriteSoundEffect(1)},
                 {{4, {WriteSoundEffect(40)}}, {5, {WriteSoundEffect(50), WriteSoundEffect(51)}}}),
             ok));
    ASSERT_NE(byProperty, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(byProperty->GetMode());
    EXPECT_EQ(byProperty->GetMask(), 0x0000000500000003ull);
    EXPECT_EQ(byProperty->GetSelector(), 9u);
    EXPECT_EQ(byProperty->GetDefaultList().size(), 1u);
    EXPECT_EQ(byProperty->SelectList(0, 5)->size(), 2u);
    EXPECT_EQ(byProperty->SelectList(0, 6), &byProperty->GetDefaultList());

    auto byFlags = As<QMEffectPropertyFlagDefinition>(
        Read(WritePropertyFlagEffect(0, 0x40, 7, {}, {{1, {WriteSoundEffect(11)}}}), ok));
    ASSERT_NE(byFlags, nullptr);
    EXPECT_EQ(byFlags->SelectList(0x41, 0)->size(), 1u);
    EXPECT_EQ(byFlags->SelectList(0x01, 0), nullptr);
}

TEST_F(EffectDefinitionReaderTest, MapKeyListedTwiceKeepsTheSecondList)
{
    bool ok = false;
    auto lod = As<QMEffectLODDefinition>(Read(
        WriteLodEffect({{5, {WriteSoundEffect(1)}}, {0, {WriteSoundEffect(2)}}, {5, {WriteSoundEffect(3)}}}),
        ok));
    ASSERT_NE(lod, nullptr);
    EXPECT_TRUE(ok);
    ASSERT_EQ(lod->GetMap().size(), 2u);
    ASSERT_EQ(lod->GetMap().at(5).size(), 1u);
    EXPECT_EQ(As<QMSoundEffectDefinition>(lod->GetMap().at(5)[0])->GetSoundId(), 3u);
    // Level 3 falls back to the highest level below it, level 5 and up use 5.
    EXPECT_EQ(lod->FindListForLevel(3), &lod->GetMap().at(0));
    EXPECT_EQ(lod->FindListForLevel(7), &lod->GetMap().at(5));
}

TEST_F(EffectDefinitionReaderTest, LevelBelowEveryMappedLevelHasNoList)
{
    bool ok = false;
    auto lod = As<QMEffectLODDefinition>(Read(WriteLodEffect({{2, {WriteSoundEffect(1)}}}), ok));
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->FindListForLevel(1), nullptr);
}

TEST_F(EffectDefinitionReaderTest, UnsupportedRecordInAListIsLeftOut)
{
    RecordWriter out;
    AppendEffectList(out, {WriteSoundEffect(1), WriteBareEffectKind(3), WriteSoundEffect(3)});
    const std::shared_ptr<Blob> blob = MakeRecordBlob(out.Data());
    QMEffectDefinitionList list;
    uint32_t cursor = 0;
    bool ok = true;
    ReadEffectDefinitionList(list, blob, cursor, ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(As<QMSoundEffectDefinition>(list[0])->GetSoundId(), 1u);
    EXPECT_EQ(As<QMSoundEffectDefinition>(list[1])->GetSoundId(), 3u);
}

TEST_F(EffectDefinitionReaderTest, RandomCollectionKeepsAZeroWeightEntryThatIsNeverChosen)
{
    bool ok = false;
    auto random = As<QMRandomEffectCollectionDefinition>(Read(
        WriteRandomEffect({{0.0f, {WriteSoundEffect(1)}}, {30.0f, {WriteSoundEffect(2)}}, {70.0f, {}}}), ok));
    ASSERT_NE(random, nullptr);
    EXPECT_TRUE(ok);
    ASSERT_EQ(random->GetEntries().size(), 3u);
    EXPECT_FLOAT_EQ(random->GetEntries()[0].weight, 0.0f);
    EXPECT_EQ(random->GetEntries()[0].list.size(), 1u);
    EXPECT_EQ(random->ChooseEntry(0.0f), 1);
    EXPECT_EQ(random->ChooseEntry(29.9f), 1);
    EXPECT_EQ(random->ChooseEntry(30.0f), 2);
    EXPECT_EQ(random->ChooseEntry(100.0f), -1);
}

// A child of an unknown kind is skipped, as in any definition list, so that the round robin
// alternates between the children it could read rather than failing on every third turn.
TEST_F(EffectDefinitionReaderTest, RoundRobinSkipsAChildOfUnknownKindAndAlternatesTheOthers)
{
    bool ok = true;
    auto robin = As<QMRoundRobinEffectCollection>(
        Read(WriteRoundRobinEffect({WriteSoundEffect(1), WriteBareEffectKind(9), WriteSoundEffect(4)}), ok));
    ASSERT_NE(robin, nullptr);
    EXPECT_FALSE(ok) << "the unknown kind still fails the read";
    ASSERT_EQ(robin->GetChildren().size(), 2u);
    std::vector<uint32_t> turns;
    for (int turn = 0; turn < 5; ++turn)
    {
        auto sound = As<QMSoundEffectDefinition>(robin->TakeNextChild());
        ASSERT_NE(sound, nullptr) << turn;
        turns.push_back(sound->GetSoundId());
    }
    EXPECT_EQ(turns, (std::vector<uint32_t>{1, 4, 1, 4, 1}));

    QMRoundRobinEffectCollection empty;
    EXPECT_EQ(empty.TakeNextChild(), nullptr);
}

TEST_F(EffectDefinitionReaderTest, NestingDeeperThanTheLimitFails)
{
    RecordBytes record = WriteSoundEffect(1);
    for (uint32_t depth = 0; depth < kMaxEffectNesting; ++depth)
        record = WriteRoundRobinEffect({record});
    bool ok = true;
    auto outer = Read(record, ok);
    EXPECT_NE(outer, nullptr);
    EXPECT_FALSE(ok);

    // One level less reads whole.
    RecordBytes shallow = WriteSoundEffect(1);
    for (uint32_t depth = 0; depth + 1 < kMaxEffectNesting; ++depth)
        shallow = WriteRoundRobinEffect({shallow});
    uint32_t cursor = 0;
    EXPECT_NE(Read(shallow, ok, &cursor), nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cursor, shallow.size());
}

TEST_F(EffectDefinitionReaderTest, FourZeroBytesMakeAnEmptyCollection)
{
    bool ok = false;
    auto collection = ReadCollection({0, 0, 0, 0}, ok);
    ASSERT_NE(collection, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(collection->GetDefinitionCount(), 0u);
}

TEST_F(EffectDefinitionReaderTest, UnsupportedFirstEntryKeepsItsPlaceInTheCollection)
{
    bool ok = true;
    auto collection =
        ReadCollection(WriteEffectCollection({WriteBareEffectKind(3), WriteSoundEffect(77)}), ok);
    ASSERT_NE(collection, nullptr);
    EXPECT_FALSE(ok);
    ASSERT_EQ(collection->GetDefinitionCount(), 2u);
    EXPECT_EQ(collection->GetDefinition(0), nullptr);
    auto sound = As<QMSoundEffectDefinition>(collection->GetDefinition(1));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSoundId(), 77u);
    EXPECT_EQ(collection->GetDefinition(2), nullptr);
}

TEST_F(EffectDefinitionReaderTest, EveryCutOfACollectionClearsOkWithoutOverreading)
{
    const RecordBytes whole = WriteEffectCollection(
        {WriteParticleEffect({}), WriteWaitEffect({WriteSoundEffect(1)}, 1, 2, 0),
         WritePropertyFlagEffect(1, 3, 4, {WriteSoundEffect(2)}, {{1, {WriteEarthquakeEffect(1, 2, 3)}}}),
         WriteRandomEffect({{50.0f, {WriteSoundEffect(3)}}}), WriteLodEffect({{1, {WriteSoundEffect(4)}}})});
    bool ok = false;
    ASSERT_EQ(ReadCollection(whole, ok)->GetDefinitionCount(), 5u);
    ASSERT_TRUE(ok);
    for (size_t size = 0; size < whole.size(); ++size)
    {
        SCOPED_TRACE(size);
        RecordBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const std::shared_ptr<Blob> blob = MakeRecordBlob(cut);
        uint32_t cursor = 0;
        ok = true;
        auto collection = ReadEffectDefinitionCollection(blob, cursor, ok);
        ASSERT_NE(collection, nullptr);
        EXPECT_FALSE(ok);
        EXPECT_LE(cursor, size);
        EXPECT_LE(collection->GetDefinitionCount(), 5u);
    }
}

TEST_F(EffectDefinitionReaderTest, HugeCountsOverAFewBytesEndQuickly)
{
    RecordWriter out;
    out.U32(0xFFFFFFFFu).U32(2).U32(0xFFFFFFFFu).U32(16).U32(0xFFFFFFFFu);
    bool ok = true;
    auto collection = ReadCollection(out.Data(), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(collection->GetDefinitionCount(), 1u);
}

TEST_F(EffectDefinitionReaderTest, CollectionFactoryBuildsTheAssetAndNothingWithoutARecord)
{
    QMEffectDefinitionCollectionBinaryFactory factory;
    EXPECT_EQ(factory.GetFormat(), 1u);
    EXPECT_TRUE(factory.ReadsRecord());
    EXPECT_EQ(factory.CreateAssetFromRecord(13, 5, 13u << 24, nullptr), nullptr);
    auto asset = factory.CreateAssetFromRecord(13, 5, 13u << 24,
                                               MakeRecordBlob(WriteEffectCollection({WriteSoundEffect(9)})));
    auto collection = std::dynamic_pointer_cast<BinaryQMEffectDefinitionCollection>(asset);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->GetDefinitionCount(), 1u);
    EXPECT_TRUE(collection->CanRelease());
    // A cut record still gives the collection.
    EXPECT_NE(factory.CreateAssetFromRecord(13, 5, 13u << 24, MakeRecordBlob({1, 0})), nullptr);
}

TEST_F(EffectDefinitionReaderTest, PlayingWithoutInstalledEffectsFails)
{
    bool ok = false;
    auto sound = Read(WriteSoundEffect(1), ok);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->Apply(nullptr));
    std::shared_ptr<IQMEffect> effect;
    EXPECT_FALSE(sound->CreateInstance(nullptr, effect));
    EXPECT_EQ(effect, nullptr);
}
} // namespace
