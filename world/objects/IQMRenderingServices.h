// The world viewer's side of object rendering as the object manager calls it: making the
// rendering components, the writer lock and root of a scene layer, the player's death and stencil
// effects and the show-hidden switch. The world viewer installs its implementation.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>

class IQMObject;
class IQMObjectGraphics;
class IQMObjectLighting;
class IQMObjectEffects;
class NiNode;

// Scene layers the object code uses.
constexpr int32_t kSceneLayerTerrain = 0;
constexpr int32_t kSceneLayerPick = 4;
constexpr int32_t kSceneLayerLights = 5;
constexpr int32_t kSceneLayerCount = 12;

class IQMRenderingServices
{
public:
    virtual ~IQMRenderingServices() = default;

    // Each answers a new, unattached component; null when the kind cannot be made.
    virtual std::shared_ptr<IQMObjectGraphics> CreateSprite() = 0;
    virtual std::shared_ptr<IQMObjectGraphics> CreateFoliage() = 0;
    virtual std::shared_ptr<IQMObjectGraphics> CreateAnimationTile() = 0;
    virtual std::shared_ptr<IQMObjectGraphics> CreateAnimationMob() = 0;
    virtual std::shared_ptr<IQMObjectGraphics> CreateAnimationCorpse(uint32_t animationFlag) = 0;
    virtual std::shared_ptr<IQMObjectLighting> CreateLighting() = 0;
    virtual std::shared_ptr<IQMObjectEffects> CreateEffects() = 0;

    // The writer side of a scene layer's lock; the same thread must not take it twice.
    virtual void LockLayerExclusive(int32_t layer) = 0;
    virtual void UnlockLayer(int32_t layer) = 0;
    virtual NiNode* GetLayerRoot(int32_t layer) = 0;

    virtual void StartDeathEffects() = 0;
    virtual void StopDeathEffects() = 0;
    virtual void AttachStencilEffect(const std::shared_ptr<IQMObject>& player) = 0;
    // Whether hidden (unselectable) items are shown and collected.
    virtual bool GetShowHidden() const = 0;
};

// The installed implementation is `ServiceSlot<IQMRenderingServices>::GetInstalled()`; null while
// there is no world viewer.
