// The standard material's fallbacks: each reshapes the passes after one pass's programs could not
// be made (too many instructions, constants or samplers for the profile) and asks for another
// build, or answers false and changes nothing.
#include "engine/materials/NiStandardMaterial.h"

namespace
{
using VertexDesc = NiStandardVertexProgramDescriptor;
using PixelDesc = NiStandardPixelProgramDescriptor;

constexpr uint32_t kPointLight = NiMaterialResource::OT_POINTLIGHT;
constexpr uint32_t kDirectionalLight = NiMaterialResource::OT_DIRECTIONALLIGHT;
constexpr uint32_t kSpotLight = NiMaterialResource::OT_SPOTLIGHT;

VertexDesc& VertexOf(NiFragmentPassDescriptor& pass)
{
    return VertexDesc::Of(pass.m_kVertexDesc);
}

PixelDesc& PixelOf(NiFragmentPassDescriptor& pass)
{
    return PixelDesc::Of(pass.m_kPixelDesc);
}

bool HasRoom(uint32_t passCount, uint32_t maxPasses)
{
    return maxPasses >= 1 && passCount < maxPasses - 1;
}

uint32_t Min(uint32_t a, uint32_t b)
{
    return a < b ? a : b;
}

// The passes after `failed` move up by one and a copy of the failing pass goes after it, drawn
// additively onto what the earlier passes drew.
NiFragmentPassDescriptor& InsertPassAfter(NiFragmentPassDescriptor* passes, uint32_t& passCount,
                                          uint32_t failed)
{
    for (uint32_t i = passCount; i > failed + 1; --i)
    {
        passes[i] = passes[i - 1];
    }
    NiFragmentPassDescriptor& added = passes[failed + 1];
    added = passes[failed];
    added.m_bAlphaOverride = 1;
    added.m_bAlphaBlend = 1;
    added.m_bKeepSrcBlend = 1;
    added.m_bKeepDestBlend = 0;
    added.m_uiSrcBlend = NiFragmentPassDescriptor::kBlendOne;
    added.m_uiDestBlend = NiFragmentPassDescriptor::kBlendOne;
    ++passCount;
    return added;
}

// The pass's maps get their coordinates again from the material descriptor's usages, read at
// the positions the maps had among the maps of `before`.
void ReassignTextureCoordinates(const NiStandardMaterialDescriptor& m, const PixelDesc& before, VertexDesc& v,
                                PixelDesc& p)
{
    int32_t uvSets[MAP_KIND_COUNT];
    uint32_t transformed[MAP_KIND_COUNT];
    uint32_t count = 0;
    for (uint32_t kind = 0; kind < MAP_KIND_COUNT; ++kind)
    {
        if (!p.HasMap(kind))
        {
            continue;
        }
        const int32_t position = before.GetMapSamplerIndex(-1, kind);
        uint32_t set = 0xFFFFFFFFu;
        uint32_t flag = 0;
        if (position >= 0)
        {
            m.GetTextureUsage(flag, static_cast<uint32_t>(position), set);
        }
        uvSets[count] = static_cast<int32_t>(set);
        transformed[count] = flag;
        ++count;
    }
    NiStandardMaterial::AssignTextureCoordinates(uvSets, transformed, count, v, p);
}

// Shadow bits of the lights of one type in a pass whose lights are numbered points, then
// directional, then spot lights.
struct LightSplit
{
    uint32_t point;
    uint32_t dir;
    uint32_t spot;
};

// Splits a shadow mask of lights `all` into the bits of the lights that stay (the first of each
// type) and of those that move (the last of each type), each renumbered in its own pass.
void SplitShadowBits(uint32_t mask, const LightSplit& all, const LightSplit& moved, uint32_t& staying,
                     uint32_t& moving)
{
    staying = 0;
    moving = 0;
    uint32_t stayIndex = 0;
    uint32_t moveIndex = 0;
    uint32_t oldIndex = 0;
    const uint32_t counts[3] = {all.point, all.dir, all.spot};
    const uint32_t moves[3] = {moved.point, moved.dir, moved.spot};
    // Stay-pass numbering: all staying points, then directional, then spot; likewise for the
    // moved lights.
    uint32_t stayBase[3];
    uint32_t moveBase[3];
    stayBase[0] = 0;
    moveBase[0] = 0;
    for (uint32_t t = 1; t < 3; ++t)
    {
        stayBase[t] = stayBase[t - 1] + counts[t - 1] - moves[t - 1];
        moveBase[t] = moveBase[t - 1] + moves[t - 1];
    }
    for (uint32_t t = 0; t < 3; ++t)
    {
        stayIndex = stayBase[t];
        moveIndex = moveBase[t];
        for (uint32_t i = 0; i < counts[t]; ++i, ++oldIndex)
        {
            const bool shadowed = ((mask >> oldIndex) & 1u) != 0;
            if (i < counts[t] - moves[t])
            {
                staying |= shadowed ? 1u << stayIndex : 0u;
                ++stayIndex;
            }
            else
            {
                moving |= shadowed ? 1u << moveIndex : 0u;
                ++moveIndex;
            }
        }
    }
}
} // namespace

bool NiStandardMaterial::SplitPixelLights(const NiFragmentDescriptor&, uint32_t error, uint32_t failedPass,
                                          NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                          uint32_t& passCount, uint32_t&)
{
    if ((error & kErrorPixelProgram) == 0 || !HasRoom(passCount, maxPasses) || failedPass >= passCount)
    {
        return false;
    }
    PixelDesc& p = PixelOf(passes[failedPass]);
    const uint32_t pt = p.GetPOINTLIGHTCOUNT();
    const uint32_t sp = p.GetSPOTLIGHTCOUNT();
    const uint32_t dr = p.GetDIRLIGHTCOUNT();
    const uint32_t lights = pt + sp + dr;
    if (p.GetPERVERTEXLIGHTING() != 0 || !(lights > 1 || (lights == 1 && p.GetAPPLYAMBIENT() != 0)))
    {
        return false;
    }
    uint32_t budget = lights - lights / 2;
    const uint32_t movedSpot = Min(sp - sp / 2, budget);
    budget -= movedSpot;
    const uint32_t movedDir = Min(dr - dr / 2, budget);
    budget -= movedDir;
    const uint32_t movedPoint = Min(pt - pt / 2, budget);

    const uint32_t pointBase = GetHighestObjectOffset(passes, passCount, kPointLight) + pt - movedPoint;
    const uint32_t dirBase = GetHighestObjectOffset(passes, passCount, kDirectionalLight) + dr - movedDir;
    const uint32_t spotBase = GetHighestObjectOffset(passes, passCount, kSpotLight) + sp - movedSpot;

    uint32_t staying = 0;
    uint32_t moving = 0;
    SplitShadowBits(p.GetSHADOWMAPFORLIGHT(), {pt, dr, sp}, {movedPoint, movedDir, movedSpot}, staying,
                    moving);

    NiFragmentPassDescriptor& added = InsertPassAfter(passes, passCount, failedPass);
    added.m_kObjectOffsets.clear();
    added.m_bStartsPassGroup = 0;
    PixelDesc& newP = PixelOf(added);
    newP.SetPOINTLIGHTCOUNT(movedPoint);
    newP.SetSPOTLIGHTCOUNT(movedSpot);
    newP.SetDIRLIGHTCOUNT(movedDir);
    newP.SetAPPLYAMBIENT(0);
    newP.SetAPPLYEMISSIVE(0);
    newP.SetSHADOWMAPFORLIGHT(moving);

    PixelDesc& oldP = PixelOf(passes[failedPass]);
    oldP.SetPOINTLIGHTCOUNT(pt - movedPoint);
    oldP.SetSPOTLIGHTCOUNT(sp - movedSpot);
    oldP.SetDIRLIGHTCOUNT(dr - movedDir);
    oldP.SetSHADOWMAPFORLIGHT(staying);

    if (movedDir != 0)
    {
        added.AddObjectOffset(PROGRAM_PIXEL, kDirectionalLight, dirBase);
    }
    if (movedSpot != 0)
    {
        added.AddObjectOffset(PROGRAM_PIXEL, kSpotLight, spotBase);
    }
    if (movedPoint != 0)
    {
        added.AddObjectOffset(PROGRAM_PIXEL, kPointLight, pointBase);
    }
    return true;
}

bool NiStandardMaterial::DropShadowMaps(const NiFragmentDescriptor&, uint32_t error, uint32_t failedPass,
                                        NiFragmentPassDescriptor* passes, uint32_t, uint32_t& passCount,
                                        uint32_t&)
{
    if ((error & kErrorPixelProgram) == 0 || failedPass >= passCount)
    {
        return false;
    }
    PixelDesc& p = PixelOf(passes[failedPass]);
    if (p.GetSHADOWMAPFORLIGHT() == 0)
    {
        return false;
    }
    p.SetSHADOWMAPFORLIGHT(0);
    return true;
}

bool NiStandardMaterial::DropShadowMapsThenSplitPixelLights(const NiFragmentDescriptor& materialDesc,
                                                            uint32_t error, uint32_t failedPass,
                                                            NiFragmentPassDescriptor* passes,
                                                            uint32_t maxPasses, uint32_t& passCount,
                                                            uint32_t& userWord)
{
    if (userWord == 0)
    {
        userWord = 1;
        return DropShadowMaps(materialDesc, error, failedPass, passes, maxPasses, passCount, userWord);
    }
    return SplitPixelLights(materialDesc, error, failedPass, passes, maxPasses, passCount, userWord);
}

bool NiStandardMaterial::SplitVertexLights(const NiFragmentDescriptor&, uint32_t error, uint32_t failedPass,
                                           NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                           uint32_t& passCount, uint32_t&)
{
    if ((error & kErrorVertexProgram) == 0 || !HasRoom(passCount, maxPasses) || failedPass >= passCount)
    {
        return false;
    }
    VertexDesc& v = VertexOf(passes[failedPass]);
    const uint32_t pt = v.GetPOINTLIGHTCOUNT();
    const uint32_t sp = v.GetSPOTLIGHTCOUNT();
    const uint32_t dr = v.GetDIRLIGHTCOUNT();
    const uint32_t lights = pt + sp + dr;
    if (PixelOf(passes[failedPass]).GetPERVERTEXLIGHTING() == 0 || lights == 0)
    {
        return false;
    }
    uint32_t budget = lights - lights / 2;
    const uint32_t movedSpot = Min(sp - sp / 2, budget);
    budget -= movedSpot;
    const uint32_t movedPoint = Min(pt - pt / 2, budget);
    budget -= movedPoint;
    const uint32_t movedDir = Min(dr - dr / 2, budget);

    const uint32_t pointBase = GetHighestObjectOffset(passes, passCount, kPointLight) + pt - movedPoint;
    const uint32_t dirBase = GetHighestObjectOffset(passes, passCount, kDirectionalLight) + dr - movedDir;
    const uint32_t spotBase = GetHighestObjectOffset(passes, passCount, kSpotLight) + sp - movedSpot;

    NiFragmentPassDescriptor& added = InsertPassAfter(passes, passCount, failedPass);
    added.m_kObjectOffsets.clear();
    added.m_bStartsPassGroup = 0;
    VertexDesc& newV = VertexOf(added);
    newV.SetPOINTLIGHTCOUNT(movedPoint);
    newV.SetSPOTLIGHTCOUNT(movedSpot);
    newV.SetDIRLIGHTCOUNT(movedDir);
    VertexDesc& oldV = VertexOf(passes[failedPass]);
    oldV.SetPOINTLIGHTCOUNT(pt - movedPoint);
    oldV.SetSPOTLIGHTCOUNT(sp - movedSpot);
    oldV.SetDIRLIGHTCOUNT(dr - movedDir);
    if (movedDir != 0)
    {
        added.AddObjectOffset(PROGRAM_VERTEX, kDirectionalLight, dirBase);
    }
    if (movedSpot != 0)
    {
        added.AddObjectOffset(PROGRAM_VERTEX, kSpotLight, spotBase);
    }
    if (movedPoint != 0)
    {
        added.AddObjectOffset(PROGRAM_VERTEX, kPointLight, pointBase);
    }
    return true;
}

bool NiStandardMaterial::MoveMapsToExtraPass(const NiFragmentDescriptor& materialDesc, uint32_t error,
                                             uint32_t failedPass, NiFragmentPassDescriptor* passes,
                                             uint32_t maxPasses, uint32_t& passCount, uint32_t&)
{
    if ((error & (kErrorPixelProgram | kErrorVertexProgram)) == 0 || !HasRoom(passCount, maxPasses) ||
        failedPass >= passCount)
    {
        return false;
    }
    const PixelDesc before = PixelOf(passes[failedPass]);
    if (before.GetGLOWMAPCOUNT() == 0 && before.GetENVMAPTYPE() == 0)
    {
        return false;
    }
    const NiStandardMaterialDescriptor& m = NiStandardMaterialDescriptor::Of(materialDesc);
    const bool specular = before.GetSPECULAR() != 0;
    const bool pixelLit = before.GetPERVERTEXLIGHTING() == 0;
    const uint32_t lights = before.GetLightCount();

    NiFragmentPassDescriptor& added = InsertPassAfter(passes, passCount, failedPass);

    // The failing pass keeps every map but bump and glow (and gloss without specular), and
    // loses the environment map.
    NiFragmentPassDescriptor& kept = passes[failedPass];
    VertexDesc& keptV = VertexOf(kept);
    PixelDesc& keptP = PixelOf(kept);
    keptV.SetENVMAPTYPE(0);
    if (!(specular && pixelLit))
    {
        keptV.SetOUTPUTWORLDVIEW(0);
        keptP.SetWORLDVIEW(0);
    }
    keptP.SetENVMAPTYPE(0);
    keptP.SetBUMPMAPCOUNT(0);
    keptP.SetGLOWMAPCOUNT(0);
    if (!specular)
    {
        keptP.SetGLOSSMAPCOUNT(0);
    }
    if (!pixelLit && lights == 0)
    {
        keptV.SetOUTPUTWORLDPOS(0);
        keptP.SetWORLDPOSITION(0);
    }
    ReassignTextureCoordinates(m, before, keptV, keptP);

    // The new pass takes parallax, base, normal, bump, gloss and glow maps and draws no light;
    // custom maps stay out of it as they would have no coordinates there.
    VertexDesc& newV = VertexOf(added);
    PixelDesc& newP = PixelOf(added);
    if (newP.GetBASEMAPCOUNT() != 0)
    {
        newP.SetBASEMAPALPHAONLY(1);
    }
    newV.SetPROJLIGHTMAPCOUNT(0);
    newV.SetPROJSHADOWMAPCOUNT(0);
    newV.SetOUTPUTWORLDPOS(0);
    newP.SetDARKMAPCOUNT(0);
    newP.SetDETAILMAPCOUNT(0);
    newP.SetDECALMAPCOUNT(0);
    newP.SetCUSTOMMAP00COUNT(0);
    newP.SetCUSTOMMAP01COUNT(0);
    newP.SetCUSTOMMAP02COUNT(0);
    newP.SetCUSTOMMAP03COUNT(0);
    newP.SetCUSTOMMAP04COUNT(0);
    newP.SetPROJLIGHTMAPCOUNT(0);
    newP.SetPROJSHADOWMAPCOUNT(0);
    newP.SetPOINTLIGHTCOUNT(0);
    newP.SetSPOTLIGHTCOUNT(0);
    newP.SetDIRLIGHTCOUNT(0);
    newP.SetSHADOWMAPFORLIGHT(0);
    newP.SetAPPLYAMBIENT(0);
    newP.SetAPPLYEMISSIVE(0);
    newP.SetWORLDPOSITION(0);
    ReassignTextureCoordinates(m, before, newV, newP);
    return true;
}

bool NiStandardMaterial::DropShadowMapsThenMoveMaps(const NiFragmentDescriptor& materialDesc, uint32_t error,
                                                    uint32_t failedPass, NiFragmentPassDescriptor* passes,
                                                    uint32_t maxPasses, uint32_t& passCount,
                                                    uint32_t& userWord)
{
    if (userWord == 0)
    {
        userWord = 1;
        return DropShadowMaps(materialDesc, error, failedPass, passes, maxPasses, passCount, userWord);
    }
    return MoveMapsToExtraPass(materialDesc, error, failedPass, passes, maxPasses, passCount, userWord);
}

bool NiStandardMaterial::DropParallaxMap(const NiFragmentDescriptor& materialDesc, uint32_t error,
                                         uint32_t failedPass, NiFragmentPassDescriptor* passes, uint32_t,
                                         uint32_t& passCount, uint32_t&)
{
    if ((error & (kErrorPixelProgram | kErrorVertexProgram)) == 0 || failedPass >= passCount)
    {
        return false;
    }
    NiFragmentPassDescriptor& pass = passes[failedPass];
    const PixelDesc before = PixelOf(pass);
    if (before.GetPARALLAXMAPCOUNT() == 0)
    {
        return false;
    }
    VertexDesc& v = VertexOf(pass);
    PixelDesc& p = PixelOf(pass);
    p.SetPARALLAXMAPCOUNT(0);
    v.SetOUTPUTTANGENTVIEW(0);
    const bool pixelLights = before.GetPERVERTEXLIGHTING() == 0 && before.GetLightCount() != 0;
    if (before.GetNORMALMAPCOUNT() == 0 && !pixelLights)
    {
        v.SetOUTPUTWORLDNBT(0);
        p.SetWORLDNORMAL(0);
        p.SetWORLDNBT(0);
    }
    ReassignTextureCoordinates(NiStandardMaterialDescriptor::Of(materialDesc), before, v, p);
    return true;
}

bool NiStandardMaterial::DropParallaxThenSplitPixelLights(const NiFragmentDescriptor& materialDesc,
                                                          uint32_t error, uint32_t failedPass,
                                                          NiFragmentPassDescriptor* passes,
                                                          uint32_t maxPasses, uint32_t& passCount,
                                                          uint32_t& userWord)
{
    if (userWord == 0)
    {
        userWord = 1;
        return DropParallaxMap(materialDesc, error, failedPass, passes, maxPasses, passCount, userWord);
    }
    return SplitPixelLights(materialDesc, error, failedPass, passes, maxPasses, passCount, userWord);
}

bool NiStandardMaterial::DropShadowsParallaxThenSplitPixelLights(const NiFragmentDescriptor& materialDesc,
                                                                 uint32_t error, uint32_t failedPass,
                                                                 NiFragmentPassDescriptor* passes,
                                                                 uint32_t maxPasses, uint32_t& passCount,
                                                                 uint32_t& userWord)
{
    if (userWord == 0)
    {
        userWord = 1;
        return DropShadowMaps(materialDesc, error, failedPass, passes, maxPasses, passCount, userWord);
    }
    if (userWord == 1)
    {
        userWord = 2;
        return DropParallaxMap(materialDesc, error, failedPass, passes, maxPasses, passCount, userWord);
    }
    return SplitPixelLights(materialDesc, error, failedPass, passes, maxPasses, passCount, userWord);
}
