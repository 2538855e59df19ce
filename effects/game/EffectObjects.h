// The private world objects through which the tile and projectile effects show a graphic: never
// entered in the object manager, owned by their effect, given the graphic's sprite or animated
// tile and, where the object definition lists effects, an effects component playing them.
#pragma once

#include <cstdint>
#include <memory>

class IQMEffect;
class IQMEffectDefinition;
class IQMObject;
class IQMObjectDefinition;
class IQMObjectGraphics;
class QMObject;

// The tie-break an effect object gets among the objects of its cell: drawn over the rest.
constexpr int32_t kEffectObjectDrawSequence = 200;

// The opacity of the render mode: 4 half, 6 a quarter, any other non-zero 0.7; false for mode 0,
// which keeps the graphic's own.
bool RenderModeAlpha(int32_t renderMode, float& alpha);

// The object definition of the graphic; null when there is none.
std::shared_ptr<const IQMObjectDefinition> FindEffectObjectDefinition(uint32_t graphic);

// The definition asks for no graphics component.
bool HasNoEffectGraphics(const IQMObjectDefinition& definition);

// Gives the object its graphics component (type 0): an animated tile when the graphic has an
// animation definition, else a sprite; none when the definition asks for none or attaching fails.
// animated is true for an animated tile whose animation already has a loaded frame set; the tile
// goes to the effects layer when effectLayer is set.
std::shared_ptr<IQMObjectGraphics>
AttachEffectGraphics(const std::shared_ptr<QMObject>& object,
                     const std::shared_ptr<const IQMObjectDefinition>& definition, bool effectLayer,
                     bool& animated);

// Whether the graphic has an animation definition.
bool HasEffectAnimation(uint32_t graphic);

// Gives the object an effects component (type 4) and plays every effect definition of the object
// definition on it, registered in the active-effect list and started. False when the component
// could not be attached (nothing else happened); lastOk is false when the last definition could
// not be made or linked.
bool AttachDefinitionEffects(const std::shared_ptr<QMObject>& object, const IQMObjectDefinition& definition,
                             bool& lastOk);

// Sets the graphics component's alpha from the object's render mode and builds its node.
void ShowEffectGraphics(IQMObject& object);

// Takes the object out of the world: its graphics leave the draw lists and its effects component
// stops and lets go of its effects.
void DetachEffectObject(IQMObject& object);

// Makes the definition's effect without an object, registers it and starts it; false when it
// could not be made.
bool CreateRegisterAndStartEffect(IQMEffectDefinition& definition);

// Links the effect to the object's effects component; false without one.
bool LinkEffectToObject(const std::shared_ptr<IQMEffect>& effect, IQMObject& object);
