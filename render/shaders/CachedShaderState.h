// Per-geometry records of what the generic shader set on the device to draw one single-pass
// geometry (programs, declaration, every constant register, the textures and a shared snapshot
// of the render and sampler states), replayed later with only the per-frame registers refreshed
// by small typed updaters. The record and its data live in one 16-byte aligned allocation.
#pragma once

#include "engine/core/NiPointer.h"
#include "platform/d3d9/D3D9Types.h"
#include "render/shaders/RenderStateSnapshot.h"

#include <cstddef>
#include <cstdint>

class CachedLightingShaderState;
class CachingTriShape;
class NiDX9Renderer;
class NiDX9RenderState;
class NiFogProperty;
class NiGeometry;
class NiTexture;
class NiTextureTransform;
class ShaderProgramBindings;

namespace plat::d3d9
{
class PixelShader;
class VertexDeclaration;
class VertexShader;
} // namespace plat::d3d9

class CachedShaderState
{
public:
    virtual ~CachedShaderState();
    // The three registers of the geometry's world matrix inside the record, or none.
    virtual float* GetWorldTransformRegisters() { return nullptr; }
    // Refreshes the per-frame registers; false means the geometry is not drawn.
    virtual bool Update(NiDX9Renderer* renderer, NiGeometry* geometry);

    // Records are made by placement into one block (object, padding, data); deleting one frees it.
    static void operator delete(void* block) { ::operator delete(block); }

    // Fills the recorded device state from the record's current values.
    static void Capture(CachedShaderState* state, uint32_t vertexRegisters, uint32_t pixelRegisters,
                        uint32_t textures, NiTexture* const* textureList, const NiDX9RenderState& record);

    uint32_t GetStorageSize() const { return m_uiStorageSize; }
    uint32_t GetVertexRegisterCount() const { return m_uiVertexRegisters; }
    uint32_t GetPixelRegisterCount() const { return m_uiPixelRegisters; }
    uint32_t GetTextureCount() const { return m_uiTextures; }
    float* GetVertexRegisters() const { return m_pfVertexRegisters; }
    float* GetPixelRegisters() const { return m_pfPixelRegisters; }
    NiTexture* GetTexture(uint32_t index) const
    {
        return index < m_uiTextures ? m_ppkTextures[index] : nullptr;
    }
    RenderStateSnapshot* GetSnapshot() const { return m_spSnapshot; }
    plat::d3d9::VertexShader* GetVertexShader() const { return m_pkVertexShader; }
    plat::d3d9::PixelShader* GetPixelShader() const { return m_pkPixelShader; }
    plat::d3d9::VertexDeclaration* GetDeclaration() const { return m_pkDeclaration; }

    // Declaration elements (end mark included) a record keeps for comparing layouts.
    static constexpr uint32_t kDeclarationElementRoom = 16;

    // 16 x (vertex registers + pixel registers) + 4 x textures.
    static uint32_t ComputeStorageSize(uint32_t vertexRegisters, uint32_t pixelRegisters, uint32_t textures);

protected:
    CachedShaderState() = default;
    // Points the data area at the first 16-byte boundary after the object.
    void LayOut(size_t objectSize, uint32_t vertexRegisters, uint32_t pixelRegisters, uint32_t textures);

    friend bool RenderWithCachedShaderState(NiDX9Renderer* renderer, CachedShaderState* state,
                                            CachingTriShape* geometry);

    NiPointer<RenderStateSnapshot> m_spSnapshot;
    plat::d3d9::VertexShader* m_pkVertexShader = nullptr;
    plat::d3d9::PixelShader* m_pkPixelShader = nullptr;
    plat::d3d9::VertexDeclaration* m_pkDeclaration = nullptr;
    uint32_t m_uiVertexRegisters = 0;
    float* m_pfVertexRegisters = nullptr;
    uint32_t m_uiPixelRegisters = 0;
    float* m_pfPixelRegisters = nullptr;
    uint32_t m_uiTextures = 0;
    // Counted: each texture holds one reference while listed.
    NiTexture** m_ppkTextures = nullptr;
    uint32_t m_uiStorageSize = 0;
    // The declaration's elements, end mark included, so that a replay after another geometry of
    // the same layout leaves the device's declaration (and so its program) in place. None when
    // there are more than the room holds.
    uint32_t m_uiDeclarationElements = 0;
    plat::d3d9::VertexElement m_akDeclarationElements[kDeclarationElementRoom] = {};
};

class CachedGenericShaderState : public CachedShaderState
{
public:
    ~CachedGenericShaderState() override;
    // Deletes the lighting state held and keeps the new one (none clears it).
    void SetLightingState(CachedLightingShaderState* lighting);
    CachedLightingShaderState* GetLightingState() const { return m_pkLightingState; }

protected:
    CachedGenericShaderState() = default;

    CachedLightingShaderState* m_pkLightingState = nullptr;
};

// What the updaters' Bind needs of the programs and the record.
struct CachedStateBindContext
{
    CachedShaderState* state = nullptr;
    NiGeometry* geometry = nullptr;
    const ShaderProgramBindings* vertexProgram = nullptr;
    const ShaderProgramBindings* pixelProgram = nullptr;
};

// The registers of a constant inside the record: none when the program does not use it or when
// the constant would reach past the record's copy.
float* FindVertexRegisters(const CachedStateBindContext& context, const char* name, uint32_t registers);
float* FindPixelRegisters(const CachedStateBindContext& context, const char* name, uint32_t registers);
// Where constants a program does not use are written: two registers nobody reads.
float* GetCachedStateDummySink();
// View x projection of the last replay, transposed (4 registers).
const float* GetSharedViewProjection();

struct ViewProjUpdater
{
    void Bind(const CachedStateBindContext& context);
    bool Update(NiDX9Renderer* renderer, NiGeometry* geometry);
    float* m_pfViewProj = nullptr;
};

struct NULLRegisterUpdater
{
    static constexpr uint32_t kEyeMode = 0;
    void Bind(const CachedStateBindContext&) {}
    bool Update(NiDX9Renderer*, NiGeometry*) { return true; }
};

struct EyeVertexUpdater
{
    static constexpr uint32_t kEyeMode = 1;
    void Bind(const CachedStateBindContext& context);
    bool Update(NiDX9Renderer* renderer, NiGeometry* geometry);
    float* m_pfEyeVertex = nullptr;
};

struct EyePixelUpdater
{
    static constexpr uint32_t kEyeMode = 2;
    void Bind(const CachedStateBindContext& context);
    bool Update(NiDX9Renderer* renderer, NiGeometry* geometry);
    float* m_pfEyePixel = nullptr;
};

struct EyeVertexAndPixelUpdater
{
    static constexpr uint32_t kEyeMode = 3;
    void Bind(const CachedStateBindContext& context);
    bool Update(NiDX9Renderer* renderer, NiGeometry* geometry);
    float* m_pfEyeVertex = nullptr;
    float* m_pfEyePixel = nullptr;
};

struct RigidTransformUpdater
{
    static constexpr bool kSkinned = false;
    void Bind(const CachedStateBindContext& context);
    // The caching tri shape writes the world registers itself.
    bool Update(NiDX9Renderer*, NiGeometry*) { return true; }
    float* WorldRegisters() const { return m_pfWorld; }
    float* m_pfWorld = nullptr;
};

struct SkinnedTransformUpdater
{
    static constexpr bool kSkinned = true;
    static constexpr uint32_t kMaxBones = 50;
    void Bind(const CachedStateBindContext& context);
    bool Update(NiDX9Renderer* renderer, NiGeometry* geometry);
    float* WorldRegisters() const { return nullptr; }
    float* m_pfBones = nullptr;
    // Bones the palette has room for inside the record.
    uint32_t m_uiBoneRoom = 0;
    const void* m_pkPartition = nullptr;
};

struct FogUpdater
{
    void Bind(const CachedStateBindContext& context);
    bool Update(NiDX9Renderer* renderer, NiGeometry* geometry);
    NiPointer<NiFogProperty> m_spFog;
    NiTextureTransform* m_pkTextureTransform = nullptr;
    float* m_pfFogColor = nullptr;
    float* m_pfFogConstants = nullptr;
    float* m_pfTextureTransform = nullptr;
};

template <class ViewProj, class Eye, class Transform>
class CachedGenericShaderStateTemplate final : public CachedGenericShaderState,
                                               public ViewProj,
                                               public Eye,
                                               public Transform,
                                               public FogUpdater
{
public:
    float* GetWorldTransformRegisters() override { return Transform::WorldRegisters(); }
    bool Update(NiDX9Renderer* renderer, NiGeometry* geometry) override;

    // Reuses the state in `existing` when its storage size matches, else replaces it; none when
    // the block cannot be allocated.
    static CachedShaderState* Create(uint32_t vertexRegisters, uint32_t pixelRegisters, uint32_t textures,
                                     NiTexture* const* textureList, NiGeometry* geometry,
                                     const ShaderProgramBindings* vertexProgram,
                                     const ShaderProgramBindings* pixelProgram,
                                     const NiDX9RenderState& record, CachedShaderState** existing);

private:
    CachedGenericShaderStateTemplate() = default;
};

using CachedGenericShaderStateFactory = CachedShaderState* (*)(uint32_t vertexRegisters,
                                                               uint32_t pixelRegisters, uint32_t textures,
                                                               NiTexture* const* textureList,
                                                               NiGeometry* geometry,
                                                               const ShaderProgramBindings* vertexProgram,
                                                               const ShaderProgramBindings* pixelProgram,
                                                               const NiDX9RenderState& record,
                                                               CachedShaderState** existing);

// Entry 2 x eye mode + skinned.
constexpr uint32_t kCachedGenericShaderStateFactories = 8;
CachedGenericShaderStateFactory GetCachedGenericShaderStateFactory(uint32_t index);

// Eye mode (bit 0 vertex, bit 1 pixel: "eyePosition" in a register above 0) of two programs.
uint32_t ComputeEyeMode(const ShaderProgramBindings* vertexProgram,
                        const ShaderProgramBindings* pixelProgram);

// The cached generic state for the programs' current variants; none when a program has no
// compiled variant or the block cannot be allocated. `existing` is reused or replaced.
CachedShaderState* CreateCachedGenericShaderState(const ShaderProgramBindings* vertexProgram,
                                                  uint32_t eyeMode, bool skinned, NiGeometry* geometry,
                                                  const ShaderProgramBindings* pixelProgram,
                                                  const NiDX9RenderState& record,
                                                  CachedShaderState** existing);

// The replay: per-frame update, snapshot, constants, textures, programs, declaration and one
// indexed draw of the shape's active range. False when the update refused or nothing could draw.
bool RenderWithCachedShaderState(NiDX9Renderer* renderer, CachedShaderState* state,
                                 CachingTriShape* geometry);
