// What the world-object model needs of the rendering components of a world object: the graphics
// component (type 0) with its mobile and tile animations, the lighting component (type 3) and
// the effects component (type 4). The world viewer's rendering components implement these.
#pragma once

#include "world/objects/IQMObjectComponent.h"

#include <cstdint>
#include <map>
#include <memory>

class NiAVObject;
class NiNode;
class NiPoint3;
class IQMEffect;
class QMAnimationSequence;

// An item's picture in a container's freeform view, made and kept by the item's graphics
// component: the picture asks for a rebuild when it changes, and the view asks for a new display
// node then (null when there is nothing to show).
class IFreeformViewEntry
{
public:
    virtual ~IFreeformViewEntry() = default;
    // Whether the picture changed since it was last built.
    virtual bool NeedsRebuild() const = 0;
    // Called before the build, so that a change made meanwhile asks for the next one.
    virtual void ClearRebuild() = 0;
    // A new counted node for the view's scene; the caller takes the reference.
    virtual NiAVObject* BuildDisplayNode() = 0;

    // The node the view hangs in its scene, with the view's one reference.
    NiAVObject* displayNode = nullptr;
};
// A view's entries by item id.
using FreeformViewItems = std::map<uint64_t, std::shared_ptr<IFreeformViewEntry>>;

class IQMObjectGraphics : public IQMObjectComponent
{
public:
    IQMObjectGraphics* AsGraphics() override { return this; }
    // False when the component cannot be built (yet).
    virtual bool IsReady() const = 0;
    // One of GraphicsKind.
    virtual int32_t GetKind() const = 0;
    // Creates the scene geometry and places the graphics in the scene; a shown component is
    // taken out first.
    virtual void Build() = 0;
    // Takes the graphics out of the scene, frees the shapes and clears the built flag.
    virtual void Unbuild() = 0;
    // Built and shown.
    virtual bool IsBuilt() const = 0;
    // Hangs the component's pick node under the node.
    virtual void AttachToNode(NiNode* node, bool flag) = 0;
    // Re-places a sprite on terrain that has just arrived.
    virtual void RefreshPlacement() = 0;
    // A static sprite remembers the multi its owner belongs to; other kinds ignore it.
    virtual void SetMultiId(uint64_t multiId) = 0;
    // Mobile and corpse animations draw the owner's worn items; other kinds ignore it.
    virtual void SetHasEquipment(bool) {}
    // A tile animation whose animation definition already has a loaded frame set.
    virtual bool HasLoadedFrameSet() const { return false; }
    // A projectile's graphics follow its flight: it moved, or it reached its end.
    virtual void OnProjectileMoved() {}
    virtual void OnProjectileArrived() {}
    // Opacity, 1.0 opaque; kinds that draw no translucency ignore it.
    virtual void SetAlpha(float /*alpha*/) {}
    // Shown in the world and hidden from it again; until a kind shows itself otherwise, showing
    // is building and the shown state is the built one.
    virtual bool IsVisible() const { return IsBuilt(); }
    virtual void Show() { Build(); }
    virtual void Hide() { Unbuild(); }
    // Draws (on) or removes the highlight tint of the colour (red, green, blue, alpha).
    virtual void SetHighlight(bool /*on*/, const float (&/*rgba*/)[4]) {}

    // Containers' freeform views: whether the item is shown in one; adding it (its entry goes
    // into the view's items, its pick geometry under the item root, turned to the camera's first
    // axis) and taking it out again; its sprite rectangle in view pixels; whether a pick's two
    // recorded coordinates hit its picture. A kind without a freeform picture answers no.
    virtual bool IsInFreeformView() const { return false; }
    virtual bool AddToFreeformView(NiNode* /*sceneRoot*/, NiNode* /*itemRoot*/, FreeformViewItems& /*items*/,
                                   const NiPoint3& /*axis*/)
    {
        return false;
    }
    virtual void RemoveFromFreeformView(NiNode* /*sceneRoot*/, NiNode* /*itemRoot*/,
                                        FreeformViewItems& /*items*/)
    {
    }
    virtual bool GetSpriteRect(int32_t& /*left*/, int32_t& /*top*/, int32_t& /*right*/,
                               int32_t& /*bottom*/) const
    {
        return false;
    }
    virtual bool HitTestFreeform(float /*u*/, float /*v*/) { return false; }
};

class IQMMobileAnimation : public virtual IQMObjectGraphics
{
public:
    virtual int32_t GetShownDirection() const = 0;
    virtual void SetShownDirection(int32_t direction) = 0;
    // Stance 0 war, 1 peace, 4 war flying, 5 peace flying; false when the animation did not take it.
    virtual bool SetStance(int32_t stance) = 0;
    virtual void Refresh() = 0;
    // The server's frozen pose: the flag, and the animation held at a frame (only when the
    // animation set has it and the frame is below its count).
    virtual void SetHoldPose(bool /*hold*/) {}
    virtual void HoldPose(uint16_t /*animation*/, uint16_t /*frame*/) {}
    // A seated mobile shows only the directions its seat allows: true with the one to show for
    // the facing; false when it sits on nothing.
    virtual bool ChooseSeatedDirection(int32_t /*facing*/, int32_t& /*shown*/) const { return false; }
    // Whether the animation has a drawable that is drawn; the moves of an undrawn mobile are
    // thrown away.
    virtual bool HasDrawnDrawable() const { return IsBuilt(); }
    // Switches to the standing animation unless it is shown; true when it switched.
    virtual bool ReturnToStand() { return false; }
    // Plays the walk (true) or run animation.
    virtual void PlayMoveAnimation(bool /*walk*/) {}
    // The animation sequence the component plays from; null when it has none.
    virtual std::shared_ptr<const QMAnimationSequence> GetAnimationSequence() const { return nullptr; }
    // The server's animations: an action already mapped through the sequence (0x6E), a
    // type, action and variant that the sequence's frame-set lookup resolves (0xE2), and the
    // death (0xAF), which marks the animation dying and plays action 3, alternative 1 for a
    // non-zero variant.
    virtual void PlayAction(uint32_t /*action*/) {}
    virtual void PlayNewAnimation(uint16_t /*type*/, uint16_t /*action*/, uint8_t /*variant*/) {}
    virtual void PlayDeath(uint32_t /*variant*/) {}
};

class IQMObjectLighting : public IQMObjectComponent
{
public:
    IQMObjectLighting* AsLighting() override { return this; }
    // Builds the light sprite node and hangs it in the light layer under that layer's lock.
    virtual void CreateLightNode() = 0;
};

class IQMObjectEffects : public IQMObjectComponent
{
public:
    IQMObjectEffects* AsEffects() override { return this; }
    virtual bool AddEffect(const std::shared_ptr<IQMEffect>& effect) = 0;
    // 1 culls every attached effect, 0 shows them again.
    virtual void SetEffectsVisible(int32_t value) = 0;
};

// A component through one of the rendering interfaces (`&IQMObjectComponent::AsGraphics` and
// its kin), sharing the component's ownership; null without a component or for another kind.
template <class Interface>
std::shared_ptr<Interface> ComponentAs(QMObjectComponentPtr component, Interface* (IQMObjectComponent::*as)())
{
    Interface* const found = component != nullptr ? (component.get()->*as)() : nullptr;
    return found != nullptr ? std::shared_ptr<Interface>(std::move(component), found) : nullptr;
}
