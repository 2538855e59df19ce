// The mobile animation component (graphics kind 2): a body drawn as a stack of layers, the body,
// the mount when it rides and every worn item, each from its own frame table and hued palette.
// It decides the stack (the shared animation definitions built from sequences, the layer records
// with the appearance filter, frame tables, palettes, the weapon's attack actions and the stance
// variant), times the action in eight directions, composes the current frame's layers into one
// cached texture (MobAnimTexture) and draws it on a camera-facing quad with a skewed shadow.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/math/NiPoint3.h"
#include "render/components/IQMCullObject.h"
#include "render/components/MobAnimTexture.h"
#include "render/components/MobFrameImage.h"
#include "render/components/QMObjectComponentAnimation.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class IQMObject;
class QMAnimationDefinition;
class QMAnimationSequence;
class QMMobFrameSet;

// One layer of the stack, drawn in list order.
struct QMMobLayer
{
    int32_t animationId = 0;
    std::shared_ptr<QMAnimationDefinition> definition;
    std::shared_ptr<QMMobFrameSet> frameTable;
    int32_t paletteHue = 0;
    int32_t hue = 0;
    std::shared_ptr<PaletteData> palette;
    bool rider = false;
};

class MobAnimTriShape;
class NiNode;
class QMAnimationFrameSet;
class QMObjectCollisionNode;
class FrameSetLookup;
class NiAVObject;
class NiGeometry;

// What a seat's definition says: the sitting data of something that is not a mobile, its first
// value set (it can be sat on), the second the allowed-direction mask, the third and fourth the
// picture's offsets while seated. False for anything else.
struct QMSeatPlace
{
    uint32_t directionMask = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};
bool ReadSeatPlace(const IQMObject& object, QMSeatPlace& place);

// Mobile shadows follow the world's shadow switch (render/world/QMWorldPostProcess sets this one
// with it): mobiles built while it is on get a shadow, and mobiles in the scene gain or lose
// theirs at their next update after it changes.
void SetMobileShadowsOn(bool on);
bool AreMobileShadowsOn();
// The mobile texture cache's shared properties and the shader of a mobile's sprite shape (opaque
// or translucent) and of its shadow shape; nothing without the cache.
void DressMobSpriteShape(NiGeometry& sprite, bool translucent);
void DressMobShadowShape(NiGeometry& shadow);

class QMObjectComponentAnimationMob : public QMObjectComponentAnimation,
                                      public IQMCullObject,
                                      public virtual IQMMobileAnimation
{
public:
    static constexpr int32_t kMobileLayer = 6;
    // Attach refuses a mobile body of number 0.
    static constexpr uint32_t kNoBodyType = 10000000;
    // The pick node's flag word: every update bit set, the application-cull bit (bit 0) clear,
    // since the world's pick passes over culled objects and the mobile must stay pickable.
    static constexpr uint16_t kPickFlags = 63 & ~1;
    static constexpr float kPickRadius = 5.0f;
    static constexpr int32_t kSpawnLookupKey = 15;

    // Bodies whose every layer is drawn with the translucent hue, as are hidden mobiles.
    static constexpr int32_t kHiddenHue = 995;
    static constexpr uint32_t kHiddenStatusFlag = 0x80;
    // A mount item of this type is no mount.
    static constexpr uint32_t kNoMountType = 16022;
    static constexpr uint32_t kBodyTypeBase = 10000000;
    static constexpr int32_t kMountLayer = 25;
    static constexpr int32_t kStanceLayer = 2;
    static constexpr int32_t kDrawPositions = 26;
    // The shadow's palette: black at an alpha by the entries' brightness.
    static constexpr int32_t kShadowHue = 0x4001;
    static constexpr uint32_t kLastFrameKey = 51;

    using DefinitionPair =
        std::pair<std::shared_ptr<QMAnimationDefinition>, std::shared_ptr<QMAnimationSequence>>;

    QMObjectComponentAnimationMob();
    ~QMObjectComponentAnimationMob() override;

    // The definition and sequence of the object's animation, built once per animation id and
    // shared by every mobile of it for the life of the process (main thread only); both empty
    // without an object or when the sequence cannot be had.
    static DefinitionPair GetAnimationDefinition(const IQMObject* object);
    // Empties the process-wide definition cache (at exit and between tests).
    static void ClearAnimationDefinitions();

    // Rebuilds the layer records; false without an owner or when the body has no frame table,
    // the records then unchanged.
    bool BuildLayers(const std::shared_ptr<IQMObject>& owner,
                     const std::shared_ptr<QMAnimationDefinition>& body,
                     const std::shared_ptr<QMAnimationSequence>& sequence);
    // The frame table of the animation for the current frame's key; with search, the first of
    // keys 0-51 that exists when that one does not. Empty when none.
    std::shared_ptr<QMMobFrameSet> LoadFrameTable(int32_t animationId,
                                                  const std::shared_ptr<QMAnimationDefinition>& definition,
                                                  bool search) const;
    // Refills the attack actions (9-14) the item's worn animation has frame tables for.
    void CollectAttackActions(const std::shared_ptr<IQMObject>& item);
    bool HasStanceVariant() const;
    // Empty for a table without palette entries or whose palette does not lie inside it.
    static std::shared_ptr<PaletteData> GetHuedPalette(const QMMobFrameSet& frameTable, int32_t hue);

    // Owner and state the layer build reads.
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    int32_t GetGraphicsKind() const override { return kGraphicsMobileAnimation; }
    int32_t GetCurrentAction() const { return m_action; }
    int32_t GetDisplayDirection() const { return m_direction; }
    float GetCurrentTime() const { return m_time; }
    int32_t GetSpeedVariant() const { return m_speedVariant; }
    // Set when the worn items or their order changed: the layers are rebuilt before the next draw.
    void SetAppearanceDirty(bool dirty) { m_appearanceDirty = dirty; }
    bool IsAppearanceDirty() const { return m_appearanceDirty; }
    bool AreFramesDirty() const { return m_framesDirty; }
    const std::vector<QMMobLayer>& GetLayers() const { return m_layers; }
    bool HasMount() const { return m_mount != nullptr; }
    const std::shared_ptr<IQMObject>& GetMount() const { return m_mount; }
    const std::set<int32_t>& GetAttackActions() const { return m_attackActions; }
    const std::shared_ptr<QMAnimationSequence>& GetBodySequence() const { return m_bodySequence; }
    // The current speed of the owner's movement component while it has a move queued: walking 1,
    // running 2, else (or without one) standing 0. A worn mount moves as its rider does: its
    // rider's.
    int32_t GetMovementState() const;
    // The same for any object: a mount's, whether or not it has a picture of its own.
    static int32_t MovementStateOf(std::shared_ptr<IQMObject> object);
    void SetCurrentTime(float time) { m_time = time; }

    // The animation controls.
    void SetSpeedVariant(int32_t variant) override { m_speedVariant = variant; }
    bool SetAction(int32_t action) override;
    bool SetDirection(int32_t direction) override;
    bool SetNextAction(int32_t action) override;
    bool ReturnToIdle() override;
    void PlayMovement(bool walk) override;
    void PlayDeath(int32_t index) override;

    // The action requests of the object model, its message handlers and the interface.
    // Dying holds the death's last frame: the component never lets go of it itself (a new body
    // type rebuilds the graphics).
    void PlayDying(bool variant);
    // Server animation number, variant and repeat index through the mode's lookup; attacks 9 and
    // 10 of a flying-capable body switch its flying state instead when it has a status.
    void PlayServerAnimation(uint16_t animation, uint16_t variant, uint8_t index);
    void PlayMappedAnimation(uint32_t animation);
    bool PlayNamedAnimation(int8_t key);
    // The server's frozen pose: the action of the animation number, at frame f when it has one.
    void ShowPose(uint16_t animation, uint16_t frame);
    // Where overhead windows hang: the highest point the pick quad's top edge has reached since
    // the last clear, over the mobile; its world position without a pick quad.
    NiPoint3 GetOverheadAnchor();
    void ClearOverheadAnchor() { m_overheadAnchor = NiPoint3(0.0f, 0.0f, 0.0f); }
    // Indicators hung on the sprite node (under the mobile layer's lock); the caller keeps its
    // own reference to the node.
    void AttachOverlay(NiAVObject* node);
    void DetachOverlay(NiAVObject* node);
    const std::shared_ptr<IQMObject>& GetSeat() const { return m_seat; }
    // The direction nearest d that the seat's mask allows (bits 1, 2, 4, 8 for 0, 2, 4, 6),
    // d + 4 when none is.
    static int32_t ChooseAllowedDirection(int32_t direction, uint32_t mask);
    // Something at the cell within one unit of z that can be sat on; empty when nothing is.
    static std::shared_ptr<IQMObject> FindSeat(int32_t x, int32_t y, int32_t z);
    // One first-frame delay on or back, wrapping over the action's duration.
    void StepFrame(bool backward);
    int32_t GetPoseAction() const { return m_poseAction; }
    int32_t GetPoseFrame() const { return m_poseFrame; }
    bool IsServerPose() const { return m_serverPose; }
    bool IsHoldingLastFrame() const { return m_holdLastFrame; }

    // The object model's names for the same requests.
    bool ChooseSeatedDirection(int32_t facing, int32_t& shown) const override;
    bool ReturnToStand() override { return ReturnToIdle(); }
    void PlayMoveAnimation(bool walk) override { PlayMovement(walk); }
    void SetHoldPose(bool hold) override { m_serverPose = hold; }
    void HoldPose(uint16_t animation, uint16_t frame) override { ShowPose(animation, frame); }
    std::shared_ptr<const QMAnimationSequence> GetAnimationSequence() const override
    {
        return m_bodySequence;
    }
    void PlayAction(uint32_t action) override;
    void PlayNewAnimation(uint16_t type, uint16_t action, uint8_t variant) override
    {
        PlayServerAnimation(type, action, variant);
    }
    void PlayDeath(uint32_t variant) override { PlayDying(variant != 0); }

    // The object component.
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    bool Detach() override;
    // 0 cell, 1 world position, 2 facing, 3 hue and 7 status flags; nothing once the owner is gone.
    void OnObjectChanged(int32_t code) override;

    // The object model's graphics.
    bool IsReady() const override { return true; }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t) override {}
    int32_t GetShownDirection() const override { return m_displayFacing; }
    void SetShownDirection(int32_t direction) override { m_displayFacing = direction; }
    bool SetStance(int32_t) override { return true; }
    void Refresh() override { m_appearanceDirty = true; }
    bool HasDrawnDrawable() const override { return IsSpriteVisible(); }

    // The graphics component.
    void Update(float elapsedSeconds) override;
    void BuildNode() override;
    void RemoveNode() override;
    void AddToDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*, const NiPoint3&) override {}
    void RemoveFromDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*) override {}
    void CreatePickNode(NiNode* pickParent, bool skip) override;
    void RemovePickNode(NiNode* pickParent, bool keep) override;
    bool HitTest(float u, float v, uint8_t flag) override;
    void ApplyColour(const NiColorA& colour, bool store) override;
    bool GetPickCorners(NiPoint3 (&corners)[4]) override;
    // Hidden by the roof cut-off: the sprite and shadow nodes are culled.
    void UpdateCulling() override;

    // The timing source: the first layer's definition, the second's when mounted.
    std::shared_ptr<QMAnimationDefinition> GetFrameSource() const;
    // The key of the body sequence's frame-set lookup for the current state (1-6).
    int8_t ChooseMode() const;
    // The draw records, composed first when the frames changed (main thread once built).
    const MobDrawRecords& GetDrawRecords();
    void ComposeFrame();
    void PlaceNodes();
    void SetStopped(bool stopped) { m_stopped = stopped; }
    bool IsStopped() const { return m_stopped; }
    void SetServerPose(bool pose) { m_serverPose = pose; }
    void SetHoldLastFrame(bool hold) { m_holdLastFrame = hold; }
    int32_t GetDisplayFacing() const { return m_displayFacing; }
    void SetDisplayFacing(int32_t facing) { m_displayFacing = facing; }
    int32_t GetNextAction() const { return m_nextAction; }
    int32_t GetStandingHeight() const { return m_standingHeight; }
    float GetScale() const { return m_scale; }
    bool IsSeated() const { return m_seat != nullptr; }
    const NiPoint3& GetDrawOffset() const { return m_drawOffset; }
    bool IsSpriteVisible() const;
    void AttachPickNodeTo(NiNode* node);
    NiNode* GetSpriteNode() const { return m_spriteNode; }
    NiNode* GetShadowNode() const { return m_shadowNode; }
    MobAnimTriShape* GetSpriteShape() const { return m_spriteShape; }
    MobAnimTriShape* GetShadowShape() const { return m_shadowShape; }
    QMObjectCollisionNode* GetPickNode() const { return m_pickNode; }
    NiAVObject* GetAttachedPickNode() const override;

protected:
    virtual bool HasSpriteNode() const { return m_spriteNode != nullptr; }
    void RecomputeDrawOffset();
    void ApplyPendingTransforms();
    // Builds or drops the shadow of a mobile in the scene when the shadow switch changed.
    void FollowShadowSwitch();
    // The shadow shape in a node of its own, placed at the owner when there are layers.
    NiPointer<NiNode> CreateShadowNode(const IQMObject& owner, MobAnimTriShape*& shape);
    // The seat is let go and the owner's facing becomes the shown one again.
    void DropSeat();
    // The lookup of the current mode, the shared empty one without a body sequence.
    const FrameSetLookup& GetModeLookup() const;
    // The frame-set lookups' pick for the key in the current mode; -1 without one.
    int32_t PickModeAction(int8_t key) const;
    // The frame key of the current frame: the action the body sequence's frame ranges give the
    // frame shown at the current time, 0 when it names none.
    uint32_t GetCurrentFrameKey(const std::shared_ptr<QMAnimationDefinition>& definition) const;

    std::weak_ptr<IQMObject> m_owner;
    std::shared_ptr<QMAnimationDefinition> m_definition;
    std::shared_ptr<QMAnimationSequence> m_bodySequence;
    std::shared_ptr<IQMObject> m_mount;
    std::shared_ptr<QMAnimationDefinition> m_mountDefinition;
    std::shared_ptr<QMAnimationSequence> m_mountSequence;
    std::vector<QMMobLayer> m_layers;
    std::set<int32_t> m_attackActions;
    uint32_t m_wieldedType = 0;
    int32_t m_action = 0;
    int32_t m_direction = 0;
    float m_time = 0.0f;
    int32_t m_speedVariant = 0;
    bool m_appearanceDirty = true;
    bool m_framesDirty = false;

    int32_t m_nextAction = 0;
    int32_t m_displayFacing = 8;
    float m_scale = 1.0f;
    bool m_translucent = false;
    int32_t m_standingHeight = 0;
    bool m_stopped = false;
    bool m_serverPose = false;
    bool m_holdLastFrame = false;
    std::shared_ptr<IQMObject> m_seat;
    NiPoint3 m_drawOffset{0.0f, 0.0f, 0.0f};
    MobDrawRecords m_drawRecords;
    NiPointer<NiNode> m_spriteNode;
    NiPointer<NiNode> m_shadowNode;
    MobAnimTriShape* m_spriteShape = nullptr;
    MobAnimTriShape* m_shadowShape = nullptr;
    NiPointer<QMObjectCollisionNode> m_pickNode;
    bool m_transformDirty[3] = {false, false, false};
    NiPoint3 m_overheadAnchor{0.0f, 0.0f, 0.0f};
    int32_t m_poseAction = 0;
    int32_t m_poseFrame = 0;
};
