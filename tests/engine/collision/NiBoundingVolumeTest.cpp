// Bounding volumes: the file layouts read and written back byte for byte, the derived capsule
// segment, half-space normalisation, the obsolete kind, world update, comparison, viewer lines,
// unions with empty slots, and refused input (unknown kinds, counts past the bytes, deep nesting).
#include "engine/collision/NiBoundingVolume.h"

#include "engine/collision/NiBoxBV.h"
#include "engine/collision/NiCapsuleBV.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/collision/NiHalfSpaceBV.h"
#include "engine/collision/NiSphereBV.h"
#include "engine/collision/NiUnionBV.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "tests/support/NifBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class BoundingVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiCollisionLibrary::StaticSetup();
        NiInit(nullptr);
    }
    void TearDown() override { NiShutdown(); }

    // The volume the bytes hold; the stream's state after reading in `corrupt`.
    static std::unique_ptr<NiBoundingVolume> Read(const std::vector<uint8_t>& bytes, bool* corrupt = nullptr)
    {
        NiMemStream memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
        NiStream stream;
        stream.SetInputStream(&memory);
        std::unique_ptr<NiBoundingVolume> volume(NiBoundingVolume::CreateFromStream(stream));
        if (corrupt != nullptr)
        {
            *corrupt = stream.IsCorrupt();
        }
        stream.SetInputStream(nullptr);
        return volume;
    }

    static std::vector<uint8_t> Write(const NiBoundingVolume& volume)
    {
        NiMemStream memory;
        NiStream stream;
        stream.SetOutputStream(&memory);
        volume.SaveBinary(stream);
        stream.SetOutputStream(nullptr);
        uint8_t* data = static_cast<uint8_t*>(memory.GetBuffer());
        std::vector<uint8_t> bytes(data, data + memory.GetSize());
        NiFree(data);
        return bytes;
    }

    static std::vector<std::string> Lines(const NiBoundingVolume& volume, const char* name)
    {
        NiViewerStringsArray strings;
        volume.AddViewerStrings(name, &strings);
        std::vector<std::string> lines;
        for (uint32_t i = 0; i < strings.GetSize(); ++i)
        {
            lines.emplace_back(strings.GetAt(i));
            NiFree(strings.GetAt(i));
        }
        return lines;
    }
};

niftest::NifBytes Floats(niftest::NifBytes bytes, std::initializer_list<float> values)
{
    for (float v : values)
    {
        bytes.F32(v);
    }
    return bytes;
}

TEST_F(BoundingVolumeTest, ACapsuleDerivesItsAxisSegment)
{
    niftest::NifBytes bytes;
    bytes.U32(2);
    const auto record = Floats(std::move(bytes), {0, 0, 0, 0, 0, 1, 3, 1}).Get();
    auto volume = Read(record);
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->Type(), NiBoundingVolume::CAPSULE_BV);
    const auto& capsule = static_cast<const NiCapsuleBV&>(*volume);
    EXPECT_EQ(capsule.GetSegment().m_kOrigin, NiPoint3(0, 0, -2));
    EXPECT_EQ(capsule.GetSegment().PointAt(1.0f), NiPoint3(0, 0, 2));
    EXPECT_EQ(Write(*volume), record);

    const NiCapsuleBV sphereLike(NiPoint3(1, 1, 1), NiPoint3(1, 0, 0), 2.0f, 2.0f);
    EXPECT_EQ(sphereLike.GetSegment().m_kDirection, NiPoint3(0, 0, 0));
}

TEST_F(BoundingVolumeTest, EveryKindRoundTripsByteForByte)
{
    std::vector<std::vector<uint8_t>> records;
    {
        niftest::NifBytes b;
        b.U32(0);
        records.push_back(Floats(std::move(b), {1, 2, 3, 4}).Get());
    }
    {
        niftest::NifBytes b;
        b.U32(1);
        records.push_back(Floats(std::move(b), {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 1.5f, 2.5f}).Get());
    }
    {
        niftest::NifBytes b;
        b.U32(5);
        records.push_back(Floats(std::move(b), {0, 0, 1, 2, 7, 8, 9}).Get());
    }
    {
        // A union of a sphere and a union holding a half-space.
        niftest::NifBytes b;
        b.U32(4).U32(2).U32(0);
        b = Floats(std::move(b), {0, 0, 0, 1});
        b.U32(4).U32(1).U32(5);
        records.push_back(Floats(std::move(b), {1, 0, 0, -1, 0, 0, 0}).Get());
    }
    for (const auto& record : records)
    {
        bool corrupt = true;
        auto volume = Read(record, &corrupt);
        ASSERT_NE(volume, nullptr);
        EXPECT_FALSE(corrupt);
        EXPECT_EQ(Write(*volume), record);
        std::unique_ptr<NiBoundingVolume> clone(volume->Clone());
        EXPECT_TRUE(clone->IsEqual(*volume));
        EXPECT_FALSE(clone->IsNotEqual(*volume));
    }
}

TEST_F(BoundingVolumeTest, TheObsoleteKindIsReadAsASphere)
{
    niftest::NifBytes b;
    b.U32(3);
    const auto record = Floats(std::move(b), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).Get();
    auto volume = Read(record);
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->Type(), NiBoundingVolume::SPHERE_BV);
    EXPECT_EQ(static_cast<const NiSphereBV&>(*volume).GetCenter(), NiPoint3(1, 2, 3));
    EXPECT_EQ(static_cast<const NiSphereBV&>(*volume).GetRadius(), 12.0f);
}

TEST_F(BoundingVolumeTest, AHalfSpaceKeepsAUnitNormal)
{
    const NiHalfSpaceBV plane(NiPoint3(0, 2, 0), 4.0f);
    EXPECT_EQ(plane.GetNormal(), NiPoint3(0, 1, 0));
    EXPECT_EQ(plane.GetConstant(), 2.0f);
    NiHalfSpaceBV copy;
    copy.Copy(plane);
    EXPECT_TRUE(copy.IsEqual(plane));
}

struct BadRecord
{
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> NestedUnions(int depth)
{
    niftest::NifBytes b;
    for (int i = 0; i < depth; ++i)
    {
        b.U32(4).U32(1);
    }
    b.U32(4).U32(0);
    return b.Get();
}

class BadVolumeTest : public BoundingVolumeTest, public ::testing::WithParamInterface<BadRecord>
{
};

TEST_P(BadVolumeTest, IsRefusedAndMarksTheStream)
{
    bool corrupt = false;
    EXPECT_EQ(Read(GetParam().bytes, &corrupt), nullptr);
    EXPECT_TRUE(corrupt);
}

INSTANTIATE_TEST_SUITE_P(
    Records, BadVolumeTest,
    ::testing::Values(BadRecord{"UnknownKind", niftest::NifBytes().U32(6).F32(1).Get()},
                      BadRecord{"NegativeKind", niftest::NifBytes().U32(0xFFFFFFFF).Get()},
                      BadRecord{"UnknownMember", niftest::NifBytes().U32(4).U32(1).U32(9).Get()},
                      BadRecord{"CountPastTheBytes", niftest::NifBytes().U32(4).U32(0x10000000).U32(0).Get()},
                      BadRecord{"TruncatedSphere", niftest::NifBytes().U32(0).F32(1).F32(2).Get()},
                      BadRecord{"TooDeep", NestedUnions(40)}),
    [](const ::testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

TEST_F(BoundingVolumeTest, UnionsNestedWithinTheCapAreRead)
{
    bool corrupt = true;
    EXPECT_NE(Read(NestedUnions(NiBoundingVolume::kMaxReadDepth - 1), &corrupt), nullptr);
    EXPECT_FALSE(corrupt);
}

TEST_F(BoundingVolumeTest, WorldUpdateCarriesEachKindThroughTheTransform)
{
    NiTransform world;
    world.m_Rotate.MakeZRotation(1.5707964f);
    world.m_Translate = NiPoint3(10, 0, 0);
    world.m_fScale = 2.0f;
    const NiPoint3 rotatedX = world.m_Rotate * NiPoint3(1, 0, 0);

    NiSphereBV sphere;
    sphere.UpdateWorldData(NiSphereBV(NiPoint3(1, 0, 0), 1.5f), world);
    EXPECT_NEAR((sphere.GetCenter() - (rotatedX * 2.0f + NiPoint3(10, 0, 0))).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(sphere.GetRadius(), 3.0f);

    NiCapsuleBV capsule;
    capsule.UpdateWorldData(NiCapsuleBV(NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), 3.0f, 1.0f), world);
    EXPECT_EQ(capsule.GetExtent(), 6.0f);
    EXPECT_EQ(capsule.GetRadius(), 2.0f);
    EXPECT_NEAR((capsule.GetSegment().m_kDirection - rotatedX * 8.0f).Length(), 0.0f, 1e-5f);

    NiHalfSpaceBV plane;
    plane.UpdateWorldData(NiHalfSpaceBV(NiPoint3(1, 0, 0), 1.0f), world);
    EXPECT_NEAR((plane.GetNormal() - rotatedX).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR(plane.GetConstant(), 2.0f + rotatedX * NiPoint3(10, 0, 0), 1e-5f);

    NiBox model;
    model.m_afExtent[0] = 0.5f;
    NiBoxBV box;
    box.UpdateWorldData(NiBoxBV(model), world);
    EXPECT_EQ(box.GetBox().m_afExtent[0], 1.0f);
    EXPECT_EQ(box.GetBox().m_kCenter, NiPoint3(10, 0, 0));
}

TEST_F(BoundingVolumeTest, UnionsCompareMemberByMemberInOrder)
{
    NiUnionBV first;
    first.AddBoundingVolume(new NiSphereBV);
    first.AddBoundingVolume(new NiHalfSpaceBV);
    NiUnionBV second;
    second.AddBoundingVolume(new NiHalfSpaceBV);
    second.AddBoundingVolume(new NiSphereBV);
    EXPECT_FALSE(first.IsEqual(second));
    std::unique_ptr<NiBoundingVolume> clone(first.Clone());
    EXPECT_TRUE(clone->IsEqual(first));
    NiUnionBV copy;
    copy.Copy(first);
    EXPECT_TRUE(copy.IsEqual(first));
}

TEST_F(BoundingVolumeTest, AUnionWithAnEmptiedSlotWritesOnlyItsMembers)
{
    NiUnionBV volume;
    volume.AddBoundingVolume(new NiSphereBV(NiPoint3(0, 0, 0), 1.0f));
    NiBoundingVolume* middle = new NiBoxBV;
    volume.AddBoundingVolume(middle);
    volume.AddBoundingVolume(new NiSphereBV(NiPoint3(5, 0, 0), 2.0f));
    volume.RemoveBoundingVolume(middle);
    EXPECT_EQ(volume.GetSize(), 3u);
    EXPECT_EQ(volume.GetBoundingVolume(1), nullptr);

    auto bytes = Write(volume);
    niftest::NifBytes expected;
    expected.U32(4).U32(2).U32(0);
    expected = Floats(std::move(expected), {0, 0, 0, 1});
    expected.U32(0);
    expected = Floats(std::move(expected), {5, 0, 0, 2});
    EXPECT_EQ(bytes, expected.Get());

    // The empty slot is passed over by world update, comparison and the viewer.
    NiUnionBV world;
    world.Copy(volume);
    NiTransform move;
    move.m_Translate = NiPoint3(1, 0, 0);
    world.UpdateWorldData(volume, move);
    EXPECT_EQ(static_cast<NiSphereBV*>(world.GetBoundingVolume(2))->GetCenter(), NiPoint3(6, 0, 0));
    EXPECT_FALSE(world.IsEqual(volume));
    EXPECT_EQ(Lines(world, "bv").size(), 7u);
}

TEST_F(BoundingVolumeTest, ViewerLinesNameTheKindAndCutTheRadius)
{
    const auto sphere = Lines(NiSphereBV(NiPoint3(1, 2, 3), 1.239f), "kBV");
    ASSERT_EQ(sphere.size(), 3u);
    EXPECT_EQ(sphere[0], "kBV = SPHERE_BV");
    EXPECT_EQ(sphere[1], "     center = (1,2,3)");
    EXPECT_EQ(sphere[2], "     radius = 1.23");
    NiUnionBV both;
    both.AddBoundingVolume(new NiCapsuleBV);
    EXPECT_EQ(Lines(both, "u"), (std::vector<std::string>{"u = UNION_BV", "   child 0 = CAPSULE_BV"}));
}

TEST_F(BoundingVolumeTest, ConversionHooksMakeSpheresAndBoxes)
{
    const NiBound bound(NiPoint3(1, 2, 3), 4.0f);
    NiSphereBV* shared = NiBoundingVolume::ConvertToSharedSphere(bound);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetRadius(), 4.0f);
    EXPECT_EQ(NiBoundingVolume::ConvertToSharedSphere(NiBound(NiPoint3(0, 0, 0), 2.0f)), shared);
    EXPECT_EQ(shared->GetRadius(), 2.0f);
    std::unique_ptr<NiSphereBV> own(NiBoundingVolume::ConvertToNewSphere(bound));
    EXPECT_EQ(own->GetCenter(), NiPoint3(1, 2, 3));
    const NiPoint3 points[] = {NiPoint3(0, 0, 5), NiPoint3(2, 0, 5), NiPoint3(0, 4, 5)};
    std::unique_ptr<NiBoxBV> box(NiBoundingVolume::ConvertPointsToNewBox(3, points));
    EXPECT_EQ(box->GetBox().m_kCenter, NiPoint3(1, 2, 5));
    EXPECT_EQ(NiBoundingVolume::ConvertPointsToNewBox(0, points), nullptr);
}
} // namespace
