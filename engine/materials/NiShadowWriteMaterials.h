// The three shadow-write materials (directional, spot, point lights) that draw casters' depth
// into shadow maps, with the builders of their node libraries. Stand-ins until the material
// framework generates their programs: each is a named fragment material over a library that
// lists its fragments.
#pragma once

#include "engine/materials/NiFragmentMaterial.h"

#include <initializer_list>

// A library of named fragment nodes without resources or code blocks, as the stand-in shadow and
// blur materials list their fragments.
NiFragmentNodeLibrary* NiCreateNamedFragmentLibrary(std::initializer_list<const char*> fragments);

class NiDirectionalShadowWriteMaterial : public NiFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiDirectionalShadowWriteMaterial(NiFragmentNodeLibrary* library);
    static NiFragmentNodeLibrary* CreateMaterialNodeLibrary();
};

class NiSpotShadowWriteMaterial : public NiFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiSpotShadowWriteMaterial(NiFragmentNodeLibrary* library);
    static NiFragmentNodeLibrary* CreateMaterialNodeLibrary();
};

class NiPointShadowWriteMaterial : public NiFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiPointShadowWriteMaterial(NiFragmentNodeLibrary* library);
    static NiFragmentNodeLibrary* CreateMaterialNodeLibrary();
};
