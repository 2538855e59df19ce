// Controller sequences on their own: local time, fades, restarts, sync refusals, text keys and
// "morph:" matching, and the file layouts of every version.
#include "engine/animation/NiControllerSequence.h"
#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/animation/NiStringPalette.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/animation/NiTransformAnimation.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

using animtest::TextKeys;

namespace
{
NiControllerSequencePtr Sequence(float lo, float hi, uint32_t cycle = NiControllerSequence::LOOP)
{
    NiControllerSequencePtr sequence = new NiControllerSequence("clip", 0);
    sequence->SetKeyRange(lo, hi);
    sequence->ChangeCycleType(cycle);
    return sequence;
}

// Two sequences feeding one float blend, so that weights and fades are kept per entry.
struct BlendPair
{
    NiPointer<NiBlendFloatInterpolator> m_spBlend = new NiBlendFloatInterpolator(true, 0.0f, 2);
    NiControllerSequencePtr m_spA = Sequence(0.0f, 2.0f);
    NiControllerSequencePtr m_spB = Sequence(0.0f, 2.0f);

    BlendPair()
    {
        m_spA->AddBlock(new NiFloatInterpolator(1.0f), NiControllerSequence::BlockTag());
        m_spB->AddBlock(new NiFloatInterpolator(2.0f), NiControllerSequence::BlockTag());
        m_spA->SetBlockBinding(0, nullptr, m_spBlend);
        m_spB->SetBlockBinding(0, nullptr, m_spBlend);
    }
    float FadeOf(NiControllerSequence* sequence) const
    {
        return m_spBlend->GetEntry(sequence->GetBlock(0).m_ucBlendSlot).m_fFade;
    }
};
} // namespace

TEST(SequenceTime, LoopWrapsIntoTheKeyRangeAndClampHolds)
{
    struct Case
    {
        uint32_t m_cycle;
        float m_lo;
        float m_hi;
        float m_time;
        float m_local;
    };
    const Case cases[] = {
        {NiControllerSequence::LOOP, 0, 2, 5.0f, 1.0f},  {NiControllerSequence::LOOP, 0, 2, 2.0f, 2.0f},
        {NiControllerSequence::LOOP, 0, 2, -0.5f, 1.5f}, {NiControllerSequence::LOOP, 1, 1, 7.0f, 1.0f},
        {NiControllerSequence::CLAMP, 0, 2, 9.0f, 2.0f}, {NiControllerSequence::CLAMP, 0, 2, -1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        NiControllerSequencePtr sequence = Sequence(c.m_lo, c.m_hi, c.m_cycle);
        EXPECT_EQ(sequence->ToLocalTime(c.m_time, false), c.m_local) << c.m_time;
    }
}

TEST(SequenceTime, OnlyLoopAndClampAreAcceptedAsCycleTypes)
{
    NiControllerSequencePtr sequence = Sequence(0, 2, NiControllerSequence::CLAMP);
    EXPECT_FALSE(sequence->ChangeCycleType(1));
    EXPECT_EQ(sequence->GetCycleType(), NiControllerSequence::CLAMP);
    EXPECT_TRUE(sequence->ChangeCycleType(NiControllerSequence::LOOP));
    sequence->SetWeight(-2.0f);
    EXPECT_EQ(sequence->GetWeight(), 0.0f);
}

TEST(SequencePlayback, AFadeInRisesOverItsLengthThenRuns)
{
    BlendPair pair;
    ASSERT_TRUE(pair.m_spB->BeginPlayback(nullptr, 0, true, 1.0f, 0.0f, false));
    ASSERT_TRUE(pair.m_spA->BeginPlayback(nullptr, 0, true, 1.0f, 0.5f, false));
    EXPECT_EQ(pair.m_spA->GetState(), SEQ_FADING_IN);
    pair.m_spA->Advance(10.0f, true);
    EXPECT_EQ(pair.FadeOf(pair.m_spA), 0.0f);
    pair.m_spA->Advance(10.25f, true);
    EXPECT_EQ(pair.FadeOf(pair.m_spA), 0.5f);
    pair.m_spA->Advance(10.5f, true);
    EXPECT_EQ(pair.m_spA->GetState(), SEQ_RUNNING);
    EXPECT_EQ(pair.FadeOf(pair.m_spA), 1.0f);
    EXPECT_FALSE(pair.m_spA->BeginPlayback(nullptr, 0, true, 1.0f, 0.0f, false));
}

TEST(SequencePlayback, AFadeOutStopsTheSequenceAndLeavesTheBlend)
{
    BlendPair pair;
    ASSERT_TRUE(pair.m_spA->BeginPlayback(nullptr, 0, true, 1.0f, 0.0f, false));
    ASSERT_TRUE(pair.m_spB->BeginPlayback(nullptr, 0, true, 1.0f, 0.0f, false));
    EXPECT_EQ(pair.m_spBlend->GetInterpCount(), 2);
    pair.m_spA->Advance(1.0f, true);
    ASSERT_TRUE(pair.m_spA->EndPlayback(1.0f, false));
    pair.m_spA->Advance(1.5f, true);
    EXPECT_EQ(pair.m_spA->GetState(), SEQ_FADING_OUT);
    pair.m_spA->Advance(2.5f, true);
    EXPECT_EQ(pair.m_spA->GetState(), SEQ_STOPPED);
    EXPECT_EQ(pair.m_spBlend->GetInterpCount(), 1);
    EXPECT_FALSE(pair.m_spA->EndPlayback(0.0f, false));
}

TEST(SequencePlayback, ARestartWithoutStartOverContinuesAfterAFrequencyChange)
{
    NiControllerSequencePtr sequence = Sequence(0.0f, 10.0f);
    ASSERT_TRUE(sequence->BeginPlayback(nullptr, 0, true, 1.0f, 0.0f, false));
    sequence->Advance(0.0f, true);
    sequence->Advance(2.0f, true);
    sequence->SetFrequency(1.5f);
    sequence->Advance(4.0f, true);
    EXPECT_FLOAT_EQ(sequence->GetLastLocalTime(), 5.0f);
    ASSERT_TRUE(sequence->EndPlayback(0.0f, false));
    ASSERT_TRUE(sequence->BeginPlayback(nullptr, 0, false, 1.0f, 0.0f, false));
    sequence->Advance(4.0f, true);
    EXPECT_FLOAT_EQ(sequence->GetLastLocalTime(), 5.0f);
    sequence->Advance(5.0f, true);
    EXPECT_FLOAT_EQ(sequence->GetLastLocalTime(), 6.5f);
}

TEST(SequenceSync, ASyncSourceThatFollowsThisSequenceIsRefused)
{
    NiControllerSequencePtr a = Sequence(0, 2);
    NiControllerSequencePtr b = Sequence(0, 2);
    a->SetTextKeys(TextKeys({{0.5f, "morph:step"}}));
    b->SetTextKeys(TextKeys({{1.0f, "morph:step"}}));
    ASSERT_TRUE(a->BeginPlayback(b, 0, true, 1.0f, 0.0f, false));
    EXPECT_FALSE(b->BeginPlayback(a, 0, true, 1.0f, 0.0f, false));
    EXPECT_EQ(b->GetState(), SEQ_STOPPED);
    EXPECT_TRUE(NiControllerSequence::SyncChainContains(a, b));
    EXPECT_FALSE(NiControllerSequence::CanFollow(a, b) && b->GetSyncSource() == a);

    NiControllerSequencePtr c = Sequence(0, 2);
    c->SetTextKeys(TextKeys({{1.0f, "morph:jump"}}));
    EXPECT_FALSE(c->BeginPlayback(b, 0, true, 1.0f, 0.0f, false));
}

TEST(SequenceTextKeys, TimeOfTextKeyWrapsUnderLoopAndFallsBackUnderClamp)
{
    NiControllerSequencePtr sequence = Sequence(0, 2);
    sequence->SetTextKeys(TextKeys({{0.5f, "hit"}}));
    sequence->SetTimeOffset(0.0f);
    EXPECT_FLOAT_EQ(sequence->TimeOfTextKey(NiFixedString("hit"), 3.0f), 4.5f);
    sequence->ChangeCycleType(NiControllerSequence::CLAMP);
    EXPECT_FLOAT_EQ(sequence->TimeOfTextKey(NiFixedString("hit"), 3.0f), 1.0f);
    EXPECT_EQ(sequence->TimeOfTextKey(NiFixedString("miss"), 3.0f), -FLT_MAX);
    EXPECT_EQ(sequence->FindTextKeyTime(NiFixedString("hit")), 0.5f);
    sequence->SetFrequency(2.0f);
    EXPECT_EQ(sequence->TextKeyTimeUnscaled(NiFixedString("hit")), 0.25f);
    EXPECT_EQ(sequence->FindTextKeyTime(NiFixedString()), -FLT_MAX);
}

TEST(SequenceTextKeys, OneSharedMorphKeyPlacesThePartnerAFullSpanAway)
{
    NiControllerSequencePtr known = Sequence(0, 2);
    NiControllerSequencePtr target = Sequence(0, 4);
    known->SetTextKeys(TextKeys({{0.5f, "morph:a"}}));
    target->SetTextKeys(TextKeys({{1.0f, "morph:a"}}));
    // After the key: the next one wraps forward.
    EXPECT_FLOAT_EQ(NiControllerSequence::MatchMorphTime(known, target, 1.0f), 2.0f);
    // Before it: the previous one lies a span back.
    EXPECT_FLOAT_EQ(NiControllerSequence::MatchMorphTime(known, target, 0.25f), 0.5f);

    NiControllerSequencePtr plain = Sequence(0, 2);
    plain->SetTextKeys(TextKeys({{0.5f, "hit"}}));
    EXPECT_FLOAT_EQ(NiControllerSequence::MatchMorphTime(plain, target, 1.25f), 1.25f);
}

TEST(SequenceBlocks, BlocksGrowAndSortByBlend)
{
    NiControllerSequencePtr sequence = new NiControllerSequence("clip", 1);
    sequence->SetBlockGrowBy(0);
    NiControllerSequence::BlockTag tag;
    tag.m_kObjectName = "Arm";
    EXPECT_EQ(sequence->AddBlock(new NiFloatInterpolator(1.0f), tag), 0);
    EXPECT_EQ(sequence->AddBlock(new NiFloatInterpolator(1.0f), tag), -1);
    sequence->SetBlockGrowBy(2);
    tag.m_kPropertyClass = "NiMaterialProperty";
    EXPECT_EQ(sequence->AddBlock(new NiFloatInterpolator(1.0f), tag), 1);
    EXPECT_EQ(sequence->GetBlockCount(), 3u);
    EXPECT_EQ(sequence->GetBlockIdText(0), "Arm");
    EXPECT_EQ(sequence->GetBlockIdText(1), "Arm\nPROP\nNiMaterialProperty");
    EXPECT_EQ(sequence->GetBlockIdText(2), "");
    NiPointer<NiBlendFloatInterpolator> blends[2] = {new NiBlendFloatInterpolator,
                                                     new NiBlendFloatInterpolator};
    NiBlendInterpolator* low = std::min<NiBlendInterpolator*>(blends[0], blends[1]);
    NiBlendInterpolator* high = std::max<NiBlendInterpolator*>(blends[0], blends[1]);
    sequence->SetBlockBinding(0, nullptr, high);
    sequence->SetBlockBinding(1, nullptr, low);
    sequence->SortBlocksByBlend();
    EXPECT_EQ(sequence->GetBlock(0).m_spSource, nullptr);
    EXPECT_EQ(sequence->GetBlock(1).m_pkBlend, low);
    EXPECT_EQ(sequence->GetBlock(2).m_pkBlend, high);
    EXPECT_EQ(sequence->GetBlockIdText(1), "Arm\nPROP\nNiMaterialProperty");
}

TEST(SequenceFile, EveryLayoutLoadsAndTheNewestRoundTrips)
{
    // 10.1.0.113: tag names as palette offsets.
    niftest::NifBytes palette;
    const std::string text("Bone\0NiTransformController\0", 27);
    palette.U32(static_cast<uint32_t>(text.size()));
    for (char c : text)
    {
        palette.U8(static_cast<uint8_t>(c));
    }
    palette.U32(static_cast<uint32_t>(text.size()));
    niftest::NifBytes interpolator;
    interpolator.U32(0).F32(1).F32(2).F32(3).F32(1).F32(0).F32(0).F32(0).F32(1).U32(0xFFFFFFFF);
    niftest::NifBytes old;
    old.U32(0).Text("walk").U32(1).U32(12);
    old.U32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0).U32(0xFFFFFFFF).U32(5).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    old.F32(1.0f)
        .U32(0xFFFFFFFF)
        .U32(0)
        .F32(1.0f)
        .F32(0.0f)
        .F32(0.0f)
        .F32(2.0f)
        .U32(0xFFFFFFFF)
        .Text("")
        .U32(2);
    NiStream stream;
    EXPECT_TRUE(
        LoadBytes(stream, animtest::BuildFile(0x0A010071, {{"NiControllerSequence", old.Get()},
                                                           {"NiTransformInterpolator", interpolator.Get()},
                                                           {"NiStringPalette", [&]
                                                            {
                                                                niftest::NifBytes p;
                                                                p.U32(0).Bytes(palette.Get());
                                                                return p.Get();
                                                            }()}})));
    auto* sequence = NiDynamicCast(NiControllerSequence, stream.GetObjectAt(0));
    ASSERT_NE(sequence, nullptr) << stream.GetLastErrorMessage();
    EXPECT_TRUE(sequence->GetName() == "walk");
    EXPECT_TRUE(sequence->GetBlockTag(0).m_kObjectName == "Bone");
    EXPECT_TRUE(sequence->GetBlockTag(0).m_kControllerClass == "NiTransformController");
    EXPECT_FALSE(sequence->GetBlockTag(0).m_kPropertyClass.Exists());
    EXPECT_NE(sequence->GetBlock(0).m_spSource, nullptr);

    const auto saved = animtest::SaveBytes(sequence);
    NiStream again;
    ASSERT_TRUE(LoadBytes(again, saved));
    auto* reloaded = NiDynamicCast(NiControllerSequence, again.GetObjectAt(0));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->IsEqual(sequence));
    EXPECT_EQ(animtest::SaveBytes(reloaded), saved);
}

TEST(SequenceFile, PaletteOffsetsOutsideThePaletteFailTheLoad)
{
    niftest::NifBytes palette;
    palette.U32(0).U32(4).U8('B').U8('o').U8('n').U8('e').U32(4);
    niftest::NifBytes sequence;
    sequence.U32(0).Text("walk").U32(1).U32(12);
    sequence.U32(0xFFFFFFFF)
        .U32(0xFFFFFFFF)
        .U32(0xFFFFFFFF)
        .U32(9)
        .U32(0xFFFFFFFF)
        .U32(0xFFFFFFFF)
        .U32(0xFFFFFFFF)
        .U32(0xFFFFFFFF);
    sequence.F32(1.0f)
        .U32(0xFFFFFFFF)
        .U32(0)
        .F32(1.0f)
        .F32(0.0f)
        .F32(0.0f)
        .F32(2.0f)
        .U32(0xFFFFFFFF)
        .Text("")
        .U32(1);
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, animtest::BuildFile(0x0A010071, {{"NiControllerSequence", sequence.Get()},
                                                                    {"NiStringPalette", palette.Get()}})));
}

TEST(SequenceFile, ABlockCountBeyondTheBytesLeftFailsTheLoad)
{
    niftest::NifBytes sequence;
    sequence.U32(0xFFFFFFFF).U32(0x40000000).U32(12);
    NiStream stream;
    EXPECT_FALSE(LoadBytes(
        stream, animtest::BuildFile(animtest::kV20309, {{"NiControllerSequence", sequence.Get()}})));
}

namespace
{
// A sequence of the layouts between 10.1.0.104 and 10.1.0.112 (names written out) with one
// transform block, and the transform interpolator it links.
std::vector<uint8_t> MiddleLayoutFile(uint32_t version)
{
    niftest::NifBytes sequence;
    sequence.U32(0).Text("walk").U32(1).U32(12).U32(1).U32(0xFFFFFFFF);
    if (version < 0x0A01006F)
    {
        sequence.U32(0xFFFFFFFF).U16(0);
    }
    sequence.Text("Bone").Text("").Text("NiTransformController").Text("").Text("");
    sequence.F32(1.0f)
        .U32(0xFFFFFFFF)
        .U32(NiControllerSequence::CLAMP)
        .F32(1.0f)
        .F32(0.0f)
        .F32(0.0f)
        .F32(3.0f);
    if (version < 0x0A01006B)
    {
        sequence.U8(0);
    }
    sequence.U32(0xFFFFFFFF).Text("Root");
    niftest::NifBytes interpolator;
    interpolator.U32(0).F32(1).F32(2).F32(3).F32(1).F32(0).F32(0).F32(0).F32(1);
    if (version <= 0x0A01006D)
    {
        interpolator.U8(1).U8(1).U8(1);
    }
    interpolator.U32(0xFFFFFFFF);
    return animtest::BuildFile(
        version, {{"NiControllerSequence", sequence.Get()}, {"NiTransformInterpolator", interpolator.Get()}});
}
} // namespace

TEST(SequenceFile, MiddleLayoutsLoadAndResaveInTheNewestForm)
{
    for (uint32_t version : {0x0A01006Au, 0x0A01006Eu})
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, MiddleLayoutFile(version))) << std::hex << version;
        auto* sequence = NiDynamicCast(NiControllerSequence, stream.GetObjectAt(0));
        ASSERT_NE(sequence, nullptr);
        EXPECT_TRUE(sequence->GetBlockTag(0).m_kObjectName == "Bone");
        EXPECT_TRUE(sequence->GetBlockTag(0).m_kControllerClass == "NiTransformController");
        EXPECT_FALSE(sequence->GetBlockTag(0).m_kControllerName.Exists());
        EXPECT_EQ(sequence->GetCycleType(), NiControllerSequence::CLAMP);
        EXPECT_EQ(sequence->GetEndKeyTime(), 3.0f);
        EXPECT_TRUE(sequence->GetAccumNodeName() == "Root");
        ASSERT_NE(sequence->GetBlock(0).m_spSource, nullptr);

        const auto saved = animtest::SaveBytes(sequence);
        NiStream again;
        ASSERT_TRUE(LoadBytes(again, saved));
        EXPECT_TRUE(again.GetObjectAt(0)->IsEqual(sequence));
        EXPECT_EQ(animtest::SaveBytes(again.GetObjectAt(0)), saved);
    }
}

TEST(SequenceFile, OldSequencesTakeTheirBlocksFromTheControllers)
{
    niftest::NifBytes sequence;
    sequence.U32(0)
        .Text("old")
        .Text("")
        .U32(0xFFFFFFFF)
        .U32(2)
        .Text("Mover")
        .U32(1)
        .Text("Lost")
        .U32(0xFFFFFFFF);
    niftest::NifBytes controller;
    controller.U32(0).U32(0xFFFFFFFF).U16(0x4C).F32(1.5f).F32(0).F32(0).F32(1).U32(0xFFFFFFFF).U32(2);
    niftest::NifBytes data;
    data.U32(0).U32(0);
    data.U32(2).U32(INTERP_LIN).F32(0).F32(0).F32(0).F32(0).F32(1).F32(3).F32(0).F32(0);
    data.U32(0);
    NiStream stream;
    ASSERT_TRUE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV101103, {{"NiControllerSequence", sequence.Get()},
                                                                   {"NiKeyframeController", controller.Get()},
                                                                   {"NiKeyframeData", data.Get()}})));
    auto* loaded = NiDynamicCast(NiControllerSequence, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCycleType(), NiControllerSequence::CLAMP);
    EXPECT_EQ(loaded->GetFrequency(), 1.5f);
    EXPECT_EQ(loaded->GetBeginKeyTime(), 0.0f);
    EXPECT_EQ(loaded->GetEndKeyTime(), 1.0f);
    // The slot without a controller is skipped.
    uint32_t used = 0;
    for (uint32_t i = 0; i < loaded->GetBlockCount(); ++i)
    {
        used += loaded->GetBlock(i).m_spSource != nullptr ? 1 : 0;
    }
    ASSERT_EQ(used, 1u);
    EXPECT_TRUE(loaded->GetBlockTag(0).m_kObjectName == "Mover");
    EXPECT_TRUE(loaded->GetBlockTag(0).m_kControllerClass == "NiTransformController");
    EXPECT_NE(loaded->GetBlock(0).m_spController, nullptr);
    EXPECT_EQ(loaded->GetBlock(0).m_spController->GetFrequency(), 1.5f);
}
