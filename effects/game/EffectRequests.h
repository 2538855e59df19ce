// The game's front door to its effects: effects made from a definition id (the effect definition
// collection assets), placed at a cell, and the server's effect requests filtered by the user's
// particle filter and turned into effects. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class IQMEffect;
class IQMObject;
struct QMEffectRequest;

// The definition id the server's lightning plays.
constexpr uint32_t kLightningEffectId = 666;

// The collection of that id (id 0 when it is missing, after "Missing Effect Definition %d\n" in
// the info log) made for the object and registered: its one definition directly, or a registered
// container of all of them. A definition that fails (or could not be read) makes the result
// failure, while the others still play in the container.
bool CreateEffectById(uint32_t id, IQMObject* object, std::shared_ptr<IQMEffect>& effect);
// CreateEffectById without an object; the effect is placed at the world point of the cell point,
// limited to count updates when count is above 0, and started. An effect that creation returned
// with a failure is placed and started too (its children that succeeded play); the result stays
// the creation's.
bool CreateEffectAt(uint32_t id, int32_t x, int32_t y, int32_t z, int32_t count,
                    std::shared_ptr<IQMEffect>& effect);

// True when the user's particle filter drops a server effect of that source id (at a location:
// an effect fixed at a place rather than on an object).
bool IsEffectFiltered(uint32_t id, bool atLocation);

// Plays a server effect request by its type; false when nothing was played. Lightning plays
// definition 666 at the source cell; effects at a location and on an object play their
// definition (the effect number less one) at the source cell, the latter linked to the source
// object.
bool PlayServerEffect(const QMEffectRequest& request);
