// Look-at aiming, its interpolator's roll and failures, and the roll controller's turn per update.
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/animation/NiLookAtInterpolator.h"
#include "engine/animation/NiRollController.h"
#include "engine/core/NiNode.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
void LookExpectNear(const NiPoint3& a, const NiPoint3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

NiNodePtr LookTargetAt(const NiPoint3& position)
{
    NiNodePtr target = new NiNode;
    target->SetTranslate(position);
    target->Update(0.0f);
    return target;
}

NiMatrix3 LookAim(uint16_t axis, bool flip, const NiPoint3& lookAt, NiNode* parent = nullptr)
{
    NiNodePtr object = new NiNode;
    if (parent != nullptr)
    {
        parent->AttachChild(object);
    }
    NiNodePtr target = LookTargetAt(lookAt);
    NiPointer<NiLookAtController> controller = new NiLookAtController;
    controller->SetAxis(axis);
    controller->SetFlip(flip);
    controller->SetLookAt(target);
    controller->SetTarget(object);
    controller->Update(0.0f);
    return object->GetRotate();
}
} // namespace

TEST(LookAt, AimingMatricesByAxisAndFlip)
{
    struct Case
    {
        uint16_t m_axis;
        bool m_flip;
        NiPoint3 m_col0;
        NiPoint3 m_col1;
        NiPoint3 m_col2;
    };
    // Looking along +x from the origin: D = (1, 0, 0), V = (0, 0, 1).
    const Case cases[] = {
        {0, false, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {0, true, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {1, true, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {2, true, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const NiMatrix3 m = LookAim(c.m_axis, c.m_flip, NiPoint3(10, 0, 0));
        LookExpectNear(m.GetCol(0), c.m_col0);
        LookExpectNear(m.GetCol(1), c.m_col1);
        LookExpectNear(m.GetCol(2), c.m_col2);
    }
}

TEST(LookAt, TargetOnTheObjectGivesIdentityWhateverTheParent)
{
    NiNodePtr parent = new NiNode;
    NiMatrix3 turn;
    turn.MakeZRotation(0.7f);
    parent->SetRotate(turn);
    parent->SetTranslate(NiPoint3(1, 2, 3));
    parent->Update(0.0f);
    const NiMatrix3 m = LookAim(0, true, NiPoint3(1.01f, 2, 3), parent);
    NiMatrix3 identity;
    identity.MakeIdentity();
    EXPECT_EQ(m, identity);
}

TEST(LookAt, StraightAboveUsesTheYAxisAsUp)
{
    const NiMatrix3 m = LookAim(2, true, NiPoint3(0, 0, 5));
    LookExpectNear(m.GetCol(1), NiPoint3(0, 1, 0));
    LookExpectNear(m.GetCol(2), NiPoint3(0, 0, 1));
    const NiMatrix3 below = LookAim(2, true, NiPoint3(0, 0, -5));
    LookExpectNear(below.GetCol(1), NiPoint3(0, 1, 0));
    LookExpectNear(below.GetCol(2), NiPoint3(0, 0, -1));
}

TEST(LookAt, ParentTurnedAboutZKeepsTheWorldAim)
{
    NiNodePtr parent = new NiNode;
    NiMatrix3 turn;
    turn.MakeZRotation(static_cast<float>(std::numbers::pi / 2));
    parent->SetRotate(turn);
    parent->Update(0.0f);
    const NiMatrix3 local = LookAim(0, true, NiPoint3(10, 0, 0), parent);
    const NiMatrix3 world = parent->GetWorldRotate() * local;
    LookExpectNear(world.GetCol(0), NiPoint3(1, 0, 0));
    LookExpectNear(local.GetCol(0), parent->GetWorldRotate().Transpose() * NiPoint3(1, 0, 0));
}

TEST(LookAt, AnAimingAxisOfThreeLeavesTheRotation)
{
    NiNodePtr object = new NiNode;
    NiMatrix3 turn;
    turn.MakeXRotation(0.3f);
    object->SetRotate(turn);
    NiNodePtr target = LookTargetAt(NiPoint3(5, 5, 0));
    NiPointer<NiLookAtController> controller = new NiLookAtController;
    controller->SetLookAtFlags(0x6);
    controller->SetLookAt(target);
    controller->SetTarget(object);
    controller->Update(0.0f);
    EXPECT_EQ(object->GetRotate(), turn);
}

TEST(LookAt, InterpolatorRollTurnsAboutTheAimingColumn)
{
    NiNodePtr object = new NiNode;
    NiNodePtr target = LookTargetAt(NiPoint3(10, 0, 0));
    NiLookAtInterpolatorPtr interpolator = new NiLookAtInterpolator;
    interpolator->SetAxis(2);
    interpolator->SetFlip(true);
    interpolator->SetLookAt(target);
    interpolator->SetRollInterpolator(new NiFloatInterpolator(static_cast<float>(std::numbers::pi / 2)));
    NiQuatTransform value;
    ASSERT_TRUE(interpolator->EvaluateTransform(1.0f, object, value));
    EXPECT_TRUE(value.IsRotateValid());
    EXPECT_FALSE(value.IsTranslateValid());
    NiMatrix3 m;
    value.GetRotate().ToRotation(m);
    // Without roll the columns are (0,1,0), (0,0,1), (1,0,0); the roll turns the first two
    // about the third.
    LookExpectNear(m.GetCol(2), NiPoint3(1, 0, 0));
    LookExpectNear(m.GetCol(0), NiPoint3(0, 0, 1));
    LookExpectNear(m.GetCol(1), NiPoint3(0, -1, 0));
    EXPECT_EQ(interpolator->GetLastTime(), 1.0f);
}

TEST(LookAt, AFalseSubInterpolatorFailsTheWholeValue)
{
    NiNodePtr object = new NiNode;
    NiNodePtr target = LookTargetAt(NiPoint3(10, 0, 0));
    NiLookAtInterpolatorPtr interpolator = new NiLookAtInterpolator;
    interpolator->SetLookAt(target);
    interpolator->SetRollInterpolator(new NiFloatInterpolator); // invalid pose, no keys
    NiQuatTransform value(NiPoint3(1, 2, 3), NiQuaternion(1, 0, 0, 0), 1.0f);
    EXPECT_FALSE(interpolator->EvaluateTransform(1.0f, object, value));
    EXPECT_TRUE(value.IsTransformInvalid());
    EXPECT_TRUE(interpolator->GetPoseValue().IsTransformInvalid());

    NiLookAtInterpolatorPtr blind = new NiLookAtInterpolator;
    EXPECT_FALSE(blind->EvaluateTransform(1.0f, object, value));
    float begin = 1.0f;
    float end = 1.0f;
    blind->GetKeyTimeRange(begin, end);
    EXPECT_EQ(begin, 0.0f);
    EXPECT_EQ(end, 0.0f);
}

TEST(LookAt, NamesBindAndUnbind)
{
    NiNodePtr target = LookTargetAt(NiPoint3(1, 0, 0));
    target->SetName("Beacon");
    NiLookAtInterpolatorPtr interpolator = new NiLookAtInterpolator;
    interpolator->SetLookAt(target);
    EXPECT_TRUE(interpolator->UnbindDependencies());
    EXPECT_EQ(interpolator->GetLookAt(), nullptr);
    EXPECT_EQ(std::string(interpolator->GetLookAtName()), "Beacon");
    NiNodePtr nameless = new NiNode;
    interpolator->SetLookAt(nameless);
    EXPECT_FALSE(interpolator->UnbindDependencies());
    EXPECT_FALSE(interpolator->GetLookAtName().Exists());
}

TEST(LookAt, BlocksRoundTrip)
{
    NiNodePtr root = new NiNode;
    NiNodePtr target = new NiNode;
    target->SetName("Beacon");
    root->AttachChild(target);
    NiNodePtr mover = new NiNode;
    root->AttachChild(mover);
    NiPointer<NiLookAtController> controller = new NiLookAtController;
    controller->SetAxis(1);
    controller->SetFlip(true);
    controller->SetLookAt(target);
    controller->SetTarget(mover);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, animtest::SaveBytes(root)));
    auto* loadedRoot = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loadedRoot, nullptr);
    auto* loadedMover = NiDynamicCast(NiNode, loadedRoot->GetAt(1));
    ASSERT_NE(loadedMover, nullptr);
    auto* loaded = NiDynamicCast(NiLookAtController, loadedMover->GetControllers());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetAxis(), 1u);
    EXPECT_TRUE(loaded->GetFlip());
    EXPECT_EQ(loaded->GetLookAt(), loadedRoot->GetAt(0));

    NiLookAtInterpolatorPtr interpolator = new NiLookAtInterpolator;
    interpolator->SetLookAtName("Beacon");
    interpolator->SetScaleInterpolator(new NiFloatInterpolator(2.0f));
    NiStream again;
    ASSERT_TRUE(LoadBytes(again, animtest::SaveBytes(interpolator)));
    EXPECT_TRUE(interpolator->IsEqual(again.GetObjectAt(0)));
    NiObjectPtr clone = interpolator->Clone();
    EXPECT_TRUE(interpolator->IsEqual(clone));
}

TEST(LookAt, ATargetNothingInTheFileKeepsIsNotKept)
{
    // The look-at target is written with the file but hangs nowhere in its scene: once the load
    // ends nothing holds it, and the controller does not count it.
    NiNodePtr root = new NiNode;
    NiNodePtr mover = new NiNode;
    root->AttachChild(mover);
    NiNodePtr stray = LookTargetAt(NiPoint3(0.0f, 5.0f, 0.0f));
    NiPointer<NiLookAtController> controller = new NiLookAtController;
    controller->SetLookAt(stray);
    controller->SetTarget(mover);
    // A second mover looks at a node held only by another stray node, and a third at one in the
    // scene, which stays.
    NiNodePtr strayParent = new NiNode;
    NiNodePtr strayChild = new NiNode;
    strayParent->AttachChild(strayChild);
    NiNodePtr beacon = new NiNode;
    root->AttachChild(beacon);
    for (NiAVObject* lookAt : {static_cast<NiAVObject*>(strayChild), static_cast<NiAVObject*>(beacon)})
    {
        NiNodePtr other = new NiNode;
        root->AttachChild(other);
        NiPointer<NiLookAtController> looking = new NiLookAtController;
        looking->SetLookAt(lookAt);
        looking->SetTarget(other);
    }
    NiLookAtInterpolatorPtr interpolator = new NiLookAtInterpolator;
    interpolator->SetLookAt(stray);
    const std::vector<uint8_t> scene = animtest::SaveBytes(root);
    const std::vector<uint8_t> single = animtest::SaveBytes(interpolator);
    stray = nullptr;
    strayParent = nullptr;
    strayChild = nullptr;

    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, scene));
    auto* loadedRoot = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loadedRoot, nullptr);
    auto* loaded = NiDynamicCast(NiLookAtController, loadedRoot->GetAt(0)->GetControllers());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetLookAt(), nullptr);
    auto* throughStrayParent = NiDynamicCast(NiLookAtController, loadedRoot->GetAt(2)->GetControllers());
    ASSERT_NE(throughStrayParent, nullptr);
    EXPECT_EQ(throughStrayParent->GetLookAt(), nullptr);
    auto* atBeacon = NiDynamicCast(NiLookAtController, loadedRoot->GetAt(3)->GetControllers());
    ASSERT_NE(atBeacon, nullptr);
    EXPECT_EQ(atBeacon->GetLookAt(), loadedRoot->GetAt(1));
    loadedRoot->Update(0.0f);

    NiStream again;
    ASSERT_TRUE(LoadBytes(again, single));
    auto* loadedInterpolator = NiDynamicCast(NiLookAtInterpolator, again.GetObjectAt(0));
    ASSERT_NE(loadedInterpolator, nullptr);
    EXPECT_EQ(loadedInterpolator->GetLookAt(), nullptr);
    NiQuatTransform value;
    EXPECT_FALSE(loadedInterpolator->EvaluateTransform(0.0f, nullptr, value));
}

TEST(Roll, AQuarterTurnMovesXOntoYOncePerUpdateTime)
{
    NiNodePtr object = new NiNode;
    NiPointer<NiRollController> roll = new NiRollController;
    roll->ReplaceFloatKeys(animtest::MakeKeys<FloatKey>(KEY_FLOAT, INTERP_LIN,
                                                        {{0.0f, static_cast<float>(std::numbers::pi / 2)},
                                                         {10.0f, static_cast<float>(std::numbers::pi / 2)}}),
                           2, INTERP_LIN);
    EXPECT_EQ(roll->GetBeginKeyTime(), 0.0f);
    EXPECT_EQ(roll->GetEndKeyTime(), 10.0f);
    roll->SetTarget(object);
    roll->Update(1.0f);
    LookExpectNear(object->GetRotate().GetCol(0), NiPoint3(0, 1, 0));
    LookExpectNear(object->GetRotate().GetCol(1), NiPoint3(-1, 0, 0));
    roll->Update(1.0f);
    LookExpectNear(object->GetRotate().GetCol(0), NiPoint3(0, 1, 0));
    roll->Update(2.0f);
    LookExpectNear(object->GetRotate().GetCol(0), NiPoint3(-1, 0, 0));
    EXPECT_FALSE(roll->IsTargetValid(nullptr));
    EXPECT_TRUE(roll->IsTargetValid(object));

    roll->SetTarget(nullptr);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, animtest::SaveBytes(roll)));
    EXPECT_TRUE(roll->IsEqual(stream.GetObjectAt(0)));
}
