// Decal registration: the channel functions' source checks, one record per key, the sorted
// decal index and the default allocator for new records.
#include "assetdb/database/AllocatorSelection.h"
#include "assetdb/database/Database.h"

#include "app/memory/CorvelMemoryAllocator.h"
#include "app/memory/MemoryAllocatorScope.h"
#include "app/memory/MemoryRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

using namespace CorvAssets;

namespace decal_registration_test
{
struct Key
{
    uint32_t code;
    uint8_t variant;
    int32_t first, second, third;
};

Key KeyOf(const uint8_t* record)
{
    return Key{ReadRecordWord(record, 0), record[8], static_cast<int32_t>(ReadRecordWord(record, 3)),
               static_cast<int32_t>(ReadRecordWord(record, 7)),
               static_cast<int32_t>(ReadRecordWord(record, 11))};
}

// A database with `count` figure sources, numbered from 0.
void AddSources(Database& db, int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(
            db.GetSourceIndex(("image" + std::to_string(i) + ".png").c_str(), true, kKindFigures, 0, "png"),
            i);
}

bool OrderSorted(const Database& db)
{
    return std::is_sorted(db.decalOrder.begin(), db.decalOrder.end(),
                          [&](int32_t a, int32_t b)
                          { return DecalOrderLess(db.decals.Get(a), db.decals.Get(b)); });
}

TEST(DecalRegistrationTest, ChannelFunctionsCheckTheirSourcesAndPassTheirKey)
{
    enum class Call
    {
        Mask,
        Diffuse,
        Tint,
        Normal,
        Specular,
        Glow
    };
    struct Case
    {
        const char* name;
        Call call;
        int32_t a, b, c; // arguments in the function's order; c is the variant or the third source
        bool makes;      // whether a record is made
        int32_t answer;  // when none is made
        Key key;         // when one is
    };
    const Case cases[] = {
        {"mask of no source", Call::Mask, -1, 0, 0, false, -1, {}},
        {"mask of the source count", Call::Mask, 3, 0, 0, false, -1, {}},
        {"mask", Call::Mask, 2, 0, 0, true, 0, {kDecalMask, 0, 2, -1, -1}},
        {"diffuse of a bad image", Call::Diffuse, 0, -1, 9, false, -1, {}},
        {"diffuse keeps its variant", Call::Diffuse, 0, 1, 200, true, 0, {kDecalDiffuse, 200, 0, 1, -1}},
        {"diffuse mask is not checked", Call::Diffuse, 77, 1, 0, true, 0, {kDecalDiffuse, 0, 77, 1, -1}},
        {"tint without an image", Call::Tint, 0, -1, 0, false, -1, {}},
        {"tint past the sources", Call::Tint, 0, 3, 0, false, 3, {}},
        {"tint goes to the third slot", Call::Tint, 0, 1, 0, true, 0, {kDecalTint, 0, 0, -1, 1}},
        {"normal past the sources", Call::Normal, 0, 5, 0, false, 5, {}},
        {"normal", Call::Normal, 0, 2, 0, true, 0, {kDecalNormal, 0, 0, 2, -1}},
        {"specular without a specular image", Call::Specular, 0, 1, -1, false, -1, {}},
        {"specular drops a bad normal", Call::Specular, 0, 7, 2, true, 0, {kDecalSpecular, 0, 0, -1, 2}},
        {"specular", Call::Specular, 0, 1, 2, true, 0, {kDecalSpecular, 0, 0, 1, 2}},
        {"glow past the sources", Call::Glow, 1, 4, 0, false, 4, {}},
        {"glow", Call::Glow, 1, 0, 0, true, 0, {kDecalGlow, 0, 1, 0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Database db;
        AddSources(db, 3);
        int32_t answer = 0;
        switch (c.call)
        {
        case Call::Mask:
            answer = db.GetMaskDecalIndex(c.a);
            break;
        case Call::Diffuse:
            answer = db.GetDiffuseDecalIndex(c.a, c.b, static_cast<uint8_t>(c.c));
            break;
        case Call::Tint:
            answer = db.GetTintDecalIndex(c.a, c.b);
            break;
        case Call::Normal:
            answer = db.GetNormalDecalIndex(c.a, c.b);
            break;
        case Call::Specular:
            answer = db.GetSpecularDecalIndex(c.a, c.b, c.c);
            break;
        case Call::Glow:
            answer = db.GetGlowDecalIndex(c.a, c.b);
            break;
        }
        if (!c.makes)
        {
            EXPECT_EQ(answer, c.answer);
            EXPECT_EQ(db.decals.Count(), 0u);
            EXPECT_TRUE(db.decalOrder.empty());
            continue;
        }
        ASSERT_EQ(answer, 0) << "the first registration answers 0";
        ASSERT_EQ(db.decals.Count(), 1u);
        EXPECT_EQ(db.decalOrder, std::vector<int32_t>{0});
        const uint8_t* record = db.decals.Get(0);
        const Key key = KeyOf(record);
        EXPECT_EQ(key.code, c.key.code);
        EXPECT_EQ(key.variant, c.key.variant);
        EXPECT_EQ(key.first, c.key.first);
        EXPECT_EQ(key.second, c.key.second);
        EXPECT_EQ(key.third, c.key.third);
        EXPECT_EQ(ReadRecordWord(record, 1), 0xFFFFFFFFu);
        for (const uint32_t word : {4u, 5u, 6u, 8u, 9u, 10u, 12u, 13u, 14u})
            EXPECT_EQ(ReadRecordWord(record, word), 0u) << word;
        EXPECT_EQ(record[9] | record[10] | record[11], 0);
    }
}

TEST(DecalRegistrationTest, ARepeatedKeyAnswersItsRecordAndChannelsAndVariantsKeepRecordsApart)
{
    Database db;
    AddSources(db, 3);
    const int32_t diffuse = db.GetDiffuseDecalIndex(0, 1, 0);
    const int32_t normal = db.GetNormalDecalIndex(0, 1);
    const int32_t otherVariant = db.GetDiffuseDecalIndex(0, 1, 1);
    EXPECT_NE(diffuse, normal);
    EXPECT_NE(diffuse, otherVariant);
    EXPECT_EQ(db.decals.Count(), 3u);
    EXPECT_EQ(db.GetDiffuseDecalIndex(0, 1, 0), diffuse);
    EXPECT_EQ(db.GetNormalDecalIndex(0, 1), normal);
    EXPECT_EQ(db.GetDecalIndex(kDecalDiffuse, 1, 0, 1, -1), otherVariant);
    EXPECT_EQ(db.decals.Count(), 3u);
    EXPECT_EQ(db.decalOrder.size(), 3u);
}

TEST(DecalRegistrationTest, TheDecalIndexStaysSortedThroughARandomRun)
{
    Database db;
    std::map<std::tuple<uint32_t, int, int32_t, int32_t, int32_t>, int32_t> expected;
    std::mt19937 random(129);
    const uint32_t codes[] = {kDecalMask,   kDecalDiffuse,  kDecalTint,
                              kDecalNormal, kDecalSpecular, kDecalGlow};
    for (int i = 0; i < 3000; ++i)
    {
        const uint32_t code = codes[random() % 6];
        const auto variant = static_cast<uint8_t>(random() % 3 == 0 ? random() % 256 : 0);
        const auto source = [&] { return static_cast<int32_t>(random() % 12) - 2; }; // -2..9
        const int32_t first = source(), second = source(), third = source();
        const int32_t index = db.GetDecalIndex(code, variant, first, second, third);
        const auto [entry, inserted] =
            expected.emplace(std::make_tuple(code, variant, first, second, third), index);
        if (!inserted)
        {
            ASSERT_EQ(index, entry->second) << "a repeated key answers its first index";
        }
        ASSERT_EQ(db.decals.Count(), expected.size());
        ASSERT_EQ(db.decalOrder.size(), expected.size());
        ASSERT_TRUE(OrderSorted(db)) << "after registration " << i;
    }
    EXPECT_GT(expected.size(), 1000u);
}

TEST(DecalRegistrationTest, NewRecordsComeFromTheDefaultAllocatorWhateverTheCallerSelected)
{
    ASSERT_NE(GetDefaultAllocatorSelection(), nullptr) << "the shell installs the selection at start-up";
    const auto allocatorOf = [](const void* block)
    { return static_cast<int>(MemoryRouting::ReadHeader(block) & 0xFFFF); };
    Database db;
    {
        MemoryAllocatorScope scope(GetLuaAllocator());
        ASSERT_TRUE(scope.Selected());
        const int32_t index = db.GetDecalIndex(kDecalMask, 0, 0, -1, -1);
        EXPECT_EQ(allocatorOf(db.decals.Get(index)), GetDefaultAllocator()->GetIndex());
        EXPECT_EQ(GetCurrentAllocatorIndex(), GetLuaAllocator()->GetIndex()) << "the selection is undone";

        // Without the installed selection, registration leaves the caller's allocator in charge.
        const AllocatorSelectionHooks* installed = GetDefaultAllocatorSelection();
        SetDefaultAllocatorSelection(nullptr);
        const int32_t other = db.GetDecalIndex(kDecalMask, 0, 1, -1, -1);
        SetDefaultAllocatorSelection(installed);
        EXPECT_EQ(allocatorOf(db.decals.Get(other)), GetLuaAllocator()->GetIndex());
    }
}
} // namespace decal_registration_test
