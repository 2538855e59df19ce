// A player over an animation set built in code, for the player's tests.
#pragma once

#include "AnimationTestSupport.h"
#include "engine/animation/NiAnimationPlayer.h"
#include "engine/core/NiNode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace animtest
{
// A player over a set built in code: a model with the animated node Bip and one-second sequences
// (keys "start" at 0, "hit" at 0.5 and "end" at 1) under the given codes.
struct PlayerRig
{
    explicit PlayerRig(std::initializer_list<uint32_t> codes) : m_set(new NiAnimationSet)
    {
        m_set->SetModelRoot("Bip");
        NiNodePtr root = new NiNode;
        root->SetName("Root");
        NiNodePtr bip = new NiNode;
        bip->SetName("Bip");
        root->AttachChild(bip);
        m_model = root;
        m_player = new NiAnimationPlayer(m_set, false);
        EXPECT_TRUE(m_player->AttachModel(root));
        for (uint32_t code : codes)
        {
            m_set->AddSequence(code, "unused.kf", 0);
            NiControllerSequencePtr sequence =
                new NiControllerSequence(("Seq" + std::to_string(code)).c_str(), 0);
            sequence->SetKeyRange(0.0f, 1.0f);
            sequence->SetTextKeys(animtest::TextKeys({{0.0f, "start"}, {0.5f, "hit"}, {1.0f, "end"}}));
            EXPECT_TRUE(m_player->AddSequence(code, sequence));
        }
    }

    NiAnimationSetPtr m_set;
    NiNodePtr m_model;
    NiAnimationPlayerPtr m_player;
};
} // namespace animtest
