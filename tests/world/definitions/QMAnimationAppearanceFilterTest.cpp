#include "world/definitions/QMAnimationAppearanceFilter.h"
#include "files/assets/Blob.h"
#include "tests/world/definitions/DefinitionTestFixture.h"
#include "tools/datalib/RecordWriter.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMObjectDefinitionBinaryFactory.h"

namespace
{
std::shared_ptr<const IQMObjectDefinition> Owner(uint32_t artId, std::optional<uint32_t> appearance,
                                                 std::optional<uint32_t> gender = {})
{
    auto owner = std::make_shared<QMObjectDefinition>();
    owner->SetArtId(artId);
    if (appearance)
        owner->SetProperty(8, *appearance);
    if (gender)
        owner->SetProperty(10, *gender);
    return owner;
}

std::unique_ptr<QMAnimationAppearanceFilter> ReadFilter(const AppearanceFilterRecord& record, bool& ok)
{
    RecordWriter out;
    AppendAppearanceFilter(out, record);
    const std::shared_ptr<Blob> blob = MakeRecordBlob(out.Data());
    uint32_t cursor = 1; // past the kind byte, which the object definition reader consumes
    ok = true;
    switch (record.kind)
    {
    case 0:
        return ReadAppearanceFilterByOwnerBodyType(*blob, cursor, ok);
    case 1:
        return ReadAppearanceFilterByOwnerGender(*blob, cursor, ok);
    default:
        return ReadAnimationAppearanceFilterByOwnerBodyType(*blob, cursor, ok);
    }
}

TEST(QMAnimationAppearanceFilterTest, BodyTypePairsMatchTheFirstPairOfTheOwnersBody)
{
    bool ok = false;
    auto filter = ReadFilter({0, {{400, 5}, {401, 6}, {400, 7}}}, ok);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(filter->GetKind(), 0u);
    struct Case
    {
        uint32_t artId;
        std::optional<uint32_t> appearance;
        bool matches;
        uint32_t value;
    };
    const Case cases[] = {{400, {}, true, 5}, {402, {}, false, 1234}, {400, 401, true, 6}, {1, 400, true, 5}};
    for (const Case& c : cases)
    {
        uint32_t value = 1234;
        EXPECT_EQ(filter->Match(Owner(c.artId, c.appearance), value), c.matches) << c.artId;
        EXPECT_EQ(value, c.value) << c.artId;
    }
    uint32_t value = 9;
    EXPECT_FALSE(filter->Match(nullptr, value));
    std::vector<uint32_t> values{1};
    filter->CollectValues(values);
    EXPECT_EQ(values, (std::vector<uint32_t>{1, 5, 6, 7}));
}

TEST(QMAnimationAppearanceFilterTest, GenderFilterTreatsAMissingGenderAsZero)
{
    bool ok = false;
    auto female = ReadFilter({1, {}, 1, 77}, ok);
    ASSERT_NE(female, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(female->GetKind(), 1u);
    auto male = ReadFilter({1, {}, 0, 66}, ok);
    uint32_t value = 0;
    EXPECT_FALSE(female->Match(Owner(400, {}), value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(male->Match(Owner(400, {}), value));
    EXPECT_EQ(value, 66u);
    EXPECT_TRUE(female->Match(Owner(400, {}, 1), value));
    EXPECT_EQ(value, 77u);
    std::vector<uint32_t> values;
    female->CollectValues(values);
    EXPECT_EQ(values, (std::vector<uint32_t>{77}));

    auto negative = ReadFilter({1, {}, -1, 5}, ok);
    EXPECT_EQ(static_cast<const AppearanceFilterByOwnerGender&>(*negative).GetGender(), -1);
}

TEST(QMAnimationAppearanceFilterTest, KindTwoIsABodyTypeFilterOfItsOwnKind)
{
    bool ok = false;
    auto filter = ReadFilter({2, {{400, 9}}}, ok);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetKind(), 2u);
    uint32_t value = 0;
    EXPECT_TRUE(filter->Match(Owner(400, {}), value));
    EXPECT_EQ(value, 9u);
}

TEST(QMAnimationAppearanceFilterTest, NoPairsGiveNoFilterAndCutPairsClearOk)
{
    bool ok = false;
    EXPECT_EQ(ReadFilter({0, {}}, ok), nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadFilter({2, {}}, ok), nullptr);

    RecordWriter out;
    out.U32(1000).U32(400).U32(5).U32(401); // the second pair is cut
    const std::shared_ptr<Blob> blob = MakeRecordBlob(out.Data());
    uint32_t cursor = 0;
    ok = true;
    auto filter = ReadAppearanceFilterByOwnerBodyType(*blob, cursor, ok);
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(static_cast<const AppearanceFilterByOwnerBodyType&>(*filter).GetPairs().size(), 1u);
}

class AppearanceQueryTest : public DefinitionTest
{
};

TEST_F(AppearanceQueryTest, AppearanceQueriesWalkTheirKindsOfFilterInRecordOrder)
{
    ObjectDefinitionRecord r;
    r.artId = 3000;
    r.filters = {{2, {{400, 901}}}, {0, {{401, 11}}}, {1, {}, 1, 22}, {0, {{400, 33}}}};
    QMObjectDefinitionBinaryFactory factory;
    auto item = std::dynamic_pointer_cast<QMObjectDefinition>(
        factory.CreateAssetFromRecord(6, 3000, 6u << 24, MakeRecordBlob(WriteObjectDefinition(r))));
    ASSERT_NE(item, nullptr);

    EXPECT_EQ(item->GetAppearance(Owner(400, {})), 33u); // the kind-2 filter is skipped
    EXPECT_EQ(item->GetAppearance(Owner(401, {}, 1)), 11u);
    EXPECT_EQ(item->GetAppearance(Owner(400, {}, 1)), 22u);
    EXPECT_EQ(item->GetAppearance(Owner(999, {})), 3000u);
    EXPECT_EQ(item->GetAnimationAppearance(Owner(400, {})), 901u);
    EXPECT_EQ(item->GetAnimationAppearance(Owner(401, {})), 0u);

    std::vector<uint32_t> all;
    item->CollectAppearances(all);
    EXPECT_EQ(all, (std::vector<uint32_t>{3000, 901, 11, 22, 33}));

    item->SetProperty(8, 3001);
    EXPECT_EQ(item->GetAppearance(Owner(999, {})), 3001u);
}

TEST_F(AppearanceQueryTest, ACountOfZeroAttachesNoFilter)
{
    ObjectDefinitionRecord r;
    r.artId = 5;
    r.filters = {{0, {}}};
    QMObjectDefinitionBinaryFactory factory;
    auto item = std::dynamic_pointer_cast<QMObjectDefinition>(
        factory.CreateAssetFromRecord(6, 5, 6u << 24, MakeRecordBlob(WriteObjectDefinition(r))));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetAppearanceFilterCount(), 0u);
    EXPECT_EQ(item->GetAppearance(Owner(400, {})), 5u);
}
} // namespace
