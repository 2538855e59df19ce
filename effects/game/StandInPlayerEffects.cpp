// The inert player effects.
#include "effects/game/StandInPlayerEffects.h"

#include "engine/core/math/NiPoint3.h"
#include "world/definitions/IQMEffect.h"

namespace
{
class InertPlayerEffect final : public IQMEffect
{
public:
    bool Start() override
    {
        m_stopped = false;
        return true;
    }
    bool Stop() override
    {
        m_stopped = true;
        return true;
    }
    void SetHidden(bool hidden) override { m_hidden = hidden; }
    bool IsHidden() const override { return m_hidden; }
    bool IsFinished() const override { return m_stopped; }
    bool Update(float) override { return true; }
    bool Shutdown() override { return Stop(); }
    NiPoint3 GetPosition() const override { return m_point; }
    void SetPosition(const NiPoint3& point) override { m_point = point; }

private:
    bool m_stopped = false;
    bool m_hidden = false;
    NiPoint3 m_point{0.0f, 0.0f, 0.0f};
};
} // namespace

std::shared_ptr<IQMEffect> MakeInertPlayerEffect()
{
    return std::make_shared<InertPlayerEffect>();
}
