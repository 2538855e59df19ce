// The effects component of a world object (component kind 4): the effect instances playing on
// the object (particles, projectiles, tile effects and the rest of the visual effects). It keeps
// them alive, hides and shows them together, and moves them with the object: when the object
// moves, effects that have played out are let go and the others follow its effect anchor. The
// object model makes it when an effect is first applied to the object. Main thread only.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class IQMEffect;
class IQMObject;

class QMObjectComponentEffects final : public IQMObjectEffects
{
public:
    // A flying object's effects stand this many height units above its cell.
    static constexpr int32_t kFlyingAnchorRise = 15;

    QMObjectComponentEffects() = default;
    ~QMObjectComponentEffects() override;
    QMObjectComponentEffects(const QMObjectComponentEffects&) = delete;
    QMObjectComponentEffects& operator=(const QMObjectComponentEffects&) = delete;

    // Keeps the owner; the definition is not used. Always true.
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    // Stops every effect in the order they were added and lets them go. Always true.
    bool Detach() override;
    int32_t GetType() const override { return kComponentEffects; }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    // A cell or world position change: played-out effects are dropped (not stopped), the rest
    // moved; other changes do nothing.
    void OnObjectChanged(int32_t change) override;

    // Appends the effect, gives it the component's hidden flag and, while the owner lives, places
    // it at the owner's anchor and cell. True for any effect, false for none.
    bool AddEffect(const std::shared_ptr<IQMEffect>& effect) override;
    // 1 hides every effect, 0 shows them again.
    void SetEffectsVisible(int32_t value) override { SetEffectsHidden(value != 0); }

    // Stores the flag (later effects start with it) and passes it to every effect.
    void SetEffectsHidden(bool hidden);
    bool AreEffectsHidden() const { return m_hidden; }
    // True when every effect has played out, and for none at all.
    bool AreAllEffectsFinished() const;
    // Where effects on the object stand: its world position, or for a flying object the point
    // above its cell; moved by the depth offset of its sprites.
    static NiPoint3 GetEffectAnchor(const IQMObject& object);

    const std::vector<std::shared_ptr<IQMEffect>>& GetEffects() const { return m_effects; }

private:
    std::weak_ptr<IQMObject> m_owner;
    std::vector<std::shared_ptr<IQMEffect>> m_effects;
    bool m_hidden = false;
};
