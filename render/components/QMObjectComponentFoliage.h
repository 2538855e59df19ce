// The graphics component of bushes, trees and other foliage (graphics kind 4): a sprite that is
// not batched with others but gets a node of its own, one FoliageTriShape, in the foliage layer.
// While its quad overlaps the player's it fades to 30 % so the player stays visible, and it
// cannot be clicked while faded. Some world art modes build only a fixed set of foliage types.
// Builds may run on object build jobs; the fade runs while the main thread draws.
#pragma once

#include "render/components/QMObjectComponentSprite.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <mutex>

class FoliageTriShape;
class IQMObject;
class NiNode;
class NiPoint3;

class QMObjectComponentFoliage final : public QMObjectComponentSprite
{
public:
    // The opacity a covering bush fades down to, and the fade per second.
    static constexpr float kFadedAlpha = 0.3f;
    static constexpr float kFadeRate = 3.0f;
    // Objects with this flag are hit everywhere on their quad, faded or not.
    static constexpr uint64_t kAlwaysHitFlag = 0x40;
    // Segments whose cross product is smaller than this count as parallel.
    static constexpr float kParallelLimit = 0.001f;

    QMObjectComponentFoliage();
    ~QMObjectComponentFoliage() override;
    QMObjectComponentFoliage(const QMObjectComponentFoliage&) = delete;
    QMObjectComponentFoliage& operator=(const QMObjectComponentFoliage&) = delete;

    // As a sprite does; a shape still drawn for the component takes its fade step again.
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    // Lets go of the geometry first, then detaches as a sprite does.
    bool Detach() override;
    // 0 (cell position), 1 (world position) and 3 (hue); other changes do nothing.
    void OnObjectChanged(int32_t change) override;
    int32_t GetGraphicsKind() const override { return kGraphicsFoliage; }
    // The node of one FoliageTriShape in the foliage layer, moved by the depth offset; nothing
    // when the owner is gone, has no art or may not be built in the world art mode.
    void BuildNode() override;
    void RemoveNode() override;
    // The sprite's, under the foliage lock: the draw's overlap test reads the pick node.
    void CreatePickNode(NiNode* pickParent, bool skip) override;
    void RemovePickNode(NiNode* pickParent, bool keep) override;
    // Flag 0x40 hits everywhere; otherwise a bush that is not fully opaque never hits.
    bool HitTest(float u, float v, uint8_t flag) override;
    // The vertices follow the art's world position (the node keeps the depth offset).
    void RepositionVertices() override;

    // The step before each draw of the geometry: false when it is not to be drawn (no owner, no
    // art, the object gone or cut by the roof); otherwise the overlap with the player is tested
    // again when the player's cell changed, the fade moves one frame and the vertex alphas are
    // written when the alpha changed. Main thread. In a foliage pass a shape left at rest (30 %
    // over the player, else opaque) is settled under the pass's steady stamp, and the draws of
    // later passes with that stamp skip the step, which would change nothing, until the shape or
    // its object changes; a step outside such a pass unsettles it.
    static bool PrepareDraw(FoliageTriShape& geometry);

    // The world art mode lets foliage of the owner's type be built.
    static bool MayBuild(const IQMObject& owner);
    // Types built in every world art mode.
    static bool IsAlwaysBuiltType(uint32_t type);
    // Quads of four corners in the order GetPickCorners gives them, seen from the camera (x and z):
    // any edge or diagonal of one crosses one of the other.
    static bool QuadsOverlap(const NiPoint3 (&first)[4], const NiPoint3 (&second)[4]);
    static bool SegmentsCross(const NiPoint3& p1, const NiPoint3& p2, const NiPoint3& q1, const NiPoint3& q2);
    // The fade of one frame: down while covering the player, up otherwise, within 0.3..1.
    static float StepFade(float alpha, bool covering, float frameSeconds);

    NiNode* GetNode() const { return m_node; }
    FoliageTriShape* GetGeometry() const { return m_geometry; }
    float GetFadeAlpha() const { return m_fadeAlpha; }
    bool CoversPlayer() const { return m_coversPlayer; }
    const QMCellPosition& GetCachedPlayerCell() const { return m_cachedPlayerCell; }

private:
    // Under the foliage lock: the geometry forgets its owner.
    void ReleaseGeometryOwner();
    // Under the foliage lock: the geometry's next draw takes the fade step.
    void UnsettleGeometry();
    // The fade rests where the overlap keeps it and the shape shows it, and the object holds the
    // component, so that its end detaches the shape: only then may draws skip the step.
    bool RestsIn(const FoliageTriShape& geometry, const IQMObject& owner) const;
    void TestPlayerOverlap(const QMCellPosition& playerCell, const IQMObject* player);
    // The overlap test when the player's cell changed, one fade step and the vertex alphas
    // written when the alpha changed.
    void Fade(FoliageTriShape& geometry, const QMCellPosition& playerCell, const IQMObject* player,
              float frameSeconds);

    // What each draw reads comes first, near the sprite's art and owner, to share cache lines.
    // The owner the geometry was built for: draws in a foliage pass read it while the geometry
    // still names this component.
    const IQMObject* m_drawOwner = nullptr;
    float m_fadeAlpha = 1.0f;
    QMCellPosition m_cachedPlayerCell;
    bool m_coversPlayer = false;
    // Guards the node, the pick node, the geometry's vertex data and the fade state.
    mutable std::mutex m_foliageLock;
    NiPointer<NiNode> m_node;
    // Owned by the node.
    FoliageTriShape* m_geometry = nullptr;
};
