// The graphics component of a world object (component kind 0): what the world view shows of the
// object, its place in the layers and draw lists, its pick node, colour and alpha, and the
// pixel-accurate hit test. Abstract: sprites, foliage, animated tiles, mobiles and corpses fill
// in the operations. It serves the object model through IQMObjectGraphics; the model's names map
// onto the component's own (Build, Unbuild, IsBuilt, GetKind, AttachToNode).
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>

class NiNode;
class NiSourceTexture;
// The texture-keyed draw-list map of a private scene; owned by the draw lists.
class QMDrawListMap;

class QMObjectComponentGraphics : public virtual IQMObjectGraphics
{
public:
    // Within three texels of the hit point a mobile's art counts as hit.
    static constexpr int32_t kMobileHitRadius = 3;
    // DXT5 alpha at or below this is a miss.
    static constexpr uint8_t kDxt5AlphaThreshold = 10;

    int32_t GetType() const override { return kComponentGraphics; }

    virtual void Update(float elapsedSeconds) = 0;
    // 0 sprite, 1 animated tile, 2 mobile, 3 corpse, 4 foliage.
    virtual int32_t GetGraphicsKind() const = 0;
    // Creates the scene nodes, puts them into the scene and sets the in-scene flag.
    virtual void BuildNode() = 0;
    // Takes the nodes out of the scene and the draw lists and clears the in-scene flag.
    virtual void RemoveNode() = 0;
    virtual bool IsInScene() const { return m_inScene; }
    // A private scene's draw list in place of the world's; the node references are released.
    virtual void AddToDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent, QMDrawListMap* drawLists,
                               const NiPoint3& position) = 0;
    virtual void RemoveFromDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent,
                                    QMDrawListMap* drawLists) = 0;
    // With skip false, creates the pick node and hangs it under the parent.
    virtual void CreatePickNode(NiNode* pickParent, bool skip) = 0;
    // With keep false, detaches and drops the pick node.
    virtual void RemovePickNode(NiNode* pickParent, bool keep) = 0;
    // Whether the art is hit at texture coordinates (u, v); the flag is passed through.
    virtual bool HitTest(float u, float v, uint8_t flag) = 0;
    // Stores the value clamped to 0..1 (ClampAlpha).
    void SetAlpha(float alpha) override = 0;
    virtual void SetHue(uint16_t hue) = 0;
    // ApplyColour with the given colour when asked, else the base colour; never stores.
    virtual void SetColour(bool useGiven, const NiColorA& colour) = 0;
    virtual void ApplyColour(const NiColorA& colour, bool store) = 0;
    // The quad's four world corners; false without geometry or when all four are the origin.
    virtual bool GetPickCorners(NiPoint3 (&corners)[4]) = 0;
    // The scene upkeep's graphics refresh of foliage and animated tiles: moves the sprite vertices
    // to the object's world position. Other kinds are never asked.
    virtual void RepositionVertices() {}

    // The texel test the components' HitTest uses: true on a hit. decided (set to true by the
    // caller) turns false when the art could not be tested: no texture, no pixel data or texels of
    // a format it cannot read. Reads stay inside the first mipmap level.
    bool HitTestTexel(float u, float v, bool flipV, NiSourceTexture* texture, bool& decided) const;

    float GetAlpha() const { return m_alpha; }
    const NiColorA& GetBaseColour() const { return m_baseColour; }

    // The object model's names for the same operations.
    int32_t GetKind() const final { return GetGraphicsKind(); }
    void Build() final { BuildNode(); }
    void Unbuild() final { RemoveNode(); }
    bool IsBuilt() const final { return IsInScene(); }
    void AttachToNode(NiNode* node, bool flag) final { CreatePickNode(node, flag); }

    static float ClampAlpha(float alpha);

protected:
    bool m_inScene = false;
    NiColorA m_baseColour{1.0f, 1.0f, 1.0f, 1.0f};
    float m_alpha = 1.0f;
};
