// Text keys and the string palette: old and current file forms, saving, equality and the
// palette's offsets.
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/animation/NiStringPalette.h"
#include "engine/core/NiCloningProcess.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t kV20005 = 0x14000005;

template <class T> T* LoadFirst(NiStream& stream, const std::vector<uint8_t>& file)
{
    if (!LoadBytes(stream, file))
    {
        return nullptr;
    }
    return NiDynamicCast(T, stream.GetObjectAt(0));
}

std::unique_ptr<TextKey[]> Keys(std::initializer_list<std::pair<float, const char*>> list)
{
    auto keys = std::make_unique<TextKey[]>(list.size());
    size_t i = 0;
    for (const auto& [time, text] : list)
    {
        keys[i].m_fTime = time;
        keys[i].m_kText = text;
        ++i;
    }
    return keys;
}
} // namespace

TEST(TextKeys, OldFileFormIsResavedWithStringIndices)
{
    niftest::NifBytes block;
    block.Text("clip").U32(2).F32(0.0f).Text("start").F32(1.5f).Text("end");
    NiStream stream;
    auto* keys = LoadFirst<NiTextKeyExtraData>(
        stream, animtest::BuildFile(kV20005, {{"NiTextKeyExtraData", block.Get()}}));
    ASSERT_NE(keys, nullptr);
    uint32_t count = 0;
    const TextKey* loaded = keys->GetKeys(count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(loaded[0].m_fTime, 0.0f);
    EXPECT_TRUE(loaded[0].m_kText == "start");
    EXPECT_EQ(loaded[1].m_fTime, 1.5f);
    EXPECT_TRUE(loaded[1].m_kText == "end");
    EXPECT_TRUE(keys->GetName() == "clip");

    niftest::NifBytes expected;
    expected.U32(0).U32(2).F32(0.0f).U32(1).F32(1.5f).U32(2);
    const auto saved = animtest::SaveBytes(keys);
    EXPECT_EQ(animtest::Tail(saved, expected.Size()), expected.Get());

    NiStream again;
    auto* reloaded = LoadFirst<NiTextKeyExtraData>(again, saved);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsEqual(keys));
    EXPECT_EQ(animtest::SaveBytes(reloaded), saved);
}

TEST(TextKeys, NoKeysLoadWithoutAnArrayAndSaveACountOfZero)
{
    niftest::NifBytes block;
    block.U32(0xFFFFFFFF).U32(0);
    NiStream stream;
    auto* keys = LoadFirst<NiTextKeyExtraData>(
        stream, animtest::BuildFile(animtest::kV20309, {{"NiTextKeyExtraData", block.Get()}}));
    ASSERT_NE(keys, nullptr);
    uint32_t count = 7;
    EXPECT_EQ(keys->GetKeys(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(animtest::Tail(animtest::SaveBytes(keys), 8), block.Get());
}

TEST(TextKeys, AKeyCountBeyondTheBytesLeftFailsTheLoad)
{
    niftest::NifBytes block;
    block.U32(0xFFFFFFFF).U32(0x10000000).F32(0.0f).U32(0xFFFFFFFF);
    NiStream stream;
    EXPECT_FALSE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV20309, {{"NiTextKeyExtraData", block.Get()}})));
}

TEST(TextKeys, EqualityComparesKeysButNotNamesAndClonesShareTexts)
{
    NiTextKeyExtraDataPtr a = new NiTextKeyExtraData;
    a->SetName("one");
    a->SetKeys(Keys({{1.0f, "hit"}, {1.0f, "hit"}}), 2);
    NiTextKeyExtraDataPtr b = new NiTextKeyExtraData;
    b->SetName("two");
    b->SetKeys(Keys({{1.0f, "hit"}, {1.0f, "hit"}}), 2);
    EXPECT_TRUE(a->IsEqual(b));
    b->SetKeys(Keys({{1.0f, "hit"}, {1.0f, "miss"}}), 2);
    EXPECT_FALSE(a->IsEqual(b));

    NiCloningProcess cloning;
    NiObjectPtr clone = a->CreateClone(cloning);
    EXPECT_TRUE(clone->IsEqual(a));
    uint32_t count = 0;
    const TextKey* copied = static_cast<NiTextKeyExtraData*>(static_cast<NiObject*>(clone))->GetKeys(count);
    uint32_t sourceCount = 0;
    EXPECT_EQ(static_cast<const char*>(copied[0].m_kText),
              static_cast<const char*>(a->GetKeys(sourceCount)[0].m_kText));
}

TEST(TextKeys, TheMatcherAcceptsOnlyTheSameInternedString)
{
    NiTextKeyNameMatcherPtr matcher = new NiTextKeyNameMatcher("step");
    EXPECT_FALSE(matcher->IsKeyMatch("stop"));
    EXPECT_FALSE(matcher->GetMatchedKey().Exists());
    EXPECT_TRUE(matcher->IsKeyMatch("step"));
    EXPECT_TRUE(matcher->GetMatchedKey() == "step");
}

TEST(StringPalette, AnEmptyPaletteIsEightBytesAndLoadsWithoutABuffer)
{
    NiStringPalettePtr palette = new NiStringPalette;
    const auto saved = animtest::SaveBytes(palette);
    niftest::NifBytes expected;
    expected.U32(0).U32(0);
    EXPECT_EQ(animtest::Tail(saved, 8), expected.Get());
    NiStream stream;
    auto* loaded = LoadFirst<NiStringPalette>(stream, saved);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetBuffer(), nullptr);
    EXPECT_TRUE(loaded->IsEqual(palette));
}

TEST(StringPalette, OffsetsMustNameAStringThatEndsInsideTheBuffer)
{
    niftest::NifBytes block;
    block.U32(8);
    for (char c : std::string("Bip\0Arm\0", 8))
    {
        block.U8(static_cast<uint8_t>(c));
    }
    block.U32(8);
    NiStream stream;
    auto* palette = LoadFirst<NiStringPalette>(
        stream, animtest::BuildFile(animtest::kV20309, {{"NiStringPalette", block.Get()}}));
    ASSERT_NE(palette, nullptr);
    EXPECT_STREQ(palette->GetString(0), "Bip");
    EXPECT_STREQ(palette->GetString(4), "Arm");
    EXPECT_STREQ(palette->GetString(5), "rm");
    EXPECT_EQ(palette->GetString(8), nullptr);
    EXPECT_EQ(palette->GetString(NiStringPalette::kNullOffset), nullptr);
    EXPECT_TRUE(palette->IsValidOffset(NiStringPalette::kNullOffset));
    EXPECT_FALSE(palette->IsValidOffset(8));
    EXPECT_EQ(animtest::SaveBytes(palette),
              animtest::BuildFile(animtest::kV20309, {{"NiStringPalette", block.Get()}}));
}

TEST(StringPalette, AStringWithoutItsEndIsRefusedAndLengthsMatterForEquality)
{
    NiStringPalettePtr a = new NiStringPalette;
    a->AddString("Bip");
    NiStringPalettePtr b = new NiStringPalette;
    b->AddString("Bip");
    EXPECT_TRUE(a->IsEqual(b));
    b->AddString("");
    EXPECT_FALSE(a->IsEqual(b));

    niftest::NifBytes unended;
    unended.U32(3).U8('B').U8('i').U8('p').U32(3);
    NiStream stream;
    auto* palette = LoadFirst<NiStringPalette>(
        stream, animtest::BuildFile(animtest::kV20309, {{"NiStringPalette", unended.Get()}}));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetString(0), nullptr);
}
