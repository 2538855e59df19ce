// The three shadow-write materials (directional, spot, point lights) that draw casters' depth
// into shadow maps, with the builders of their node libraries. Stand-ins until the material
// framework generates their programs: each is a named fragment material over a library that
// lists its fragments.
#pragma once

#include "engine/materials/NiFragmentMaterial.h"

#include <initializer_list>

class NiDirectionalShadowWriteMaterial : public NiFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiDirectionalShadowWriteMaterial(NiMaterialNodeLibrary* library);
    static NiMaterialNodeLibrary* CreateMaterialNodeLibrary();
};

class NiSpotShadowWriteMaterial : public NiFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiSpotShadowWriteMaterial(NiMaterialNodeLibrary* library);
    static NiMaterialNodeLibrary* CreateMaterialNodeLibrary();
};

class NiPointShadowWriteMaterial : public NiFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiPointShadowWriteMaterial(NiMaterialNodeLibrary* library);
    static NiMaterialNodeLibrary* CreateMaterialNodeLibrary();
};
