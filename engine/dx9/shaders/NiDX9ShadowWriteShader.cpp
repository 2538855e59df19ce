// The shadow-write shader's cull modes, which keep the back faces of shadow casters.
#include "engine/dx9/shaders/NiDX9ShadowWriteShader.h"

#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(NiDX9ShadowWriteShader, NiDX9FragmentShader);

NiDX9ShadowWriteShader::NiDX9ShadowWriteShader(const NiFragmentShaderInstanceDescriptor& descriptor)
    : NiDX9FragmentShader(descriptor)
{
}

NiDX9ShadowWriteShader::~NiDX9ShadowWriteShader() = default;

uint32_t NiDX9ShadowWriteShader::GetCullMode(uint32_t drawMode, bool swap)
{
    // Rows: draw mode; columns: the swap flag.
    static constexpr uint32_t kCull[4][2] = {
        {d3d::CULL_CCW, d3d::CULL_CW},
        {d3d::CULL_CCW, d3d::CULL_CW},
        {d3d::CULL_CW, d3d::CULL_CCW},
        {d3d::CULL_NONE, d3d::CULL_NONE},
    };
    return kCull[drawMode & 0x3u][swap ? 1 : 0];
}

uint32_t NiDX9ShadowWriteShader::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                                    NiGeometryBufferData* bufferData,
                                                    const NiPropertyState* propertyState,
                                                    const NiDynamicEffectState* effectState,
                                                    const NiTransform& world, const NiBound& worldBound)
{
    const uint32_t result = NiDX9FragmentShader::PreProcessPipeline(geometry, skin, bufferData, propertyState,
                                                                    effectState, world, worldBound);
    if (!NiDX9Renderer::GetDrawModeCulling() || m_pkD3DRenderState == nullptr)
    {
        return result;
    }
    NiProperty* property =
        propertyState != nullptr ? propertyState->GetProperty(NiProperty::STENCIL) : nullptr;
    if (property == nullptr)
    {
        property = NiPropertyState::GetDefaultProperty(NiProperty::STENCIL);
    }
    const auto* stencil = NiDynamicCast(NiStencilProperty, property);
    const uint32_t drawMode = stencil != nullptr ? stencil->GetDrawMode() : 0;
    // Through the cache, so that the next ordinary draw puts its own culling back.
    m_pkD3DRenderState->SetRenderState(d3d::RS_CULLMODE,
                                       GetCullMode(drawMode, m_pkD3DRenderState->GetLeftRightSwap()));
    return result;
}
