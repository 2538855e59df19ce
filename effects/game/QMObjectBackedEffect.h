// The base of the effects that draw through a private world object (the tile and the projectile):
// they own the object, have no place or visibility of their own, and take the object out of the
// world when they are shut down.
#pragma once

#include "world/definitions/IQMEffect.h"

#include <memory>

class QMObject;

class QMObjectBackedEffect : public IQMEffect
{
public:
    QMObjectBackedEffect() = default;
    // Shuts the effect down first.
    ~QMObjectBackedEffect() override;
    QMObjectBackedEffect(const QMObjectBackedEffect&) = delete;
    QMObjectBackedEffect& operator=(const QMObjectBackedEffect&) = delete;

    bool Start() override { return true; }
    bool Stop() override { return true; }
    void SetHidden(bool) override {}
    bool IsHidden() const override { return false; }
    // The object's graphics leave the draw lists and its effects are stopped; the object goes.
    bool Shutdown() override;
    NiPoint3 GetPosition() const override { return NiPoint3(0.0f, 0.0f, 0.0f); }
    void SetPosition(const NiPoint3&) override {}

    const std::shared_ptr<QMObject>& GetObject() const { return m_object; }

protected:
    std::shared_ptr<QMObject> m_object;
};
