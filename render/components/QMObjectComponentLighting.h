// The lighting component of a world object (component kind 3): one light sprite, a camera-facing
// quad of the definition's light texture in the light-sprite layer, which the lighting
// post-process draws into its light map. The light hides when its object is under the roof
// cut-off or when something visible stands a floor higher on the cell diagonally in front.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "render/components/IQMCullObject.h"
#include "world/objects/IQMObjectGraphics.h"

#include <cstdint>
#include <memory>
#include <mutex>

class IQMObject;
struct SpriteArtInfo;

class QMObjectComponentLighting final : public IQMObjectLighting, public IQMCullObject
{
public:
    // The light sprite's anchor sits this many pixels right of the texture's middle.
    static constexpr int32_t kLightAnchorCentre = 22;
    // Floor levels: (z - terrain + 140) / 20.
    static constexpr int32_t kFloorBase = 140;
    static constexpr int32_t kFloorHeight = 20;

    QMObjectComponentLighting();
    // Takes the light out of the scene and the frame listeners.
    ~QMObjectComponentLighting() override;
    QMObjectComponentLighting(const QMObjectComponentLighting&) = delete;
    QMObjectComponentLighting& operator=(const QMObjectComponentLighting&) = delete;

    // Builds the light art from the definition's light texture (the missing texture without one).
    // Always true.
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    // Releases the light node and frees the light art. Always true.
    bool Detach() override;
    int32_t GetType() const override { return kComponentLighting; }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    // A cell change runs the culling; a world position change moves the light node.
    void OnObjectChanged(int32_t change) override;
    // Any thread: a one-record sprite batch without depth test or write, hung in the light layer
    // at the owner's world position and registered as a frame listener.
    void CreateLightNode() override;
    // Unregisters the frame listener and takes the node out of the light layer.
    void ReleaseLightNode();
    // The roof test, then the floor level against the objects on (x + 1, y + 1). Main thread.
    void UpdateCulling() override;

    // The owner's floor level over the terrain height t.
    static int32_t FloorLevel(int32_t z, int32_t terrainZ)
    {
        return (z - terrainZ + kFloorBase) / kFloorHeight;
    }

    const SpriteArtInfo* GetLightArt() const { return m_lightArt.get(); }
    NiPointer<NiNode> GetLightNode() const;

private:
    std::weak_ptr<IQMObject> m_owner;
    mutable std::mutex m_nodeLock;
    NiPointer<NiNode> m_lightNode;
    std::unique_ptr<SpriteArtInfo> m_lightArt;
};
