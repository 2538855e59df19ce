// The effect a position-offset definition makes: it carries the definition's two offset tables
// and a position, and is finished as soon as it exists, so the effects component lets it go at
// its owner's next move.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "world/definitions/IQMEffect.h"

#include <array>
#include <cstdint>
#include <memory>

class QMPositionOffsetDefinition;

class QMPositionOffset final : public IQMEffect
{
public:
    static constexpr uint32_t kEntryCount = 8;

    bool Start() override { return true; }
    bool Stop() override { return true; }
    void SetHidden(bool) override {}
    bool IsHidden() const override { return false; }
    bool IsFinished() const override { return true; }
    bool Update(float) override { return true; }
    bool Shutdown() override { return true; }
    NiPoint3 GetPosition() const override { return m_position; }
    void SetPosition(const NiPoint3& point) override { m_position = point; }

    // Copies the definition's two tables; true.
    bool Initialize(const QMPositionOffsetDefinition& definition);
    const std::array<int32_t, kEntryCount>& GetFirst() const { return m_first; }
    const std::array<int32_t, kEntryCount>& GetSecond() const { return m_second; }

private:
    std::array<int32_t, kEntryCount> m_first{};
    std::array<int32_t, kEntryCount> m_second{};
    NiPoint3 m_position{0.0f, 0.0f, 0.0f};
};
