// The graphics component of every world object drawn as one still sprite: items on the ground,
// the statics of the world's areas, the parts of houses and boats and the items of container
// views. It owns the object's copy of its art description, decides which draw list the sprite
// goes into (chunk, texture key, kind), keeps its place, hue and colour current and owns its pick
// node. It draws nothing itself: the draw lists batch the descriptions of one texture key.
#pragma once

#include "render/components/QMObjectComponentGraphics.h"

#include <cstdint>
#include <memory>

class IQMObject;
class IQMObjectDefinition;
class NiAVObject;
class QMObjectCollisionNode;
class SpriteFreeformEntry;
struct SpriteArtInfo;

// Draw-list kinds the sprite uses.
constexpr int32_t kSpriteDrawStatic = 0;
constexpr int32_t kSpriteDrawLowered = 1;
constexpr int32_t kSpriteDrawServer = 2;
constexpr int32_t kSpriteDrawAlwaysShown = 4;
constexpr int32_t kSpriteDrawRenderMode = 5;
// The chunk of sprites that move with their multi, or whose place has no world area.
constexpr int32_t kSpriteMovableChunk = -1;

class QMObjectComponentSprite : public QMObjectComponentGraphics
{
public:
    QMObjectComponentSprite();
    ~QMObjectComponentSprite() override;
    QMObjectComponentSprite(const QMObjectComponentSprite&) = delete;
    QMObjectComponentSprite& operator=(const QMObjectComponentSprite&) = delete;

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    bool Detach() override;
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t change) override;
    void Update(float) override {}
    int32_t GetGraphicsKind() const override { return kGraphicsSprite; }
    void BuildNode() override;
    void RemoveNode() override;
    void AddToDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent, QMDrawListMap* drawLists,
                       const NiPoint3& axis) override;
    void RemoveFromDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent,
                            QMDrawListMap* drawLists) override;
    void CreatePickNode(NiNode* pickParent, bool skip) override;
    void RemovePickNode(NiNode* pickParent, bool keep) override;
    bool HitTest(float u, float v, uint8_t flag) override;
    // A flying effect object is drawn anew at each step and leaves the draw lists on arrival.
    void OnProjectileMoved() override { BuildNode(); }
    void OnProjectileArrived() override { RemoveNode(); }
    // Above 0 clamped to at most 1; anything else, not-a-number included, is 0.
    void SetAlpha(float alpha) override { m_alpha = alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f; }
    void SetHue(uint16_t hue) override;
    void SetColour(bool useGiven, const NiColorA& colour) override;
    void ApplyColour(const NiColorA& colour, bool store) override;
    bool GetPickCorners(NiPoint3 (&corners)[4]) override;
    void UpdatePickNodePosition();

    bool HasArt() const { return m_art != nullptr; }
    SpriteArtInfo* GetArt() const { return m_art; }
    // Replaces the pointer; the old description is not freed.
    void SetArt(SpriteArtInfo* art) { m_art = art; }
    QMObjectCollisionNode* GetPickNode() const;
    NiAVObject* GetAttachedPickNode() const override { return m_pickNode; }
    // A new copy of the definition's cached art description; null when none can be made.
    virtual SpriteArtInfo* CreateArt(const IQMObjectDefinition& definition, bool forcePlain);
    // The next builds leave the draw-list chunk's rebuild to the caller.
    void SetMarkChunkOnBuild() { m_markChunkOnBuild = false; }

    int32_t GetChunkKey() const { return m_chunkKey; }
    int32_t GetDrawKind() const { return m_drawKind; }
    // The texture key of the art: its art id plus the step of its category.
    uint32_t GetTextureKey() const;

    // IQMObjectGraphics.
    bool IsReady() const override { return true; }
    // The multi moved under a part that kept its place: the sprite is placed and drawn again.
    void RefreshPlacement() override;
    // The draw lists move the sprite with the multi of this id.
    void SetMultiId(uint64_t multiId) override;
    // A container's freeform view: the picture is the view's entry, which holds the private draw
    // lists of the sprite; made once while the item is shown.
    bool IsInFreeformView() const override { return m_freeformEntry != nullptr; }
    bool AddToFreeformView(NiNode* sceneRoot, NiNode* itemRoot, FreeformViewItems& items,
                           const NiPoint3& axis) override;
    void RemoveFromFreeformView(NiNode* sceneRoot, NiNode* itemRoot, FreeformViewItems& items) override;
    // The art's extents; false without art.
    bool GetSpriteRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const override;
    bool HitTestFreeform(float u, float v) override { return HitTest(u, v, 0); }
    const std::shared_ptr<SpriteFreeformEntry>& GetFreeformEntry() const { return m_freeformEntry; }

    // The depth offset factor of an owner: nearer the camera for larger sort depths.
    static float DepthOffsetFactor(int32_t sortDepth, int32_t sortOffset);
    // The chunk key of an object's sprite (-1 for a multi part that moves or has no id).
    static int32_t ComputeChunkKey(const IQMObject& owner);

protected:
    void PlaceDepthOffset(const IQMObject& owner);
    // Marks the list the sprite is drawn from dirty and its chunk for a rebuild.
    void MarkDrawnListDirty(const IQMObject& owner);
    // Before the art description goes: the view's picture must not keep it listed.
    void LeaveFreeformView();

    SpriteArtInfo* m_art = nullptr;
    NiPointer<NiAVObject> m_pickNode;
    std::weak_ptr<IQMObject> m_owner;
    bool m_markChunkOnBuild = true;
    int32_t m_chunkKey = 0;
    int32_t m_drawKind = kSpriteDrawStatic;
    NiPointer<NiNode> m_pickParent;
    std::shared_ptr<SpriteFreeformEntry> m_freeformEntry;
};
