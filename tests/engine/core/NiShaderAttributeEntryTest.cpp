// Shader attribute entries: typed values and their sizes, kind changes releasing storage, padded
// matrix rows, arrays with their bounds, ranges, copies and the secondary name.
#include "engine/core/NiShaderAttributeEntry.h"

#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"

#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using Entry = NiShaderAttributeEntry;

TEST(ShaderAttributeEntryTest, ValueSizeByKind)
{
    const uint32_t expected[] = {0, 1, 0, 4, 4, 8, 12, 16, 36, 64, 16, 0, 0, 0, 0, 0};
    for (uint32_t kind = 0; kind <= 15; ++kind)
    {
        EXPECT_EQ(Entry::GetValueSize(kind), expected[kind]) << "kind " << kind;
    }
    EXPECT_EQ(Entry::GetValueSize(1000), 0u);
}

TEST_F(EngineTest, NewEntryHasNoValue)
{
    NiShaderAttributeEntryPtr entry = new Entry;
    EXPECT_EQ(entry->GetKind(), 0u);
    bool b = false;
    float f = 0.0f;
    uint32_t u = 0;
    const char* text = nullptr;
    NiColorA color;
    EXPECT_FALSE(entry->GetBool(b));
    EXPECT_FALSE(entry->GetFloat(f));
    EXPECT_FALSE(entry->GetUnsignedInt(u));
    EXPECT_FALSE(entry->GetString(text));
    EXPECT_FALSE(entry->GetColorA(color));
    EXPECT_FALSE(entry->GetTexture(u, text));
    EXPECT_FALSE(entry->GetArrayInfo(u, u, u));
    EXPECT_STREQ(entry->GetSecondaryName(), "");
}

TEST_F(EngineTest, SettersMakeTheirKindAndReleaseTheOldStorage)
{
    NiShaderAttributeEntryPtr entry = new Entry;
    entry->SetString("glow");
    const char* text = nullptr;
    ASSERT_TRUE(entry->GetString(text));
    EXPECT_STREQ(text, "glow");
    entry->SetString("red"); // shorter: the copy is reused
    ASSERT_TRUE(entry->GetString(text));
    EXPECT_STREQ(text, "red");
    entry->SetString("a much longer text");
    ASSERT_TRUE(entry->GetString(text));
    EXPECT_STREQ(text, "a much longer text");
    entry->SetFloat(2.5f);
    EXPECT_EQ(entry->GetKind(), Entry::KIND_FLOAT);
    EXPECT_FALSE(entry->GetString(text));
    float f = 0.0f;
    ASSERT_TRUE(entry->GetFloat(f));
    EXPECT_EQ(f, 2.5f);

    entry->SetColor(NiColor(0.2f, 0.4f, 0.6f));
    NiColorA color;
    ASSERT_TRUE(entry->GetColorA(color));
    EXPECT_EQ(color, NiColorA(0.2f, 0.4f, 0.6f, 1.0f));
    NiColor rgb;
    ASSERT_TRUE(entry->GetColor(rgb));
    EXPECT_EQ(rgb, NiColor(0.2f, 0.4f, 0.6f));

    NiMatrix3 m;
    for (unsigned int r = 0; r < 3; ++r)
    {
        for (unsigned int c = 0; c < 3; ++c)
        {
            m.SetEntry(r, c, static_cast<float>(r * 3 + c + 1));
        }
    }
    entry->SetMatrix3(m);
    NiMatrix3 back;
    ASSERT_TRUE(entry->GetMatrix3(back));
    EXPECT_EQ(back, m);

    entry->SetTexture(3, "Detail");
    uint32_t slot = 0;
    ASSERT_TRUE(entry->GetTexture(slot, text));
    EXPECT_EQ(slot, 3u);
    EXPECT_STREQ(text, "Detail");
    entry->SetTexture(1, "");
    ASSERT_TRUE(entry->GetTexture(slot, text));
    EXPECT_EQ(text, nullptr);

    entry->SetBool(true);
    bool b = false;
    ASSERT_TRUE(entry->GetBool(b));
    EXPECT_TRUE(b);
}

TEST_F(EngineTest, ArraysKeepTheirDataAndRefuseShortDestinations)
{
    NiShaderAttributeEntryPtr entry = new Entry;
    const float data[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(entry->SetArray(data, Entry::KIND_POINT3, 12, 2));
    uint32_t kind = 0, size = 0, count = 0;
    ASSERT_TRUE(entry->GetArrayInfo(kind, size, count));
    EXPECT_EQ(kind, Entry::KIND_POINT3);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(count, 2u);
    float out[6] = {};
    EXPECT_FALSE(entry->GetArray(out, 23));
    EXPECT_EQ(out[0], 0.0f);
    ASSERT_TRUE(entry->GetArray(out, 24));
    EXPECT_EQ(std::vector<float>(out, out + 6), std::vector<float>(data, data + 6));

    // A count times size past 32 bits is refused and the entry stays as it was.
    EXPECT_FALSE(entry->SetArray(data, Entry::KIND_FLOAT, 0x10000, 0x10000));
    EXPECT_FALSE(entry->SetArray(nullptr, Entry::KIND_FLOAT, 4, 2));
    ASSERT_TRUE(entry->GetArrayInfo(kind, size, count));
    EXPECT_EQ(count, 2u);
}

TEST_F(EngineTest, ArrayRangesNeedTheArraysShape)
{
    NiShaderAttributeEntryPtr entry = new Entry;
    const float data[3] = {1, 2, 3};
    const float low[3] = {0, 0, 0};
    const float high[3] = {9, 9, 9};
    ASSERT_TRUE(entry->SetArray(data, Entry::KIND_FLOAT, 4, 3));
    float a[3] = {};
    float b[3] = {};
    EXPECT_FALSE(entry->GetArrayRange(a, b, sizeof(a)));
    EXPECT_FALSE(entry->SetArrayRange(4, 2, low, high));
    EXPECT_FALSE(entry->GetArrayRange(a, b, sizeof(a)));
    ASSERT_TRUE(entry->SetArrayRange(4, 3, low, high));
    EXPECT_FALSE(entry->GetArrayRange(a, b, sizeof(a) - 1));
    ASSERT_TRUE(entry->GetArrayRange(a, b, sizeof(a)));
    EXPECT_EQ(b[2], 9.0f);
    // A missing bound clears both.
    ASSERT_TRUE(entry->SetArrayRange(4, 3, low, nullptr));
    EXPECT_FALSE(entry->GetArrayRange(a, b, sizeof(a)));
    // New data of another shape drops bounds that no longer fit it.
    ASSERT_TRUE(entry->SetArrayRange(4, 3, low, high));
    const float longer[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(entry->SetArray(longer, Entry::KIND_FLOAT, 4, 5));
    float c[5] = {};
    float d[5] = {};
    EXPECT_FALSE(entry->GetArrayRange(c, d, sizeof(c)));
}

TEST_F(EngineTest, RangesByKind)
{
    NiShaderAttributeEntryPtr entry = new Entry;
    entry->SetUnsignedInt(5);
    uint32_t first = 0, second = 0;
    EXPECT_TRUE(entry->SetRange(1u, 10u));
    EXPECT_FALSE(entry->GetRange(first, second));
    entry->SetRanged(true);
    ASSERT_TRUE(entry->GetRange(first, second));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 10u);
    float f1 = 0.0f, f2 = 0.0f;
    EXPECT_FALSE(entry->SetRange(0.0f, 1.0f));
    EXPECT_FALSE(entry->GetRange(f1, f2));

    // Float ranges answer whatever the flags.
    entry->SetFloat(0.5f);
    entry->SetRanged(false);
    ASSERT_TRUE(entry->SetRange(0.25f, 0.75f));
    ASSERT_TRUE(entry->GetRange(f1, f2));
    EXPECT_EQ(f1, 0.25f);
    EXPECT_EQ(f2, 0.75f);

    const float p[4] = {1, 2, 3, 4};
    entry->SetPoint4(p);
    float lo[4] = {}, hi[4] = {};
    EXPECT_FALSE(entry->SetRange(p, p, 3));
    ASSERT_TRUE(entry->SetRange(p, p, 4));
    ASSERT_TRUE(entry->GetRange(lo, hi));
    EXPECT_EQ(hi[3], 4.0f);

    entry->SetColor(NiColor(0, 0, 0));
    ASSERT_TRUE(entry->SetRange(NiColor(0.1f, 0.2f, 0.3f), NiColor(1, 1, 1)));
    NiColorA ca, cb;
    ASSERT_TRUE(entry->GetRange(ca, cb));
    EXPECT_EQ(ca, NiColorA(0.1f, 0.2f, 0.3f, 1.0f));

    entry->SetBool(true);
    EXPECT_FALSE(entry->SetRange(1u, 2u));
    EXPECT_FALSE(entry->GetRange(ca, cb));
}

TEST_F(EngineTest, CopyFromMakesAnIndependentEntry)
{
    NiShaderAttributeEntryPtr source = new Entry;
    source->SetName("Weights");
    source->SetDescription("blend weights");
    source->SetSecondaryName("Alias");
    source->SetFlagBit1(true);
    const uint32_t data[4] = {1, 2, 3, 4};
    const uint32_t low[4] = {0, 0, 0, 0};
    const uint32_t high[4] = {8, 8, 8, 8};
    ASSERT_TRUE(source->SetArray(data, Entry::KIND_UNSIGNED_INT, 4, 4));
    ASSERT_TRUE(source->SetArrayRange(4, 4, low, high));

    NiShaderAttributeEntryPtr copy = new Entry;
    copy->SetString("old value");
    copy->CopyFrom(*source);
    EXPECT_STREQ(copy->GetName(), "Weights");
    EXPECT_STREQ(copy->GetDescription(), "blend weights");
    EXPECT_TRUE(copy->GetFlagBit1());
    EXPECT_STREQ(copy->GetSecondaryName(), "Weights");
    uint32_t a[4] = {}, b[4] = {};
    ASSERT_TRUE(copy->GetArrayRange(a, b, sizeof(a)));
    EXPECT_EQ(b[0], 8u);

    const uint32_t changed[4] = {9, 9, 9, 9};
    ASSERT_TRUE(copy->SetArray(changed, Entry::KIND_UNSIGNED_INT, 4, 4));
    uint32_t out[4] = {};
    ASSERT_TRUE(source->GetArray(out, sizeof(out)));
    EXPECT_EQ(out[0], 1u);
    ASSERT_TRUE(copy->GetArray(out, sizeof(out)));
    EXPECT_EQ(out[0], 9u);

    NiShaderAttributeEntryPtr text = new Entry;
    text->SetString("value");
    text->SetRange(2u, 3u);
    text->SetRanged(true);
    copy->CopyFrom(*text);
    const char* value = nullptr;
    ASSERT_TRUE(copy->GetString(value));
    EXPECT_STREQ(value, "value");
    EXPECT_NE(value, nullptr);
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(copy->GetRange(first, second));
    EXPECT_EQ(second, 3u);
}
} // namespace
