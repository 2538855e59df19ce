// The animated tile: items and effect objects whose art is an animation (fires, fountains,
// spinning signs) drawn as one camera-facing quad whose texture coordinates step through the
// frames of the current action and direction, all packed into one sheet texture. The sheet has
// one cell per distinct frame image, cells of the largest frame's size, each cell plus its gap a
// multiple of 4 pixels wide and high, rows filled left to right.
#pragma once

#include "engine/core/NiPointer.h"
#include "render/components/IQMCullObject.h"
#include "render/components/QMObjectComponentAnimation.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class NiGeometry;
class NiNode;
class QMAnimationDefinition;
class QMAnimationFrameSet;
class QMObjectCollisionNode;
class SpriteFreeformEntry;
struct SpriteArtInfo;

class QMObjectComponentAnimationTile final : public QMObjectComponentAnimation, public IQMCullObject
{
public:
    // Bit 39 of the object flags: the action plays once and stays on its last frame.
    static constexpr uint64_t kHoldLastFrameFlag = 1ull << 39;
    static constexpr int32_t kTileLayer = 1;
    static constexpr int32_t kEffectLayer = 7;
    // An update wraps at most this many passes one by one (playing their frame events); the
    // rest of a very long step, or of a tiny duration, is skipped whole.
    static constexpr int32_t kMaxWrapsPerUpdate = 8;

    // The eight texture coordinates of a frame: first corner u, v, second, third, fourth.
    using FrameCoordinates = std::array<float, 8>;

    QMObjectComponentAnimationTile();
    ~QMObjectComponentAnimationTile() override;
    QMObjectComponentAnimationTile(const QMObjectComponentAnimationTile&) = delete;
    QMObjectComponentAnimationTile& operator=(const QMObjectComponentAnimationTile&) = delete;

    // The object component.
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    bool Detach() override;
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    // 1 (world position): queued for the upkeep's refresh, then as 2 (facing): the direction.
    void OnObjectChanged(int32_t code) override;

    // The object model's graphics.
    bool IsReady() const override { return m_definition != nullptr; }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t) override {}
    bool HasLoadedFrameSet() const override;
    // A flying effect object is drawn anew at each step and leaves the draw lists on arrival.
    void OnProjectileMoved() override { BuildNode(); }
    void OnProjectileArrived() override { RemoveNode(); }

    // The graphics component.
    void Update(float elapsedSeconds) override;
    int32_t GetGraphicsKind() const override;
    void BuildNode() override;
    void RemoveNode() override;
    void AddToDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent, QMDrawListMap* drawLists,
                       const NiPoint3& position) override;
    void RemoveFromDrawList(NiPointer<NiNode> root, NiPointer<NiNode> pickParent,
                            QMDrawListMap* drawLists) override;
    void CreatePickNode(NiNode* pickParent, bool skip) override;
    void RemovePickNode(NiNode* pickParent, bool keep) override;
    bool HitTest(float u, float v, uint8_t flag) override;
    void SetHue(uint16_t hue) override;
    void ApplyColour(const NiColorA& colour, bool store) override;
    // Third, fourth, first, second vertex of the pick quad; false without one or when all four lie
    // at the origin.
    bool GetPickCorners(NiPoint3 (&corners)[4]) override;
    void RepositionVertices() override { Reposition(); }

    // The animation controls.
    void SetSpeedVariant(int32_t variant) override { m_speedVariant = variant; }
    bool SetAction(int32_t action) override;
    bool SetDirection(int32_t direction) override;
    bool SetNextAction(int32_t action) override;
    bool ReturnToIdle() override { return true; }
    void PlayMovement(bool) override {}
    void PlayDeath(int32_t) override {}
    void SetAnimationTime(float seconds) { m_animationTime = seconds; }

    // Containers' freeform views show the tile as the world first shows it, still on the first
    // frame of its action: a copy of its laid-out art listed in the view's pictures like a
    // sprite's, with a pick quad of its own under the view's item root, hit where the sheet's
    // cell is not clear.
    bool IsInFreeformView() const override { return m_freeformEntry != nullptr; }
    bool AddToFreeformView(NiNode* sceneRoot, NiNode* itemRoot, FreeformViewItems& items,
                           const NiPoint3& axis) override;
    void RemoveFromFreeformView(NiNode* sceneRoot, NiNode* itemRoot, FreeformViewItems& items) override;
    bool GetSpriteRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const override;
    bool HitTestFreeform(float u, float v) override { return HitTest(u, v, 0); }
    const std::shared_ptr<SpriteFreeformEntry>& GetFreeformEntry() const { return m_freeformEntry; }
    QMObjectCollisionNode* GetFreeformPickNode() const { return m_freeformPick; }

    // Hidden by the roof cut-off: the scene node is culled.
    void UpdateCulling() override;

    // Follows the owner's world position (the upkeep's refresh of queued objects).
    void Reposition();

    // Set by the tile effect that owns the tile: the node goes to the effects layer.
    void SetEffectFlag(bool effect) { m_effectFlag = effect; }

    // The type-11 animation definition of an art id, fetched at once; false (and empty) when the
    // asset manager cannot give it.
    static bool FindAnimationDefinition(uint32_t artId, std::shared_ptr<QMAnimationDefinition>& definition);
    static std::shared_ptr<QMAnimationDefinition> LoadAnimationDefinition(uint32_t artId);

    // The tile's art: made on first use from the object definition of the animation's id.
    SpriteArtInfo* GetSpriteArtInfo();
    // The sheet's size from the art's texture; unchanged when it cannot be loaded.
    void MeasureSheet();
    // Copies of the art of every frame of the current action and direction (null where a frame
    // has none); false without a frame set.
    bool GetFrameArtRecords(std::vector<std::unique_ptr<SpriteArtInfo>>& frames) const;
    // Places the frames into the sheet's cells and gives the art the cell size.
    void LayoutSheetFrames(std::vector<std::unique_ptr<SpriteArtInfo>>& frames);
    // The frames' texture coordinates on the sheet; none while the sheet's size is unknown.
    void BuildFrameUVs(const std::vector<std::unique_ptr<SpriteArtInfo>>& frames);

    // The layout itself: every present frame gets the rectangle of its image's cell (frames
    // showing the same image id share one) with the offsets of the frame that placed the cell;
    // missing frames are skipped. The cell size is the largest frame's.
    static void LayoutFrameCells(const std::vector<SpriteArtInfo*>& frames,
                                 const std::vector<uint32_t>& imageIds, uint32_t sheetWidth,
                                 int32_t& cellWidth, int32_t& cellHeight);
    // Zeros for a missing frame.
    static FrameCoordinates FrameCoordinatesOf(const SpriteArtInfo* frame, uint32_t sheetWidth,
                                               uint32_t sheetHeight);

    int32_t GetAction() const { return m_action; }
    int32_t GetNextAction() const { return m_nextAction; }
    int32_t GetDirection() const { return m_direction; }
    int32_t GetSpeedVariant() const { return m_speedVariant; }
    float GetAnimationTime() const { return m_animationTime; }
    bool GetHoldLastFrame() const { return m_holdLastFrame; }
    uint32_t GetSheetWidth() const { return m_sheetWidth; }
    uint32_t GetSheetHeight() const { return m_sheetHeight; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetShownFrame() const { return m_shownFrame; }
    int32_t GetLayer() const { return m_layer; }
    const std::vector<FrameCoordinates>& GetFrameCoordinates() const { return m_frameCoordinates; }
    const std::shared_ptr<QMAnimationDefinition>& GetDefinition() const { return m_definition; }
    NiNode* GetSceneNode() const { return m_sceneNode; }
    NiNode* GetPrivateSceneNode() const { return m_privateNode; }
    QMObjectCollisionNode* GetPickNode() const { return m_pickNode; }
    NiAVObject* GetAttachedPickNode() const override;

private:
    std::shared_ptr<QMAnimationFrameSet> CurrentFrameSet() const;
    // The displacement along the view direction that sorts overlapping sprites by draw order.
    static NiPoint3 DepthBias(const IQMObject& owner);
    // The first geometry under the scene node.
    NiGeometry* GetSceneQuad() const;
    void ShowFrame(uint32_t index);
    void ReleaseArt();
    // Lays the current action's frames out on the sheet and readies the art on frame 0 with the
    // owner's hue and the tile's colour; null without frames or art.
    SpriteArtInfo* LayOutFrames(const IQMObject& owner);
    // Out of the freeform view the tile is in, if any: its picture leaves the view's lists.
    void LeaveFreeformView();

    std::weak_ptr<IQMObject> m_owner;
    int32_t m_action = 0;
    int32_t m_nextAction = 0;
    int32_t m_direction = 0;
    int32_t m_speedVariant = 0;
    float m_animationTime = 0.0f;
    std::shared_ptr<QMAnimationDefinition> m_definition;
    NiPointer<NiNode> m_sceneNode;
    NiPointer<NiNode> m_privateNode;
    NiPointer<QMObjectCollisionNode> m_pickNode;
    uint32_t m_frameCount = 0;
    int32_t m_shownFrame = 0;
    std::vector<FrameCoordinates> m_frameCoordinates;
    uint32_t m_sheetWidth = 0;
    uint32_t m_sheetHeight = 0;
    bool m_holdLastFrame = false;
    std::unique_ptr<SpriteArtInfo> m_art;
    int32_t m_layer = kTileLayer;
    bool m_effectFlag = false;
    // The art's anchor when the scene node's vertices were written.
    NiPoint3 m_builtAnchor{0.0f, 0.0f, 0.0f};
    // The picture in a container's freeform view: the entry the view keeps, the art it lists
    // and the pick quad under the view's item root.
    std::shared_ptr<SpriteFreeformEntry> m_freeformEntry;
    std::unique_ptr<SpriteArtInfo> m_freeformArt;
    NiPointer<QMObjectCollisionNode> m_freeformPick;
};
