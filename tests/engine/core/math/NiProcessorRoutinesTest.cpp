// Processor kinds from CPUID features, and the bulk transforms agreeing with each other.
#include "MathTestSupport.h"

#include "engine/core/math/NiProcessorRoutines.h"
#include "engine/core/math/NiTransform.h"

#include <random>
#include <vector>

TEST(NiProcessorKind, FromFeatureBits)
{
    constexpr uint32_t kMmx = 1u << 23, kCmov = 1u << 15, kSse = 1u << 25, k3dNow = 1u << 31;
    struct Case
    {
        bool extended;
        uint32_t extendedEdx, standardEdx;
        NiProcessorKind kind;
    };
    const Case cases[] = {
        {false, 0, kMmx | kCmov | kSse, NI_PROCESSOR_PENTIUM_III},
        {true, 0, kMmx | kCmov | kSse, NI_PROCESSOR_PENTIUM_III},
        {true, k3dNow, 0, NI_PROCESSOR_3DNOW},
        {false, k3dNow, kMmx, NI_PROCESSOR_PENTIUM_MMX}, // no extended functions: bit ignored
        {false, 0, kMmx | kCmov, NI_PROCESSOR_PENTIUM_II},
        {false, 0, kCmov, NI_PROCESSOR_PENTIUM_PRO},
        {false, 0, 0, NI_PROCESSOR_PENTIUM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NiProcessorKindFromFeatures(c.extended, c.extendedEdx, c.standardEdx), c.kind);
}

TEST(NiProcessorRoutines, DetectionNamesAKnownKind)
{
    const NiProcessorKind kind = NiProcessorRoutines::GetProcessorKind();
    EXPECT_LE(kind, NI_PROCESSOR_3DNOW);
    EXPECT_NE(std::string(NiProcessorRoutines::GetProcessorName()), "");
}

TEST(NiProcessorRoutines, ScaleAndTranslationExample)
{
    NiTransform t;
    t.m_fScale = 2;
    t.m_Translate = NiPoint3(1, 0, 0);
    const NiPoint3 in(1, 1, 1);
    NiPoint3 out;
    for (auto routine :
         {NiProcessorRoutines::TransformPointsGeneric, NiProcessorRoutines::TransformPointsSpecific})
    {
        routine(1, &in, &out, t);
        EXPECT_EQ(out, NiPoint3(3, 2, 2));
    }
    for (auto routine :
         {NiProcessorRoutines::RotateVectorsGeneric, NiProcessorRoutines::RotateVectorsSpecific})
    {
        routine(1, &in, &out, t);
        EXPECT_EQ(out, NiPoint3(1, 1, 1));
    }
    NiPoint3 untouched(7, 7, 7);
    NiProcessorRoutines::TransformPointsSpecific(0, &in, &untouched, t);
    EXPECT_EQ(untouched, NiPoint3(7, 7, 7));
}

TEST(NiProcessorRoutines, InstalledRoutinesMatchTheGenericOnes)
{
    NiProcessorRoutines::InstallTransformRoutines();
    NiTransform t;
    t.m_Rotate.FromEulerAnglesZYX(0.4f, -1.0f, 2.0f);
    t.m_Translate = NiPoint3(-3, 8, 0.5f);
    t.m_fScale = 1.75f;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coordinate(-100, 100);
    std::vector<NiPoint3> in(1000);
    for (NiPoint3& p : in)
        p = NiPoint3(coordinate(rng), coordinate(rng), coordinate(rng));
    std::vector<NiPoint3> generic(in.size()), installed(in.size());
    NiProcessorRoutines::TransformPointsGeneric(static_cast<uint16_t>(in.size()), in.data(), generic.data(),
                                                t);
    NiProcessorRoutines::GetTransformPoints()(static_cast<uint16_t>(in.size()), in.data(), installed.data(),
                                              t);
    for (size_t i = 0; i < in.size(); ++i)
        ExpectNear(installed[i], generic[i], 1e-3f);
}
