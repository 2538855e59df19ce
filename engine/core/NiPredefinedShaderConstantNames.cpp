// The predefined shader-constant name table, in the engine's order (the parallax transforms
// stand before the normal-map transforms).
#include "engine/core/NiPredefinedShaderConstantNames.h"

#include <memory>

namespace
{
struct NameRecord
{
    uint32_t m_mapping;
    const char* m_name;
};

constexpr NameRecord kNames[] = {
    {0, "Invalid"},
    {1, "Proj"},
    {1, "Projection"},
    {2, "InvProj"},
    {2, "InvProjection"},
    {3, "View"},
    {4, "InvView"},
    {5, "World"},
    {6, "InvWorld"},
    {7, "WorldView"},
    {8, "InvWorldView"},
    {9, "ViewProj"},
    {9, "ViewProjection"},
    {10, "InvViewProj"},
    {10, "InvViewProjection"},
    {11, "WorldViewProj"},
    {11, "WorldViewProjection"},
    {12, "InvWorldViewProj"},
    {12, "InvWorldViewProjection"},
    {13, "ProjTranspose"},
    {13, "ProjectionTranspose"},
    {14, "InvProjTranspose"},
    {14, "InvProjectionTranspose"},
    {15, "ViewTranspose"},
    {16, "InvViewTranspose"},
    {17, "WorldTranspose"},
    {18, "InvWorldTranspose"},
    {19, "WorldViewTranspose"},
    {20, "InvWorldViewTranspose"},
    {21, "ViewProjTranspose"},
    {21, "ViewProjectionTranspose"},
    {22, "InvViewProjTranspose"},
    {22, "InvViewProjectionTranspose"},
    {23, "WorldViewProjTranspose"},
    {23, "WorldViewProjectionTranspose"},
    {24, "InvWorldViewProjTranspose"},
    {24, "InvWorldViewProjectionTranspose"},
    {25, "SkinWorldView"},
    {26, "InvSkinWorldView"},
    {27, "SkinWorldViewTranspose"},
    {28, "InvSkinWorldViewTranspose"},
    {29, "SkinWorldViewProj"},
    {29, "SkinWorldViewProjection"},
    {30, "InvSkinWorldViewProj"},
    {30, "InvSkinWorldViewProjection"},
    {31, "SkinWorldViewProjTranspose"},
    {31, "SkinWorldViewProjectionTranspose"},
    {32, "InvSkinWorldViewProjTranspose"},
    {32, "InvSkinWorldViewProjectionTranspose"},
    {33, "BoneMatrix3"},
    {34, "BoneMatrix4"},
    {35, "SkinBoneMatrix3"},
    {36, "SkinBoneMatrix4"},
    {37, "TexTransformBase"},
    {38, "InvTexTransformBase"},
    {39, "TexTransformBaseTranspose"},
    {40, "InvTexTransformBaseTranspose"},
    {41, "TexTransformDark"},
    {42, "InvTexTransformDark"},
    {43, "TexTransformDarkTranspose"},
    {44, "InvTexTransformDarkTranspose"},
    {45, "TexTransformDetail"},
    {46, "InvTexTransformDetail"},
    {47, "TexTransformDetailTranspose"},
    {48, "InvTexTransformDetailTranspose"},
    {49, "TexTransformGloss"},
    {50, "InvTexTransformGloss"},
    {51, "TexTransformGlossTranspose"},
    {52, "InvTexTransformGlossTranspose"},
    {53, "TexTransformGlow"},
    {54, "InvTexTransformGlow"},
    {55, "TexTransformGlowTranspose"},
    {56, "InvTexTransformGlowTranspose"},
    {57, "TexTransformBump"},
    {58, "InvTexTransformBump"},
    {59, "TexTransformBumpTranspose"},
    {60, "InvTexTransformBumpTranspose"},
    {61, "TexTransformDecal"},
    {62, "InvTexTransformDecal"},
    {63, "TexTransformDecalTranspose"},
    {64, "InvTexTransformDecalTranspose"},
    {65, "TexTransformShader"},
    {66, "InvTexTransformShader"},
    {67, "TexTransformShaderTranspose"},
    {68, "InvTexTransformShaderTranspose"},
    {69, "LightPosWS"},
    {70, "LightDirWS"},
    {71, "LightPosOS"},
    {72, "LightDirOS"},
    {73, "MaterialDiffuse"},
    {73, "Diffuse"},
    {74, "MaterialAmbient"},
    {74, "Ambient"},
    {75, "MaterialSpecular"},
    {75, "Specular"},
    {76, "MaterialEmissive"},
    {77, "MaterialPower"},
    {77, "SpecularPower"},
    {78, "EyePos"},
    {79, "EyeDir"},
    {80, "TaylorSin"},
    {81, "TaylorCos"},
    {82, "time"},
    {83, "sin_time"},
    {84, "cos_time"},
    {85, "tan_time"},
    {86, "time_sin_cos_tan"},
    {87, "AmbientLight"},
    {92, "TexTransformParallax"},
    {93, "InvTexTransformParallax"},
    {94, "TexTransformParallaxTranspose"},
    {95, "InvTexTransformParallaxTranspose"},
    {88, "TexTransformNormal"},
    {89, "InvTexTransformNormal"},
    {90, "TexTransformNormalTranspose"},
    {91, "InvTexTransformNormalTranspose"},
    {96, "SkinWorld"},
    {97, "InvSkinWorld"},
    {98, "SkinWorldTranspose"},
    {99, "InvSkinWorldTranspose"},
    {100, "FogDensity"},
    {101, "FogNearFar"},
    {102, "FogColor"},
    {103, "BumpMatrix"},
    {104, "BumpLumaAndScale"},
    {105, "ParallaxOffset"},
    {106, "TexSizeBase"},
    {107, "TexSizeDark"},
    {108, "TexSizeDetail"},
    {109, "TexSizeGloss"},
    {110, "TexSizeGlow"},
    {111, "TexSizeBump"},
    {112, "TexSizeNormal"},
    {113, "TexSizeParallax"},
    {114, "TexSizeDecal"},
    {115, "TexSizeShader"},
    {116, "AlphaTestFunction"},
    {117, "AlphaTestRef"},
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == NiPredefinedShaderConstantNames::kCount);

std::unique_ptr<NiPredefinedShaderConstantNames::Entry[]> s_entries;
} // namespace

void NiPredefinedShaderConstantNames::Initialize()
{
    if (s_entries != nullptr)
    {
        return;
    }
    s_entries = std::make_unique<Entry[]>(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        s_entries[i].m_mapping = kNames[i].m_mapping;
        s_entries[i].m_name = kNames[i].m_name;
    }
}

void NiPredefinedShaderConstantNames::Shutdown()
{
    s_entries.reset();
}

bool NiPredefinedShaderConstantNames::IsInitialized()
{
    return s_entries != nullptr;
}

uint32_t NiPredefinedShaderConstantNames::GetCount()
{
    return s_entries != nullptr ? kCount : 0;
}

const NiPredefinedShaderConstantNames::Entry* NiPredefinedShaderConstantNames::GetEntry(uint32_t index)
{
    return s_entries != nullptr && index < kCount ? &s_entries[index] : nullptr;
}
