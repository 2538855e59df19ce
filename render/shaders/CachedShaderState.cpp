// Cached shader states: the record, its capture, the updaters, the eight factories and the replay.
#include "render/shaders/CachedShaderState.h"

#include "engine/core/NiTexture.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/lighting_states/CachedLightingShaderState.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderProgramBindings.h"
#include "render/shaders/CachingTriShape.h"
#include "render/shaders/GenericShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
namespace d3d = plat::d3d9;

alignas(16) float g_viewProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
alignas(16) float g_dummySink[8] = {};

float* FindRegisters(const ShaderProgramBindings* program, const char* name, float* copy,
                     uint32_t copyRegisters, uint32_t registers)
{
    if (program == nullptr || copy == nullptr)
    {
        return nullptr;
    }
    const int32_t first = ShaderConstantBinding::GetRegister(program->Find(name), &program->GetBlock());
    if (first < 0 || static_cast<uint32_t>(first) + registers > copyRegisters)
    {
        return nullptr;
    }
    return copy + size_t{4} * static_cast<uint32_t>(first);
}

void CopyRegister(float* destination, const float* source)
{
    if (destination != nullptr)
    {
        std::memcpy(destination, source, 16);
    }
}

// The camera's world position: the translation row of the inverse view matrix.
void EyePosition(NiDX9Renderer* renderer, float (&eye)[4])
{
    const d3d::Matrix& inverse = renderer->GetInverseViewMatrix();
    eye[0] = inverse.m[3][0];
    eye[1] = inverse.m[3][1];
    eye[2] = inverse.m[3][2];
    eye[3] = 1.0f;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The record

CachedShaderState::~CachedShaderState()
{
    for (uint32_t i = 0; i < m_uiTextures; ++i)
    {
        if (m_ppkTextures[i] != nullptr)
        {
            m_ppkTextures[i]->DecRefCount();
        }
    }
}

bool CachedShaderState::Update(NiDX9Renderer*, NiGeometry*)
{
    return true;
}

uint32_t CachedShaderState::ComputeStorageSize(uint32_t vertexRegisters, uint32_t pixelRegisters,
                                               uint32_t textures)
{
    return 16 * (vertexRegisters + pixelRegisters) + 4 * textures;
}

void CachedShaderState::LayOut(size_t objectSize, uint32_t vertexRegisters, uint32_t pixelRegisters,
                               uint32_t textures)
{
    auto address = reinterpret_cast<uintptr_t>(this) + objectSize;
    address = (address + 15) & ~uintptr_t{15};
    auto* data = reinterpret_cast<float*>(address);
    m_pfVertexRegisters = data;
    m_pfPixelRegisters = data + size_t{4} * vertexRegisters;
    m_ppkTextures = reinterpret_cast<NiTexture**>(m_pfPixelRegisters + size_t{4} * pixelRegisters);
    for (uint32_t i = 0; i < textures; ++i)
    {
        m_ppkTextures[i] = nullptr;
    }
    m_uiTextures = textures;
}

void CachedShaderState::Capture(CachedShaderState* state, uint32_t vertexRegisters, uint32_t pixelRegisters,
                                uint32_t textures, NiTexture* const* textureList,
                                const NiDX9RenderState& record)
{
    const NiDX9ShaderConstantCache* constants = record.GetShaderConstantCache();
    const auto copyBank = [constants](NiDX9ShaderConstantCache::Bank bank, float* copy, uint32_t registers)
    {
        const void* store = constants != nullptr ? constants->GetStagingBuffer(bank) : nullptr;
        if (store != nullptr && registers <= constants->GetRegisterCount(bank))
        {
            std::memcpy(copy, store, size_t{16} * registers);
        }
        else
        {
            // A program using more registers than the store holds gets zeros, never leftover bytes.
            std::memset(copy, 0, size_t{16} * registers);
        }
    };
    state->m_uiVertexRegisters = vertexRegisters;
    state->m_uiPixelRegisters = pixelRegisters;
    copyBank(NiDX9ShaderConstantCache::VERTEX_FLOAT, state->m_pfVertexRegisters, vertexRegisters);
    copyBank(NiDX9ShaderConstantCache::PIXEL_FLOAT, state->m_pfPixelRegisters, pixelRegisters);
    for (uint32_t i = 0; i < textures && i < state->m_uiTextures; ++i)
    {
        NiTexture* texture = textureList != nullptr ? textureList[i] : nullptr;
        if (texture != nullptr)
        {
            texture->IncRefCount();
        }
        if (state->m_ppkTextures[i] != nullptr)
        {
            state->m_ppkTextures[i]->DecRefCount();
        }
        state->m_ppkTextures[i] = texture;
    }
    state->m_pkVertexShader = record.GetVertexShader();
    state->m_pkPixelShader = record.GetPixelShader();
    state->m_pkDeclaration = record.IsDeclarationActive() ? record.GetDeclaration() : nullptr;
    state->m_uiDeclarationElements = 0;
    if (state->m_pkDeclaration != nullptr &&
        state->m_pkDeclaration->GetElements(nullptr, 0) <= kDeclarationElementRoom)
    {
        state->m_uiDeclarationElements =
            state->m_pkDeclaration->GetElements(state->m_akDeclarationElements, kDeclarationElementRoom);
    }
    state->m_spSnapshot = RenderStateSnapshot::FindOrCreate(record, state->m_uiTextures);
}

CachedGenericShaderState::~CachedGenericShaderState()
{
    SetLightingState(nullptr);
}

void CachedGenericShaderState::SetLightingState(CachedLightingShaderState* lighting)
{
    if (m_pkLightingState != lighting)
    {
        delete m_pkLightingState;
    }
    m_pkLightingState = lighting;
}

// ---------------------------------------------------------------------------------------------
// Updaters

float* FindVertexRegisters(const CachedStateBindContext& context, const char* name, uint32_t registers)
{
    return FindRegisters(context.vertexProgram, name, context.state->GetVertexRegisters(),
                         context.state->GetVertexRegisterCount(), registers);
}

float* FindPixelRegisters(const CachedStateBindContext& context, const char* name, uint32_t registers)
{
    return FindRegisters(context.pixelProgram, name, context.state->GetPixelRegisters(),
                         context.state->GetPixelRegisterCount(), registers);
}

float* GetCachedStateDummySink()
{
    return g_dummySink;
}

const float* GetSharedViewProjection()
{
    return g_viewProjection;
}

void ViewProjUpdater::Bind(const CachedStateBindContext& context)
{
    m_pfViewProj = FindVertexRegisters(context, "viewProjMatrix", 4);
}

bool ViewProjUpdater::Update(NiDX9Renderer*, NiGeometry*)
{
    if (m_pfViewProj != nullptr)
    {
        std::memcpy(m_pfViewProj, g_viewProjection, sizeof(g_viewProjection));
    }
    return true;
}

void EyeVertexUpdater::Bind(const CachedStateBindContext& context)
{
    m_pfEyeVertex = FindVertexRegisters(context, "eyePosition", 1);
}

bool EyeVertexUpdater::Update(NiDX9Renderer* renderer, NiGeometry*)
{
    float eye[4];
    EyePosition(renderer, eye);
    CopyRegister(m_pfEyeVertex, eye);
    return true;
}

void EyePixelUpdater::Bind(const CachedStateBindContext& context)
{
    m_pfEyePixel = FindPixelRegisters(context, "eyePosition", 1);
}

bool EyePixelUpdater::Update(NiDX9Renderer* renderer, NiGeometry*)
{
    float eye[4];
    EyePosition(renderer, eye);
    CopyRegister(m_pfEyePixel, eye);
    return true;
}

void EyeVertexAndPixelUpdater::Bind(const CachedStateBindContext& context)
{
    m_pfEyeVertex = FindVertexRegisters(context, "eyePosition", 1);
    m_pfEyePixel = FindPixelRegisters(context, "eyePosition", 1);
}

bool EyeVertexAndPixelUpdater::Update(NiDX9Renderer* renderer, NiGeometry*)
{
    float eye[4];
    EyePosition(renderer, eye);
    CopyRegister(m_pfEyeVertex, eye);
    CopyRegister(m_pfEyePixel, eye);
    return true;
}

void RigidTransformUpdater::Bind(const CachedStateBindContext& context)
{
    m_pfWorld = FindVertexRegisters(context, "worldTransform", 3);
}

void SkinnedTransformUpdater::Bind(const CachedStateBindContext& context)
{
    m_pfBones = FindVertexRegisters(context, "bonePalette", 3);
    m_uiBoneRoom = 0;
    if (m_pfBones != nullptr)
    {
        const auto used = static_cast<uint32_t>((m_pfBones - context.state->GetVertexRegisters()) / 4);
        m_uiBoneRoom = std::min(kMaxBones, (context.state->GetVertexRegisterCount() - used) / 3);
    }
    const NiSkinInstance* skin = context.geometry != nullptr ? context.geometry->GetSkinInstance() : nullptr;
    const NiSkinPartition* partitions = skin != nullptr ? skin->GetSkinPartition() : nullptr;
    m_pkPartition = partitions != nullptr ? partitions->GetPartitions() : nullptr;
}

bool SkinnedTransformUpdater::Update(NiDX9Renderer* renderer, NiGeometry* geometry)
{
    if (m_pfBones == nullptr || m_pkPartition == nullptr || geometry == nullptr || m_uiBoneRoom == 0)
    {
        return true;
    }
    CorvelShaderLibrary::GetBonePaletteProvider()(renderer, geometry, geometry->GetSkinInstance(),
                                                  m_pkPartition, geometry->GetWorldTransform(), m_pfBones,
                                                  m_uiBoneRoom);
    return true;
}

void FogUpdater::Bind(const CachedStateBindContext& context)
{
    m_spFog = nullptr;
    m_pkTextureTransform = nullptr;
    m_pfFogColor = GetCachedStateDummySink();
    m_pfFogConstants = GetCachedStateDummySink();
    m_pfTextureTransform = GetCachedStateDummySink();
    NiShader* shader = context.geometry != nullptr ? context.geometry->GetShaderFromMaterial() : nullptr;
    if (!GenericShader::IsGenericShader(shader))
    {
        return;
    }
    const auto* generic = static_cast<const GenericShader*>(shader);
    m_spFog = const_cast<NiFogProperty*>(generic->GetCurrentFog());
    m_pkTextureTransform = generic->GetCurrentBaseTransform();
    // The linear colour space binds no fog colour: the program's own stays untouched.
    const ColorSpace* output = GetOutputColorSpace();
    if (output == nullptr || !output->IsLinear())
    {
        if (float* colour = FindPixelRegisters(context, "fogColor", 1))
        {
            m_pfFogColor = colour;
        }
    }
    if (float* constants = FindVertexRegisters(context, "fogConstants", 1))
    {
        m_pfFogConstants = constants;
    }
    if (m_pkTextureTransform != nullptr)
    {
        if (float* rows = FindVertexRegisters(context, "textureTransform0", 2))
        {
            m_pfTextureTransform = rows;
        }
    }
}

bool FogUpdater::Update(NiDX9Renderer* renderer, NiGeometry*)
{
    if (m_spFog != nullptr)
    {
        const NiColor& colour = m_spFog->GetFogColor();
        m_pfFogColor[0] = colour.r;
        m_pfFogColor[1] = colour.g;
        m_pfFogColor[2] = colour.b;
        const d3d::Matrix& projection = renderer->GetProjectionMatrix();
        const float p33 = projection.m[2][2];
        const float p43 = projection.m[3][2];
        const float farPlane = p43 / (1.0f - p33);
        const float nearPlane = -p43 / p33;
        const float range = (farPlane - nearPlane) * m_spFog->GetDepth();
        const NiDX9RenderState* record = renderer->GetRenderState();
        const float maxFog = record != nullptr ? record->GetMaxFogValue() : 1.0f;
        const float end = farPlane + (1.0f / maxFog - 1.0f) * range;
        const float start = farPlane - range;
        const float scale = 1.0f / (end - start);
        const float x = scale * end;
        const float y = -scale;
        // No fog range (or a degenerate projection) means no fog, not infinities in the program.
        if (range == 0.0f || !std::isfinite(x) || !std::isfinite(y))
        {
            const float noFog[4] = {1.0f, 0.0f, 1.0f, 0.0f};
            std::memcpy(m_pfFogConstants, noFog, sizeof(noFog));
        }
        else
        {
            const float constants[4] = {x, y, x, y};
            std::memcpy(m_pfFogConstants, constants, sizeof(constants));
        }
    }
    if (m_pkTextureTransform != nullptr)
    {
        if (m_pkTextureTransform->GetMatrixDirty())
        {
            m_pkTextureTransform->UpdateMatrix();
        }
        const float* matrix = m_pkTextureTransform->GetMatrix();
        std::memcpy(m_pfTextureTransform, matrix, 12);
        std::memcpy(m_pfTextureTransform + 4, matrix + 3, 12);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The instances

template <class ViewProj, class Eye, class Transform>
bool CachedGenericShaderStateTemplate<ViewProj, Eye, Transform>::Update(NiDX9Renderer* renderer,
                                                                        NiGeometry* geometry)
{
    ViewProj::Update(renderer, geometry);
    Eye::Update(renderer, geometry);
    Transform::Update(renderer, geometry);
    if (m_pkLightingState != nullptr && !m_pkLightingState->Update(renderer, geometry))
    {
        return false;
    }
    return FogUpdater::Update(renderer, geometry);
}

template <class ViewProj, class Eye, class Transform>
CachedShaderState* CachedGenericShaderStateTemplate<ViewProj, Eye, Transform>::Create(
    uint32_t vertexRegisters, uint32_t pixelRegisters, uint32_t textures, NiTexture* const* textureList,
    NiGeometry* geometry, const ShaderProgramBindings* vertexProgram,
    const ShaderProgramBindings* pixelProgram, const NiDX9RenderState& record, CachedShaderState** existing)
{
    using Instance = CachedGenericShaderStateTemplate<ViewProj, Eye, Transform>;
    const uint32_t storage = ComputeStorageSize(vertexRegisters, pixelRegisters, textures);
    Instance* state = nullptr;
    CachedShaderState* old = existing != nullptr ? *existing : nullptr;
    // Only a record of the same kind and texture count can be reused in place: another instance
    // has other updaters, and the texture list's room in the block depends on its count.
    if (old != nullptr && old->GetStorageSize() == storage && old->GetTextureCount() == textures &&
        dynamic_cast<Instance*>(old) != nullptr)
    {
        state = static_cast<Instance*>(old);
        // The split between vertex and pixel registers may differ at the same size (the texture
        // list stays where it is: the registers' total is the same).
        state->m_pfPixelRegisters = state->m_pfVertexRegisters + size_t{4} * vertexRegisters;
    }
    else
    {
        delete old;
        if (existing != nullptr)
        {
            *existing = nullptr;
        }
        // The texture list holds pointers, wider than the 4 bytes a texture counts in the storage
        // size: the block gets the difference on top.
        const size_t block = sizeof(Instance) + storage + 15 + size_t{textures} * (sizeof(NiTexture*) - 4);
        void* memory = ::operator new(block, std::nothrow);
        if (memory == nullptr)
        {
            return nullptr;
        }
        state = new (memory) Instance;
        state->m_uiStorageSize = storage;
        state->LayOut(sizeof(Instance), vertexRegisters, pixelRegisters, textures);
        if (existing != nullptr)
        {
            *existing = state;
        }
    }
    Capture(state, vertexRegisters, pixelRegisters, textures, textureList, record);
    const CachedStateBindContext context{state, geometry, vertexProgram, pixelProgram};
    state->ViewProj::Bind(context);
    state->Eye::Bind(context);
    state->Transform::Bind(context);
    state->FogUpdater::Bind(context);
    return state;
}

namespace
{
template <class Eye, class Transform> constexpr CachedGenericShaderStateFactory Factory()
{
    return &CachedGenericShaderStateTemplate<ViewProjUpdater, Eye, Transform>::Create;
}

constexpr CachedGenericShaderStateFactory kFactories[kCachedGenericShaderStateFactories] = {
    Factory<NULLRegisterUpdater, RigidTransformUpdater>(),
    Factory<NULLRegisterUpdater, SkinnedTransformUpdater>(),
    Factory<EyeVertexUpdater, RigidTransformUpdater>(),
    Factory<EyeVertexUpdater, SkinnedTransformUpdater>(),
    Factory<EyePixelUpdater, RigidTransformUpdater>(),
    Factory<EyePixelUpdater, SkinnedTransformUpdater>(),
    Factory<EyeVertexAndPixelUpdater, RigidTransformUpdater>(),
    Factory<EyeVertexAndPixelUpdater, SkinnedTransformUpdater>(),
};
} // namespace

CachedGenericShaderStateFactory GetCachedGenericShaderStateFactory(uint32_t index)
{
    return index < kCachedGenericShaderStateFactories ? kFactories[index] : nullptr;
}

uint32_t ComputeEyeMode(const ShaderProgramBindings* vertexProgram, const ShaderProgramBindings* pixelProgram)
{
    const auto uses = [](const ShaderProgramBindings* program)
    {
        return program != nullptr &&
               ShaderConstantBinding::GetRegister(program->Find("eyePosition"), &program->GetBlock()) > 0;
    };
    return (uses(vertexProgram) ? 1u : 0u) | (uses(pixelProgram) ? 2u : 0u);
}

CachedShaderState* CreateCachedGenericShaderState(const ShaderProgramBindings* vertexProgram,
                                                  uint32_t eyeMode, bool skinned, NiGeometry* geometry,
                                                  const ShaderProgramBindings* pixelProgram,
                                                  const NiDX9RenderState& record,
                                                  CachedShaderState** existing)
{
    if (vertexProgram == nullptr || pixelProgram == nullptr || eyeMode > 3)
    {
        return nullptr;
    }
    constexpr uint32_t kMaxSamplers = NiDX9RenderState::kTextureStages;
    uint32_t vertexRegisters = 0;
    uint32_t vertexSamplers = 0;
    uint32_t pixelRegisters = 0;
    uint32_t pixelSamplers = 0;
    NiTexture* vertexTextures[kMaxSamplers] = {};
    NiTexture* pixelTextures[kMaxSamplers] = {};
    if (!vertexProgram->GetRegisterUsage(vertexRegisters, vertexSamplers, vertexTextures, kMaxSamplers) ||
        !pixelProgram->GetRegisterUsage(pixelRegisters, pixelSamplers, pixelTextures, kMaxSamplers))
    {
        return nullptr;
    }
    // The device has no more samplers than the record keeps.
    const uint32_t textures = std::min(std::max(vertexSamplers, pixelSamplers), kMaxSamplers);
    NiTexture* list[kMaxSamplers] = {};
    for (uint32_t i = 0; i < textures; ++i)
    {
        list[i] = pixelTextures[i] != nullptr ? pixelTextures[i] : vertexTextures[i];
    }
    return GetCachedGenericShaderStateFactory(2 * eyeMode + (skinned ? 1 : 0))(
        vertexRegisters, pixelRegisters, textures, list, geometry, vertexProgram, pixelProgram, record,
        existing);
}

// ---------------------------------------------------------------------------------------------
// The replay

namespace
{
// The view and projection g_viewProjection was made from: replays of one camera reuse it.
d3d::Matrix g_viewProjectionView;
d3d::Matrix g_viewProjectionProjection;
bool g_viewProjectionKnown = false;

void UpdateSharedViewProjection(const d3d::Matrix& view, const d3d::Matrix& projection)
{
    // Compared as bits: the product of equal bits is the same.
    if (g_viewProjectionKnown && std::memcmp(&view, &g_viewProjectionView, sizeof(view)) == 0 &&
        std::memcmp(&projection, &g_viewProjectionProjection, sizeof(projection)) == 0)
    {
        return;
    }
    d3d::Matrix product;
    plat::d3dx::D3DXMatrixMultiply(&product, &view, &projection);
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            g_viewProjection[row * 4 + column] = product.m[column][row];
        }
    }
    g_viewProjectionView = view;
    g_viewProjectionProjection = projection;
    g_viewProjectionKnown = true;
}

// Whether the declaration in use has the recorded elements, so that setting the recorded one
// would change nothing but make the device choose its program again.
bool HasRecordedLayout(const NiDX9RenderState& record, const CachedShaderState& state,
                       const d3d::VertexElement* elements, uint32_t count)
{
    const d3d::VertexDeclaration* const current = record.GetDeclaration();
    if (!record.IsDeclarationActive() || current == nullptr)
    {
        return false;
    }
    if (current == state.GetDeclaration())
    {
        return true;
    }
    d3d::VertexElement active[CachedShaderState::kDeclarationElementRoom];
    return count != 0 && current->GetElements(active, CachedShaderState::kDeclarationElementRoom) == count &&
           std::memcmp(active, elements, sizeof(d3d::VertexElement) * count) == 0;
}
} // namespace

bool RenderWithCachedShaderState(NiDX9Renderer* renderer, CachedShaderState* state, CachingTriShape* geometry)
{
    if (renderer == nullptr || state == nullptr || geometry == nullptr ||
        renderer->GetRenderState() == nullptr || renderer->GetD3DDevice() == nullptr)
    {
        return false;
    }
    UpdateSharedViewProjection(renderer->GetViewMatrix(), renderer->GetProjectionMatrix());
    if (!state->Update(renderer, geometry))
    {
        return false;
    }
    NiDX9RenderState& record = *renderer->GetRenderState();
    if (state->m_spSnapshot != nullptr)
    {
        RenderStateSnapshot::Apply(state->m_spSnapshot, record);
    }
    if (NiDX9ShaderConstantCache* constants = record.GetShaderConstantCache())
    {
        if (state->m_uiVertexRegisters > 0)
        {
            constants->SetVertexShaderConstantF(0, state->m_pfVertexRegisters, state->m_uiVertexRegisters);
        }
        if (state->m_uiPixelRegisters > 0)
        {
            constants->SetPixelShaderConstantF(0, state->m_pfPixelRegisters, state->m_uiPixelRegisters);
        }
        constants->Commit();
    }
    if (state->m_uiTextures > 0)
    {
        d3d::BaseTexture* resolved[NiDX9RenderState::kTextureStages] = {};
        renderer->EnterRendererLock();
        for (uint32_t i = 0; i < state->m_uiTextures; ++i)
        {
            const NiDX9TextureData* data = NiDX9TextureData::GetFrom(state->m_ppkTextures[i]);
            resolved[i] = data != nullptr ? data->GetD3DTexture() : nullptr;
        }
        renderer->LeaveRendererLock();
        for (uint32_t i = 0; i < state->m_uiTextures; ++i)
        {
            record.SetTexture(i, resolved[i]);
        }
    }
    record.SetVertexShader(state->m_pkVertexShader);
    record.SetPixelShader(state->m_pkPixelShader);
    if (state->m_pkDeclaration != nullptr &&
        !HasRecordedLayout(record, *state, state->m_akDeclarationElements, state->m_uiDeclarationElements))
    {
        record.SetDeclaration(state->m_pkDeclaration);
    }
    const NiGeometryBufferData* buffer = geometry->GetBufferData();
    const NiVBChip* chip = buffer != nullptr ? buffer->GetVBChip(0) : nullptr;
    uint16_t first = 0;
    uint16_t triangles = 0;
    geometry->GetActiveRange(buffer, first, triangles);
    if (chip == nullptr || buffer->GetIndexBuffer() == nullptr || triangles == 0)
    {
        return false;
    }
    d3d::Device* device = renderer->GetD3DDevice();
    device->SetStreamSource(0, chip->m_pkVB, 0, buffer->GetVertexStride(0));
    device->SetIndices(buffer->GetIndexBuffer());
    return device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST,
                                        static_cast<int32_t>(buffer->GetBaseVertexIndex()), 0,
                                        buffer->GetVertexCount(), 3u * first, triangles) == d3d::kOk;
}
