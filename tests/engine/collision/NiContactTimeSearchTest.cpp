// The contact-time search: its early answers (penetration, touching, equal velocities, moving
// apart), the head-on sphere and box search, capsule pairs, triangles, and the iteration limit.
#include "engine/collision/NiContactTimeSearch.h"

#include <gtest/gtest.h>

namespace
{
NiBox UnitBox()
{
    return NiBox();
}

NiSphere Sphere(const NiPoint3& center, float radius)
{
    NiSphere sphere;
    sphere.m_kCenter = center;
    sphere.m_fRadius = radius;
    return sphere;
}

NiCapsule Capsule(const NiPoint3& start, const NiPoint3& direction, float radius)
{
    NiCapsule capsule;
    capsule.m_kSegment = NiSegment{start, direction};
    capsule.m_fRadius = radius;
    return capsule;
}

TEST(ContactTimeSearchTest, ASphereApproachingABoxFaceHeadOnTouchesAtTimeThree)
{
    NiBoxSphereContactSearch search(UnitBox(), Sphere(NiPoint3(5, 0, 0), 1.0f), 10.0f);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(-1, 0, 0));
    ASSERT_EQ(search.GetState(), NiContactTimeSearch::CONTACT);
    EXPECT_NEAR(search.GetContactTime(), 3.0f, 5e-5f);
    EXPECT_NEAR((search.GetContactPoint() - NiPoint3(1, 0, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((search.GetContactNormal() - NiPoint3(1, 0, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_LE(search.GetDistanceEvaluations(), 68u);
}

TEST(ContactTimeSearchTest, OverlapAtTheStartIsPenetration)
{
    NiBoxSphereContactSearch search(UnitBox(), Sphere(NiPoint3(1.5f, 0, 0), 1.0f), 1.0f);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(1, 0, 0));
    EXPECT_EQ(search.GetState(), NiContactTimeSearch::PENETRATING);
    EXPECT_EQ(search.GetContactTime(), 0.0f);
}

TEST(ContactTimeSearchTest, TouchingAtTheStartIsAContactAtTimeZero)
{
    NiBoxSphereContactSearch search(UnitBox(), Sphere(NiPoint3(2, 0, 0), 1.0f), 1.0f);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(-1, 0, 0));
    EXPECT_EQ(search.GetState(), NiContactTimeSearch::CONTACT);
    EXPECT_EQ(search.GetContactTime(), 0.0f);
}

TEST(ContactTimeSearchTest, EqualVelocitiesApartNeverTouchWithoutFurtherEvaluation)
{
    NiBoxSphereContactSearch search(UnitBox(), Sphere(NiPoint3(5, 0, 0), 1.0f), 10.0f);
    search.FindContact(NiPoint3(1, 0, 0), NiPoint3(1, 0, 0));
    EXPECT_EQ(search.GetState(), NiContactTimeSearch::NO_CONTACT);
    EXPECT_EQ(search.GetContactTime(), NiContactTimeSearch::kNoContact);
    EXPECT_EQ(search.GetDistanceEvaluations(), 1u);
}

TEST(ContactTimeSearchTest, VolumesMovingApartNeverTouch)
{
    NiBoxSphereContactSearch search(UnitBox(), Sphere(NiPoint3(5, 0, 0), 1.0f), 10.0f);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(1, 0, 0));
    EXPECT_EQ(search.GetState(), NiContactTimeSearch::NO_CONTACT);
}

TEST(ContactTimeSearchTest, AContactPastTheIntervalIsNone)
{
    NiBoxSphereContactSearch search(UnitBox(), Sphere(NiPoint3(5, 0, 0), 1.0f), 2.0f);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(-1, 0, 0));
    EXPECT_EQ(search.GetState(), NiContactTimeSearch::NO_CONTACT);
}

TEST(ContactTimeSearchTest, ASearchThatDoesNotConvergeReportsNoContact)
{
    NiBoxSphereContactSearch search(UnitBox(), Sphere(NiPoint3(50, 0, 0), 1.0f), 100.0f);
    search.SetIterationLimit(1);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(-1, 0.5f, 0));
    EXPECT_EQ(search.GetState(), NiContactTimeSearch::NO_CONTACT);
    EXPECT_EQ(search.GetContactTime(), NiContactTimeSearch::kNoContact);
}

TEST(ContactTimeSearchTest, CapsulesClosingOnEachOtherTouchWhenTheirAxesAreTwoRadiiApart)
{
    NiCapsuleCapsuleContactSearch search(Capsule(NiPoint3(0, -1, 0), NiPoint3(0, 2, 0), 0.5f),
                                         Capsule(NiPoint3(5, 0, -1), NiPoint3(0, 0, 2), 0.5f), 10.0f);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(-1, 0, 0));
    ASSERT_EQ(search.GetState(), NiContactTimeSearch::CONTACT);
    EXPECT_NEAR(search.GetContactTime(), 4.0f, 1e-3f);
    EXPECT_NEAR((search.GetContactNormal() - NiPoint3(1, 0, 0)).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((search.GetContactPoint() - NiPoint3(0.5f, 0, 0)).Length(), 0.0f, 1e-3f);
}

TEST(ContactTimeSearchTest, CapsulesPenetratingAtOnePointGetTheUpNormal)
{
    NiCapsuleCapsuleContactSearch search(Capsule(NiPoint3(-1, 0, 0), NiPoint3(2, 0, 0), 0.5f),
                                         Capsule(NiPoint3(0, -1, 0), NiPoint3(0, 2, 0), 0.5f), 1.0f);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(0, 0, 0));
    ASSERT_EQ(search.GetState(), NiContactTimeSearch::PENETRATING);
    EXPECT_EQ(search.GetContactNormal(), NiPoint3(0, 0, 1));
}

TEST(ContactTimeSearchTest, ACapsuleMeetsASphere)
{
    NiCapsuleSphereContactSearch search(Capsule(NiPoint3(0, 0, -1), NiPoint3(0, 0, 2), 1.0f),
                                        Sphere(NiPoint3(0, 6, 0), 1.0f), 10.0f);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(0, -2, 0));
    ASSERT_EQ(search.GetState(), NiContactTimeSearch::CONTACT);
    EXPECT_NEAR(search.GetContactTime(), 2.0f, 1e-3f);
    EXPECT_NEAR((search.GetContactPoint() - NiPoint3(0, 1, 0)).Length(), 0.0f, 1e-3f);
}

TEST(ContactTimeSearchTest, ASphereFallingOnATriangleTakesTheNegatedTriangleNormal)
{
    // Triangle a, b, c with edges c - a = (1,0,0) and b - a = (0,1,0): its normal is +z.
    NiSphereTriangleContactSearch search(NiPoint3(0, 0, 0), NiPoint3(0, 1, 0),
                                         Sphere(NiPoint3(0.25f, 0.25f, 5), 1.0f), 10.0f, NiPoint3(1, 0, 0));
    search.FindContact(NiPoint3(0, 0, -1), NiPoint3(0, 0, 0));
    ASSERT_EQ(search.GetState(), NiContactTimeSearch::CONTACT);
    EXPECT_NEAR(search.GetContactTime(), 4.0f, 1e-3f);
    EXPECT_NEAR((search.GetContactPoint() - NiPoint3(0.25f, 0.25f, 0)).Length(), 0.0f, 1e-4f);
    EXPECT_EQ(search.GetContactNormal(), NiPoint3(0, 0, -1));
}

TEST(ContactTimeSearchTest, ACapsuleFallingOnATriangleTouches)
{
    NiCapsuleTriangleContactSearch search(NiPoint3(0, 0, 0), NiPoint3(0, 2, 0),
                                          Capsule(NiPoint3(0.2f, 0.2f, 3), NiPoint3(0.5f, 0, 0), 0.5f), 10.0f,
                                          NiPoint3(2, 0, 0));
    search.FindContact(NiPoint3(0, 0, -1), NiPoint3(0, 0, 0));
    ASSERT_EQ(search.GetState(), NiContactTimeSearch::CONTACT);
    EXPECT_NEAR(search.GetContactTime(), 2.5f, 1e-3f);
}

TEST(ContactTimeSearchTest, ABoxMeetsACapsuleOnOneFace)
{
    NiBoxCapsuleContactSearch search(UnitBox(), Capsule(NiPoint3(0, 5, -1), NiPoint3(0, 0, 2), 1.0f), 10.0f);
    search.FindContact(NiPoint3(0, 0, 0), NiPoint3(0, -1, 0));
    ASSERT_EQ(search.GetState(), NiContactTimeSearch::CONTACT);
    EXPECT_NEAR(search.GetContactTime(), 3.0f, 1e-3f);
    EXPECT_EQ(search.GetContactNormal(), NiPoint3(0, 1, 0));
}
} // namespace
