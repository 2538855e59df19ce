// An effect instance that does nothing but keep what it is told: the base of the tests' recording
// effects, which override the operations they watch.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "world/definitions/IQMEffect.h"

class BareEffect : public IQMEffect
{
public:
    bool Start() override { return true; }
    bool Stop() override { return true; }
    void SetHidden(bool hidden) override { m_hidden = hidden; }
    bool IsHidden() const override { return m_hidden; }
    bool IsFinished() const override { return false; }
    bool Update(float) override { return true; }
    bool Shutdown() override { return true; }
    NiPoint3 GetPosition() const override { return m_position; }
    void SetPosition(const NiPoint3& point) override { m_position = point; }

protected:
    bool m_hidden = false;
    NiPoint3 m_position{0.0f, 0.0f, 0.0f};
};
