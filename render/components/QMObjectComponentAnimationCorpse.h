// A corpse drawn as the mobile it was (body, mount, worn items), playing its death once and then
// resting on the death's last frame (graphics kind 3).
#pragma once

#include "render/components/QMObjectComponentAnimationMob.h"

class QMObjectComponentAnimationCorpse final : public QMObjectComponentAnimationMob
{
public:
    // The death index comes with the corpse: 1 picks the body's second death.
    explicit QMObjectComponentAnimationCorpse(int32_t deathIndex) : m_deathIndex(deathIndex) {}

    // The death starts from its beginning when the client saw the mobile die, else at its end.
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    // Plays once and stops at the death's duration: no wrap, no follow-up, no skipped frames.
    void Update(float elapsedSeconds) override;
    int32_t GetGraphicsKind() const override { return kGraphicsCorpseAnimation; }
    int32_t GetDeathIndex() const { return m_deathIndex; }

private:
    int32_t m_deathIndex;
};
