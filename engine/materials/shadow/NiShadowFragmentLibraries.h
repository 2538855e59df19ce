// The node libraries of the shadow-write materials (directional, spot, point lights) and of the
// variance-shadow blur material. Each builder returns a new library, reference count 0, that the
// caller takes the first reference on; a library never changes afterwards.
#pragma once

class NiFragmentNodeLibrary;

// 46 fragments: position and view steps, arithmetic, conversions, both depth writes, samplers,
// the alpha test, and second copies of the four conversions.
NiFragmentNodeLibrary* NiCreateDirectionalShadowWriteNodeLibrary();
// The directional library's content.
NiFragmentNodeLibrary* NiCreateSpotShadowWriteNodeLibrary();
// 45 fragments: as the directional library without the variance depth write; its depth write
// writes the distance to the light.
NiFragmentNodeLibrary* NiCreatePointShadowWriteNodeLibrary();
// 45 fragments: the blur samples, the texture transform and projection, the samplers returning
// four channels, no alpha test and no colour split.
NiFragmentNodeLibrary* NiCreateVSMBlurNodeLibrary();
