// Draws one shape of each world shader into a small target of its own before the world is shown,
// so that the device builds their programs during the world's load rather than in the first frames
// that show it.
#pragma once

class NiRenderer;

// One mobile sprite (opaque and translucent) and its shadow, one foliage sprite batch and terrain
// shapes whose passes run the default, water and bump-mapped layers first and after another layer,
// each with a mask and its full set of textures, as the terrain build makes them. Nothing reaches
// the back buffer. False (nothing drawn) without a renderer or when the target cannot be made.
bool WarmUpWorldPrograms(NiRenderer* renderer);
