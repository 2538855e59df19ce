// The mobile animation component (graphics kind 2): a body drawn as a stack of layers, the body,
// the mount when it rides and every worn item, each from its own frame table and hued palette.
// This part holds what decides the stack before anything is drawn: the shared animation
// definitions built from sequences, the layer records with the appearance filter, frame tables,
// palettes, the weapon's attack actions and the stance variant. Drawing and timing derive from it.
#pragma once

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

class QMObjectComponentAnimationMob : public QMObjectComponentAnimation
{
public:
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
    // Walking 1, running 2, else standing 0.
    int32_t GetMovementState() const { return m_movementState; }
    void SetMovementState(int32_t state) { m_movementState = state; }
    void SetCurrentTime(float time) { m_time = time; }

    // The animation controls as far as the layer build needs them; the drawing side refines them.
    void SetSpeedVariant(int32_t variant) override { m_speedVariant = variant; }
    bool SetAction(int32_t action) override;
    bool SetDirection(int32_t direction) override;

protected:
    // Puts the built nodes where the layers now say; nothing until nodes exist.
    virtual void PlaceNodes() {}
    virtual bool HasSpriteNode() const { return false; }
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
    int32_t m_movementState = 0;
    bool m_appearanceDirty = false;
    bool m_framesDirty = false;
};
