// A particle system and a reference object under one root, and particles placed by hand, for the
// force, field, collider and appearance suites.
#pragma once

#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace forcetest
{
struct Scene
{
    NiNodePtr m_root = new NiNode;
    NiParticleSystemPtr m_system;
    NiNodePtr m_object = new NiNode;

    explicit Scene(uint16_t capacity = 16, bool colors = false, bool rotations = false)
        : m_system(new NiParticleSystem(capacity, colors, rotations, false))
    {
        m_root->AttachChild(m_system);
        m_root->AttachChild(m_object);
        m_root->Update(0.0f);
    }

    NiPSysData* Data() const { return m_system->GetPSysData(); }

    // A live particle at `position` moving at `velocity`, last updated at `lastUpdate`.
    uint16_t Add(const NiPoint3& position, const NiPoint3& velocity, float lastUpdate = 0.0f)
    {
        NiPSysData* data = Data();
        const uint16_t slot = data->AddParticle();
        data->GetVertices()[slot] = position;
        NiParticleInfo& info = data->GetParticleInfo()[slot];
        info.m_kVelocity = velocity;
        info.m_fLastUpdate = lastUpdate;
        data->ResolveAddedParticles();
        return slot;
    }

    NiPoint3& Velocity(uint16_t slot) const { return Data()->GetParticleInfo()[slot].m_kVelocity; }
    NiPoint3& Position(uint16_t slot) const { return Data()->GetVertices()[slot]; }
};

inline std::vector<std::string> ViewerLines(NiObject* object)
{
    NiViewerStringsArray strings;
    object->GetViewerStrings(&strings);
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < strings.GetSize(); ++i)
    {
        lines.emplace_back(strings.GetAt(i));
        NiFree(strings.GetAt(i));
    }
    return lines;
}

inline ::testing::AssertionResult PointNear(const NiPoint3& actual, const NiPoint3& expected, float tolerance)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within " << tolerance
           << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& each : lines)
    {
        if (each == line)
        {
            return true;
        }
    }
    return false;
}
} // namespace forcetest

#define EXPECT_POINT_NEAR(actual, expected, tolerance)                                                       \
    EXPECT_TRUE(forcetest::PointNear(actual, expected, tolerance))
