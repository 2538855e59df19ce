// Bare rendering components that stand in for the real ones until each kind is built: a
// graphics component whose built form is a bare pick node hung where it is told. Nothing is drawn.
#pragma once

#include <cstdint>
#include <memory>

class IQMObjectGraphics;

// A graphics component of the kind; one that cannot attach makes animated items fall back to
// sprites.
std::shared_ptr<IQMObjectGraphics> CreateStandInGraphics(int32_t kind, bool canAttach);
