// Small concrete scene classes for the scene-graph tests: a property of any type id, a controller
// that records its updates, a leaf with a model bound that keeps its states, and a fixture that
// starts the engine with a default property per type.
#pragma once

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTimeController.h"

#include "tests/engine/core/EngineTestScope.h"

#include <string>
#include <vector>

namespace scenetest
{
class TestProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    explicit TestProperty(int32_t type = ALPHA, int value = 0) : m_type(type), m_value(value) {}
    int32_t Type() const override { return m_type; }
    NiObject* CreateClone(NiCloningProcess& cloning) override
    {
        auto* clone = new TestProperty(m_type, m_value);
        CopyMembers(clone, cloning);
        return clone;
    }
    bool IsEqual(NiObject* object) override
    {
        if (!NiProperty::IsEqual(object))
        {
            return false;
        }
        auto* other = static_cast<TestProperty*>(object);
        return other->m_type == m_type && other->m_value == m_value;
    }

    int32_t m_type;
    int m_value;
};

// A property class that cloning shares rather than copies.
class SharedProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    int32_t Type() const override { return STENCIL; }
};

class TestController : public NiTimeController
{
    NiDeclareRTTI;

public:
    explicit TestController(bool transform = false) : m_transform(transform) {}
    void Update(float time) override
    {
        m_updates.push_back(time);
        if (m_moveTarget && GetTarget() != nullptr)
        {
            auto* target = static_cast<NiAVObject*>(GetTarget());
            target->SetTranslate(NiPoint3(time, 0.0f, 0.0f));
        }
    }
    bool IsTargetValid(NiObjectNET*) const override { return true; }
    bool IsTransformController() const override { return m_transform; }
    NiObject* CreateClone(NiCloningProcess& cloning) override
    {
        auto* clone = new TestController(m_transform);
        clone->m_moveTarget = m_moveTarget;
        CopyMembers(clone, cloning);
        return clone;
    }

    bool m_transform;
    bool m_moveTarget = false;
    std::vector<float> m_updates;
};

// A leaf with a model bound in its own space, carried into world space by each world update.
class TestLeaf : public NiAVObject
{
    NiDeclareRTTI;

public:
    explicit TestLeaf(float radius = 0.0f) : m_modelBound(NiPoint3(0.0f, 0.0f, 0.0f), radius) {}
    void UpdateWorldBound() override
    {
        const NiBound previous = m_kWorldBound;
        m_kWorldBound.Update(m_modelBound, m_kWorld);
        NotifyBoundChanged(previous);
    }
    void UpdatePropertiesDownward(NiPropertyState* parentState) override
    {
        m_propertyState = PushLocalProperties(parentState, true);
    }
    void UpdateEffectsDownward(NiDynamicEffectState* parentState) override { m_effectState = parentState; }
    void ApplyTransform(const NiMatrix3& rotation, const NiPoint3& translation, bool onLeft) override
    {
        m_appliedRotation = rotation;
        m_appliedTranslation = translation;
        m_appliedOnLeft = onLeft;
        ++m_applyCalls;
    }
    void UpdateWorldData() override
    {
        NiAVObject::UpdateWorldData();
        ++m_worldUpdates;
    }
    NiObject* CreateClone(NiCloningProcess& cloning) override
    {
        auto* clone = new TestLeaf(m_modelBound.GetRadius());
        CopyMembers(clone, cloning);
        return clone;
    }

    NiBound m_modelBound;
    NiPropertyStatePtr m_propertyState;
    NiDynamicEffectStatePtr m_effectState;
    NiMatrix3 m_appliedRotation;
    NiPoint3 m_appliedTranslation;
    bool m_appliedOnLeft = false;
    int m_applyCalls = 0;
    int m_worldUpdates = 0;
};

// Starts the engine and installs a default property for each of the twelve types.
class SceneTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
        {
            NiPropertyState::SetDefaultProperty(new TestProperty(type, -1));
        }
    }
};

// Collects viewer lines as strings and frees them.
inline std::vector<std::string> TakeViewerStrings(NiObject* object)
{
    NiViewerStringsArray strings;
    object->GetViewerStrings(&strings);
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < strings.GetSize(); ++i)
    {
        char* line = strings.GetAt(i);
        lines.emplace_back(line != nullptr ? line : "");
        NiFree(line);
    }
    return lines;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& entry : lines)
    {
        if (entry == line)
        {
            return true;
        }
    }
    return false;
}
} // namespace scenetest
