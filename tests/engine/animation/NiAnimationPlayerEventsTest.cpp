// The animation player's timed events: immediate reports of starts and stops, the order of events
// due together, a handler changing the registrations while it is called, the end key reported
// once, and predictions through a chain and a blend's key pairs.
#include "PlayerRig.h"
#include "engine/animation/NiAnimationPlayer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Kind = NiAnimationPlayer::EventKind;

struct Heard
{
    Kind m_kind;
    uint32_t m_code;
    float m_now;
    float m_at;
    std::string m_key;
};

// Records every call; the hook runs after recording, so a test can change the player mid-dispatch.
struct RecordingHandler : NiAnimationPlayer::EventHandler
{
    void OnSequenceActivated(NiAnimationPlayer*, uint32_t code, float now, float at) override
    {
        Record({NiAnimationPlayer::PLAYER_EVENT_ACTIVATED, code, now, at, {}});
    }
    void OnSequenceDeactivated(NiAnimationPlayer*, uint32_t code, float now, float at) override
    {
        Record({NiAnimationPlayer::PLAYER_EVENT_INACTIVATED, code, now, at, {}});
    }
    void OnTextKey(NiAnimationPlayer*, uint32_t code, const NiFixedString& key, NiTextKeyNameMatcher*,
                   float now, float at) override
    {
        Record({NiAnimationPlayer::PLAYER_EVENT_TEXT_KEY, code, now, at,
                key.Exists() ? static_cast<const char*>(key) : ""});
    }
    void OnSequenceEnd(NiAnimationPlayer*, uint32_t code, float now, float at) override
    {
        Record({NiAnimationPlayer::PLAYER_EVENT_SEQUENCE_END, code, now, at, {}});
    }
    void Record(Heard heard)
    {
        m_heard.push_back(heard);
        if (m_hook)
        {
            m_hook(m_heard.back());
        }
    }
    std::vector<Heard> Of(Kind kind) const
    {
        std::vector<Heard> found;
        for (const Heard& heard : m_heard)
        {
            if (heard.m_kind == kind)
            {
                found.push_back(heard);
            }
        }
        return found;
    }

    std::vector<Heard> m_heard;
    std::function<void(const Heard&)> m_hook;
};

// For failure messages.
std::string Describe(const std::vector<Heard>& heard)
{
    std::string text;
    for (const Heard& one : heard)
    {
        text += " {" + std::to_string(one.m_code) + " " + one.m_key + " at " + std::to_string(one.m_at) +
                " now " + std::to_string(one.m_now) + "}";
    }
    return text;
}

constexpr Kind kActivated = NiAnimationPlayer::PLAYER_EVENT_ACTIVATED;
constexpr Kind kInactivated = NiAnimationPlayer::PLAYER_EVENT_INACTIVATED;
constexpr Kind kTextKey = NiAnimationPlayer::PLAYER_EVENT_TEXT_KEY;
constexpr Kind kEnd = NiAnimationPlayer::PLAYER_EVENT_SEQUENCE_END;
} // namespace

TEST(NiAnimationPlayerEventsTest, DirectStartsAndStopsAreReportedAtOnce)
{
    animtest::PlayerRig rig({1, 2, 3});
    RecordingHandler handler;
    rig.m_player->SetEventHandler(&handler);
    ASSERT_TRUE(rig.m_player->RegisterEvent(kActivated, NiAnimationPlayer::ANIM_CODE_ANY));
    ASSERT_TRUE(rig.m_player->RegisterEvent(kInactivated, NiAnimationPlayer::ANIM_CODE_ANY));

    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.2f);
    ASSERT_EQ(handler.Of(kActivated).size(), 1u);
    EXPECT_EQ(handler.Of(kActivated)[0].m_code, 1u);
    EXPECT_FLOAT_EQ(handler.Of(kActivated)[0].m_at, 0.2f);

    // A layer with no ease-in is active at once; with an ease-in it is reported when it has faded in.
    ASSERT_TRUE(rig.m_player->ActivateLayer(2, 0, true, 1.0f, 0.0f));
    ASSERT_EQ(handler.Of(kActivated).size(), 2u);
    EXPECT_EQ(handler.Of(kActivated)[1].m_code, 2u);
    EXPECT_FLOAT_EQ(handler.Of(kActivated)[1].m_now, 0.2f);
    ASSERT_TRUE(rig.m_player->ActivateLayer(3, 0, true, 1.0f, 0.5f));
    EXPECT_EQ(handler.Of(kActivated).size(), 2u);
    rig.m_player->Update(0.3f);
    EXPECT_FLOAT_EQ(rig.m_player->PredictActivation(3), 0.7f);
    rig.m_model->Update(0.71f);
    rig.m_player->Update(0.71f);
    ASSERT_EQ(handler.Of(kActivated).size(), 3u);
    EXPECT_EQ(handler.Of(kActivated)[2].m_code, 3u);
    EXPECT_FLOAT_EQ(handler.Of(kActivated)[2].m_at, 0.7f);

    ASSERT_TRUE(rig.m_player->DeactivateLayer(2, 0.0f));
    ASSERT_EQ(handler.Of(kInactivated).size(), 1u);
    EXPECT_EQ(handler.Of(kInactivated)[0].m_code, 2u);
    rig.m_player->SetRequestedCode(NiAnimationPlayer::ANIM_CODE_NONE);
    rig.m_player->Update(0.8f);
    ASSERT_EQ(handler.Of(kInactivated).size(), 2u);
    EXPECT_EQ(handler.Of(kInactivated)[1].m_code, 1u);
    EXPECT_EQ(handler.Of(kActivated).size(), 3u);
}

TEST(NiAnimationPlayerEventsTest, RegistrationsAreCheckedAndReplaced)
{
    animtest::PlayerRig rig({1, 2, 3});
    EXPECT_FALSE(rig.m_player->RegisterEvent(kTextKey, 1));
    EXPECT_EQ(rig.m_player->GetRegistrationCount(), 0u);
    EXPECT_TRUE(rig.m_player->RegisterEvent(kEnd, 1));
    EXPECT_TRUE(rig.m_player->RegisterEvent(kEnd, 1));
    EXPECT_EQ(rig.m_player->GetRegistrationCount(), 1u);
    // Text-key registrations always add, even for the same key.
    EXPECT_TRUE(rig.m_player->RegisterEvent(kTextKey, 1, "hit"));
    EXPECT_TRUE(rig.m_player->RegisterEvent(kTextKey, 1, "hit"));
    EXPECT_EQ(rig.m_player->GetRegistrationCount(), 3u);
    rig.m_player->UnregisterEvent(kTextKey, 1, "hit");
    EXPECT_EQ(rig.m_player->GetRegistrationCount(), 2u);
    rig.m_player->UnregisterEvent(kTextKey, 1, "miss");
    EXPECT_EQ(rig.m_player->GetRegistrationCount(), 2u);

    // One registration for any code is predicted once per loaded sequence.
    EXPECT_TRUE(rig.m_player->RegisterEvent(kActivated, NiAnimationPlayer::ANIM_CODE_ANY));
    rig.m_player->Update(0.0f);
    for (uint32_t code : {1u, 2u, 3u})
    {
        ASSERT_TRUE(rig.m_player->ActivateLayer(code, 0, true, 1.0f, 0.25f));
    }
    rig.m_player->Update(0.1f);
    uint32_t activations = 0;
    for (const auto& pending : rig.m_player->GetPendingEvents())
    {
        if (pending.m_eKind == kActivated)
        {
            ++activations;
            EXPECT_FLOAT_EQ(pending.m_fTime, 0.25f);
        }
    }
    EXPECT_EQ(activations, 3u);
}

TEST(NiAnimationPlayerEventsTest, WithoutAHandlerNothingIsHeardAndRegistrationsTravel)
{
    animtest::PlayerRig rig({1, 2});
    ASSERT_TRUE(rig.m_player->RegisterEvent(kTextKey, 1, "hit"));
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    ASSERT_EQ(rig.m_player->GetPendingEvents().size(), 1u);
    EXPECT_FLOAT_EQ(rig.m_player->GetPendingEvents().front().m_fTime, 0.5f);
    EXPECT_STREQ(rig.m_player->GetPendingEvents().front().m_kMatchedKey, "hit");
    // Once the clock passes the last prediction the list is predicted again: the next pass.
    rig.m_model->Update(0.6f);
    rig.m_player->Update(0.6f);
    ASSERT_EQ(rig.m_player->GetPendingEvents().size(), 1u);
    EXPECT_FLOAT_EQ(rig.m_player->GetPendingEvents().front().m_fTime, 1.5f);

    RecordingHandler handler;
    rig.m_player->SetEventHandler(&handler);
    rig.m_model->Update(1.6f);
    rig.m_player->Update(1.6f);
    ASSERT_EQ(handler.Of(kTextKey).size(), 1u);
    EXPECT_FLOAT_EQ(handler.Of(kTextKey)[0].m_at, 1.5f);
    EXPECT_FLOAT_EQ(handler.Of(kTextKey)[0].m_now, 1.6f);
    EXPECT_FLOAT_EQ(rig.m_player->GetPendingEvents().front().m_fTime, 2.5f);

    // A new code is followed by registrations and pending events; a clone shares both the
    // registrations and the handler.
    rig.m_player->ChangeSequenceCode(1, 7);
    EXPECT_EQ(rig.m_player->GetPendingEvents().front().m_uiCode, 7u);
    EXPECT_FLOAT_EQ(rig.m_player->GetNextTextKeyTime(7, "hit"), 2.5f);
    NiAnimationPlayerPtr clone = rig.m_player->Clone();
    EXPECT_EQ(clone->GetRegistrationCount(), 1u);
    EXPECT_EQ(clone->GetEventHandler(), &handler);
    EXPECT_TRUE(clone->GetPendingEvents().empty());
    rig.m_player->UnregisterEvent(kTextKey, 7, "hit");
    EXPECT_TRUE(rig.m_player->GetPendingEvents().empty());
}

struct SameTimeCase
{
    std::vector<uint32_t> m_registered;
    bool m_unregisterFirstWhileCalled;
};

class NiAnimationPlayerSameTimeTest : public ::testing::TestWithParam<SameTimeCase>
{
};

// Two layers fade in together; their activations come due at one time and are handed over in
// the order they were registered in, also when the handler unregisters the one it is given.
TEST_P(NiAnimationPlayerSameTimeTest, EventsDueTogetherKeepTheirOrder)
{
    const SameTimeCase& param = GetParam();
    animtest::PlayerRig rig({1, 2, 3});
    RecordingHandler handler;
    rig.m_player->SetEventHandler(&handler);
    for (uint32_t code : param.m_registered)
    {
        ASSERT_TRUE(rig.m_player->RegisterEvent(kActivated, code));
    }
    if (param.m_unregisterFirstWhileCalled)
    {
        handler.m_hook = [&](const Heard& heard)
        { rig.m_player->UnregisterEvent(heard.m_kind, heard.m_code, NiFixedString()); };
    }
    rig.m_player->Update(0.0f);
    ASSERT_TRUE(rig.m_player->ActivateLayer(2, 0, true, 1.0f, 0.5f));
    ASSERT_TRUE(rig.m_player->ActivateLayer(3, 0, true, 1.0f, 0.5f));
    rig.m_player->Update(0.1f);
    ASSERT_EQ(rig.m_player->GetPendingEvents().size(), param.m_registered.size());
    rig.m_model->Update(0.6f);
    rig.m_player->Update(0.6f);
    rig.m_model->Update(0.7f);
    rig.m_player->Update(0.7f);

    std::vector<uint32_t> order;
    for (const Heard& heard : handler.Of(kActivated))
    {
        order.push_back(heard.m_code);
        EXPECT_FLOAT_EQ(heard.m_at, 0.5f);
        EXPECT_FLOAT_EQ(heard.m_now, 0.6f);
    }
    EXPECT_EQ(order, param.m_registered);
    EXPECT_EQ(rig.m_player->GetRegistrationCount(),
              param.m_unregisterFirstWhileCalled ? 0u : param.m_registered.size());
}

INSTANTIATE_TEST_SUITE_P(Orders, NiAnimationPlayerSameTimeTest,
                         ::testing::Values(SameTimeCase{{3, 2}, false}, SameTimeCase{{2, 3}, false},
                                           SameTimeCase{{3, 2}, true}, SameTimeCase{{2, 3}, true}));

TEST(NiAnimationPlayerEventsTest, TheEndKeyIsReportedOncePerPass)
{
    animtest::PlayerRig rig({1});
    RecordingHandler handler;
    rig.m_player->SetEventHandler(&handler);
    ASSERT_TRUE(rig.m_player->RegisterEvent(kEnd, 1));
    ASSERT_TRUE(rig.m_player->RegisterEvent(kTextKey, 1, "hit"));
    rig.m_player->SetRequestedCode(1);
    // Frames land exactly on the end key's times, and one time is given twice.
    for (float time : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f})
    {
        rig.m_model->Update(time);
        rig.m_player->Update(time);
    }
    const std::vector<Heard> ends = handler.Of(kEnd);
    ASSERT_EQ(ends.size(), 2u) << Describe(ends);
    EXPECT_FLOAT_EQ(ends[0].m_at, 1.0f);
    EXPECT_FLOAT_EQ(ends[1].m_at, 2.0f);
    const std::vector<Heard> hits = handler.Of(kTextKey);
    ASSERT_EQ(hits.size(), 2u) << Describe(hits);
    EXPECT_EQ(hits[0].m_key, "hit");
    EXPECT_FLOAT_EQ(hits[0].m_at, 0.5f);
    EXPECT_FLOAT_EQ(hits[1].m_at, 1.5f);
}

TEST(NiAnimationPlayerEventsTest, AChainsActivationsAndDeactivationsArePredicted)
{
    animtest::PlayerRig rig({1, 11, 12, 2});
    for (auto [from, to] : {std::pair<uint32_t, uint32_t>{1, 11}, {11, 12}, {12, 2}})
    {
        rig.m_set->SetTransition(NiAnimationSet::TRANSITION_CROSSFADE, from, to, 0.1f);
    }
    rig.m_set->SetTransition(NiAnimationSet::TRANSITION_CHAIN, 1, 2, 0.0f);
    rig.m_set->AddChainStep(1, 2, 11);
    rig.m_set->AddChainStep(1, 2, 12);
    rig.m_set->GetTransition(1, 2)->m_kChain[0].m_fDuration = 0.5f;
    RecordingHandler handler;
    rig.m_player->SetEventHandler(&handler);
    for (uint32_t code : {11u, 12u, 2u})
    {
        ASSERT_TRUE(rig.m_player->RegisterEvent(kActivated, code));
    }
    ASSERT_TRUE(rig.m_player->RegisterEvent(kInactivated, 11));
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    rig.m_player->SetRequestedCode(2);
    rig.m_model->Update(0.05f);
    rig.m_player->Update(0.05f);

    // S1 arrives when the first cross-fade ends (0.15), is held 0.5 s and left along a 0.1 s
    // cross-fade (0.75); S2 is held for the rest of its one-second range, then B follows.
    EXPECT_FLOAT_EQ(rig.m_player->PredictActivation(11), 0.15f);
    EXPECT_NEAR(rig.m_player->PredictActivation(12), 0.75f, 1e-5f);
    EXPECT_NEAR(rig.m_player->PredictActivation(2), 1.75f, 1e-5f);
    EXPECT_NEAR(rig.m_player->PredictDeactivation(11), 0.65f, 1e-5f);
    EXPECT_EQ(rig.m_player->PredictActivation(1), -FLT_MAX);

    for (int frame = 6; frame <= 220; ++frame)
    {
        const float time = static_cast<float>(frame) * 0.01f;
        rig.m_model->Update(time);
        rig.m_player->Update(time);
    }
    // Between steps the chain is replanned from what actually ran; each arrival is heard once.
    const std::vector<Heard> arrivals = handler.Of(kActivated);
    ASSERT_EQ(arrivals.size(), 3u) << Describe(arrivals);
    const std::pair<uint32_t, float> expected[] = {{11, 0.15f}, {12, 0.77f}, {2, 1.76f}};
    for (size_t i = 0; i < arrivals.size(); ++i)
    {
        EXPECT_EQ(arrivals[i].m_code, expected[i].first) << i;
        EXPECT_NEAR(arrivals[i].m_at, expected[i].second, 0.02f) << i;
        EXPECT_GE(arrivals[i].m_now, arrivals[i].m_at) << i;
    }
    ASSERT_EQ(handler.Of(kInactivated).size(), 1u);
    EXPECT_NEAR(handler.Of(kInactivated)[0].m_at, 0.67f, 0.02f);
}

struct KeyPairCase
{
    std::vector<std::pair<const char*, const char*>> m_pairs; // source key (null: none), destination key
    float m_sourceTime;
    int m_chosen; // index into the pairs, -1: none
    float m_leave;
};

class NiAnimationPlayerKeyPairTest : public ::testing::TestWithParam<KeyPairCase>
{
};

TEST_P(NiAnimationPlayerKeyPairTest, TheFirstSourceKeyAheadIsChosen)
{
    const KeyPairCase& param = GetParam();
    animtest::PlayerRig rig({1, 2});
    rig.m_set->SetTransition(NiAnimationSet::TRANSITION_BLEND, 1, 2, 0.2f);
    for (const auto& [source, dest] : param.m_pairs)
    {
        rig.m_set->AddKeyPair(1, 2, source != nullptr ? NiFixedString(source) : NiFixedString(), dest);
    }
    const NiAnimationSet::Transition* blend = rig.m_set->GetTransition(1, 2);
    float leave = 0.0f;
    const NiAnimationSet::KeyPair* pair = rig.m_player->ChooseKeyPair(1, blend, param.m_sourceTime, leave);
    if (param.m_chosen < 0)
    {
        EXPECT_EQ(pair, nullptr);
    }
    else
    {
        EXPECT_EQ(pair, &blend->m_kKeyPairs[static_cast<size_t>(param.m_chosen)]);
    }
    EXPECT_NEAR(leave, param.m_leave, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NiAnimationPlayerKeyPairTest,
    ::testing::Values(KeyPairCase{{{"end", "start"}, {"hit", "start"}, {"missing", "start"}}, 0.1f, 1, 0.5f},
                      KeyPairCase{{{"end", "start"}, {"hit", "start"}, {"missing", "start"}}, 0.7f, 0, 1.0f},
                      // Past the range of a looping source the time wraps: 1.7 is 0.7 into the next pass.
                      KeyPairCase{{{"end", "start"}, {"hit", "start"}}, 1.7f, 0, 2.0f},
                      KeyPairCase{{{"hit", "start"}, {nullptr, "hit"}}, 0.2f, 1, 0.2f},
                      KeyPairCase{{{"hit", "start"}, {"hit", "end"}}, 0.2f, 0, 0.5f},
                      // A source key the sequence lacks is never chosen; nothing reachable leaves at once.
                      KeyPairCase{{{"missing", "start"}}, 0.3f, -1, 0.3f},
                      KeyPairCase{{{nullptr, "start"}, {"hit", "start"}}, 0.3f, -1, -FLT_MAX}));

TEST(NiAnimationPlayerEventsTest, ABlendsTimingFollowsItsChosenPair)
{
    animtest::PlayerRig rig({1, 2});
    rig.m_set->SetTransition(NiAnimationSet::TRANSITION_BLEND, 1, 2, 0.2f);
    rig.m_set->AddKeyPair(1, 2, "hit", "hit");
    rig.m_set->SetTransition(NiAnimationSet::TRANSITION_CROSSFADE, 2, 1, 1.5f);
    NiAnimationPlayer::TransitionTiming blend;
    ASSERT_TRUE(
        rig.m_player->ComputeTransitionTiming(1, 2, rig.m_set->GetTransition(1, 2), 0.1f, 0.2f, blend));
    EXPECT_FLOAT_EQ(blend.m_fSourceFrame, 0.5f);
    EXPECT_FLOAT_EQ(blend.m_fDestFrame, 0.5f);
    EXPECT_FLOAT_EQ(blend.m_fTimeToEnd, 0.6f);
    EXPECT_EQ(blend.m_pkKeyPair, &rig.m_set->GetTransition(1, 2)->m_kKeyPairs[0]);
    // A cross-fade longer than the looping destination wraps into its range.
    NiAnimationPlayer::TransitionTiming fade;
    ASSERT_TRUE(
        rig.m_player->ComputeTransitionTiming(2, 1, rig.m_set->GetTransition(2, 1), 0.0f, 0.25f, fade));
    EXPECT_FLOAT_EQ(fade.m_fDestFrame, 0.5f);
    EXPECT_FLOAT_EQ(fade.m_fTimeToEnd, 1.75f);
    // No transition, no timing.
    NiAnimationPlayer::TransitionTiming none;
    EXPECT_FALSE(rig.m_player->ComputeTransitionTiming(1, 2, nullptr, 0.0f, 0.0f, none));
}

TEST(NiAnimationPlayerEventsTest, ALayerFadingOutPredictsItsEndOnlyAsADeactivation)
{
    animtest::PlayerRig rig({1, 2});
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.2f);
    ASSERT_TRUE(rig.m_player->ActivateLayer(2, 0, true, 1.0f, 0.0f));
    rig.m_model->Update(0.3f);
    rig.m_player->Update(0.3f);
    EXPECT_EQ(rig.m_player->PredictDeactivation(2), -FLT_MAX);

    ASSERT_TRUE(rig.m_player->DeactivateLayer(2, 0.4f));
    rig.m_model->Update(0.4f);
    rig.m_player->Update(0.4f);
    EXPECT_FLOAT_EQ(rig.m_player->PredictDeactivation(2), 0.7f);
    EXPECT_EQ(rig.m_player->PredictActivation(2), -FLT_MAX);
}
