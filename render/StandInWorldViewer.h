// A stand-in for the world viewer's side of object rendering until the viewer exists: twelve
// scene layers with their root nodes and writer locks, a height axis, and rendering components
// that attach to their owner, build a bare pick node and hang it where they are told. Nothing is
// drawn and no effect plays.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectServices.h"

#include <array>
#include <mutex>
#include <shared_mutex>

class NiCamera;

class StandInWorldViewer final : public IQMRenderingServices, public IWorldViewerAccess
{
public:
    StandInWorldViewer();
    ~StandInWorldViewer() override;
    StandInWorldViewer(const StandInWorldViewer&) = delete;
    StandInWorldViewer& operator=(const StandInWorldViewer&) = delete;

    std::shared_ptr<IQMObjectGraphics> CreateSprite() override;
    std::shared_ptr<IQMObjectGraphics> CreateFoliage() override;
    // Fails to attach: there are no animations, so animated items fall back to sprites.
    std::shared_ptr<IQMObjectGraphics> CreateAnimationTile() override;
    std::shared_ptr<IQMObjectGraphics> CreateAnimationMob() override;
    std::shared_ptr<IQMObjectGraphics> CreateAnimationCorpse(uint32_t animationFlag) override;
    std::shared_ptr<IQMObjectLighting> CreateLighting() override;
    std::shared_ptr<IQMObjectEffects> CreateEffects() override;

    void LockLayerExclusive(int32_t layer) override;
    void UnlockLayer(int32_t layer) override;
    NiNode* GetLayerRoot(int32_t layer) override;
    // The render step's draw of the world: the stand-in draws nothing and answers true.
    bool RenderWorld(NiCamera* camera);

    void StartDeathEffects() override { m_deathEffects = true; }
    void StopDeathEffects() override { m_deathEffects = false; }
    void AttachStencilEffect(const std::shared_ptr<IQMObject>&) override {}
    bool GetShowHidden() const override { return false; }
    bool AreDeathEffectsOn() const { return m_deathEffects; }

    NiPoint3 GetHeightAxis() const override { return NiPoint3(0.0f, 1.0f, 0.0f); }

private:
    std::array<NiPointer<NiNode>, kSceneLayerCount> m_roots;
    std::array<std::shared_mutex, kSceneLayerCount> m_locks;
    std::mutex m_rootLock;
    bool m_deathEffects = false;
};

// Creates the stand-in and installs it as the rendering services and the objects' world viewer
// when none is installed; the matching call uninstalls and deletes it.
void CreateStandInWorldViewer();
void DestroyStandInWorldViewer();
// The stand-in when it exists, else null.
StandInWorldViewer* GetStandInWorldViewer();
