// The HLSL sprite shaders: world sprites with a hue ramp and a hue mask ("QMSprite.vsh/.psh"),
// and gump art in UI scenes, hued through the hue texture and masked by a gump-art mask or an
// object's art mask ("QMSpriteUI.vsh/.psh"). One pass, no texture stages.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "render/gameshaders/QMBaseShader.h"
#include "render/gameshaders/QMProgramBlock.h"

#include <cstddef>
#include <memory>
#include <string>

class NiDX9Renderer;
class QMTextureData;
NiSmartPointer(NiShaderDeclaration);

#define QM_DECLARE_HLSL_SLOTS                                                                                \
    bool Initialize() override;                                                                              \
    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,                            \
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,      \
                                const NiDynamicEffectState* effectState, const NiTransform& world,           \
                                const NiBound& worldBound) override;                                         \
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,                                \
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,          \
                            const NiDynamicEffectState* effectState, const NiTransform& world,               \
                            const NiBound& worldBound) override;                                             \
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,                          \
                                  const NiSkinPartition::Partition* partition,                               \
                                  NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,    \
                                  const NiDynamicEffectState* effectState, const NiTransform& world,         \
                                  const NiBound& worldBound) override;                                       \
    uint32_t SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,                           \
                                 const NiSkinPartition::Partition* partition,                                \
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,     \
                                 const NiDynamicEffectState* effectState, const NiTransform& world,          \
                                 const NiBound& worldBound) override;                                        \
    NiGeometryBufferData* PrepareGeometryForRendering(                                                       \
        NiGeometry* geometry, const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData, \
        const NiPropertyState* propertyState) override;                                                      \
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,                           \
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,     \
                                 const NiDynamicEffectState* effectState, const NiTransform& world,          \
                                 const NiBound& worldBound) override;                                        \
    uint32_t SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,                      \
                             const NiPropertyState*, const NiDynamicEffectState*, const NiTransform&,        \
                             const NiBound&) override                                                        \
    {                                                                                                        \
        return 0;                                                                                            \
    }                                                                                                        \
    void DestroyRendererData() override;                                                                     \
    void RecreateRendererData() override

// What the HLSL game shaders share: two program blocks with the transforms, the declaration
// and the pipeline slots. Not a class of its own in the shader chain: each shader holds one.
class QMHLSLShaderParts
{
public:
    QMHLSLShaderParts();

    QMProgramBlock m_kPixel{QMProgramBlock::PIXEL};
    QMProgramBlock m_kVertex{QMProgramBlock::VERTEX};
    uint32_t m_uiSpriteSampler = 0;
    uint32_t m_uiHueSampler = 0;
    uint32_t m_uiHueMaskSampler = 0;
    uint32_t m_uiHasHue = 0;
    uint32_t m_uiHasHueMask = 0;
    uint32_t m_uiViewProj = 0;
    uint32_t m_uiWorld = 0;
    uint32_t m_uiHueIndex = 0;
    uint32_t m_uiSpriteTransform = 0;
    // The view and projection the "viewProjMatrix" registers were last made from: draws under
    // one camera find them unchanged and skip the product.
    plat::d3d9::Matrix m_kViewProjView{};
    plat::d3d9::Matrix m_kViewProjProjection{};
    bool m_bViewProjMade = false;
};

// The steps the HLSL game shaders share (sprite, UI sprite and effects shaders).
namespace qmhlsl
{
struct DeclarationEntry
{
    int32_t input;
    uint32_t type;
};
// Position, texture coordinates 0-2 and colour: the world sprites' and the effects' layout.
extern const DeclarationEntry kSpriteDeclaration[5];

NiTexturingProperty* Texturing(const NiPropertyState* propertyState);
// Three registers holding the rows of a 3 x 3 matrix (the identity when there is none).
void SetRotation(QMProgramBlock& block, uint32_t index, NiTextureTransform* transform);
void BindMap(QMProgramBlock& block, uint32_t sampler, const NiTexturingProperty::Map* map);
// Attaches both programs and makes the declaration; false when a program cannot be attached.
bool AttachPrograms(QMHLSLShaderParts& parts, NiDX9Renderer* renderer, const char* pixelFile,
                    const char* vertexFile, const DeclarationEntry* entries, size_t count,
                    NiShaderDeclarationPtr& declaration);
void SetTransforms(QMHLSLShaderParts& parts, NiDX9Renderer* renderer, const NiTransform& world);
void ApplyPrograms(QMHLSLShaderParts& parts, NiDX9Renderer* renderer, NiDX9RenderState* renderState);
void SrgbWritesOff(NiDX9RenderState* renderState);
NiGeometryBufferData* PrepareDeclaration(NiGeometryBufferData* buffer, NiDX9RenderState* renderState);
// The shader's declaration goes on the geometry before the engine prepares its buffers.
NiGeometryBufferData* PrepareGeometry(NiD3DShader& shader, NiGeometry* geometry,
                                      const NiSkinPartition::Partition* partition,
                                      NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                      NiDX9RenderState* renderState);
// A sprite's own objects were last touched a frame ago, and the driver's copying between draws
// has pushed them far from the core: their loads start at the top of the draw and overlap instead
// of following one another. The first step starts the texturing property and the geometry's
// buffer record; the second, once those are in, the map list and the buffers.
void PrefetchDrawObjects(const NiPropertyState* propertyState, const NiGeometryBufferData* bufferData);
void PrefetchDrawBuffers(const NiTexturingProperty* texturing, const NiGeometryBufferData* bufferData);
// After a draw: the lighting state found before it and the pass's saved states come back.
void RestoreAfterDraw(NiDX9RenderState* renderState, uint32_t oldLighting, NiD3DRenderStateGroup* group);
void DestroyPrograms(QMHLSLShaderParts& parts, NiDX9RenderState* renderState);
void RecreatePrograms(QMHLSLShaderParts& parts);
} // namespace qmhlsl

// The slots every program-pair shader fills the same way from its parts (`m_kParts`): the
// transforms, the programs, the geometry's declaration, the restore after the draw and the
// programs' life with the device.
#define QM_DEFINE_HLSL_COMMON_SLOTS(Class)                                                                   \
    uint32_t Class::SetupTransformations(                                                                    \
        NiGeometry*, const NiSkinInstance*, const NiSkinPartition::Partition*, NiGeometryBufferData*,        \
        const NiPropertyState*, const NiDynamicEffectState*, const NiTransform& world, const NiBound&)       \
    {                                                                                                        \
        qmhlsl::SetTransforms(m_kParts, m_pkD3DRenderer, world);                                             \
        return 0;                                                                                            \
    }                                                                                                        \
    uint32_t Class::SetupShaderPrograms(                                                                     \
        NiGeometry*, const NiSkinInstance*, const NiSkinPartition::Partition*, NiGeometryBufferData*,        \
        const NiPropertyState*, const NiDynamicEffectState*, const NiTransform&, const NiBound&)             \
    {                                                                                                        \
        qmhlsl::ApplyPrograms(m_kParts, m_pkD3DRenderer, m_pkD3DRenderState);                                \
        return 0;                                                                                            \
    }                                                                                                        \
    NiGeometryBufferData* Class::PrepareGeometryForRendering(                                                \
        NiGeometry* geometry, const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData, \
        const NiPropertyState* propertyState)                                                                \
    {                                                                                                        \
        return qmhlsl::PrepareGeometry(*this, geometry, partition, bufferData, propertyState,                \
                                       m_pkD3DRenderState);                                                  \
    }                                                                                                        \
    uint32_t Class::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,           \
                                        const NiPropertyState*, const NiDynamicEffectState*,                 \
                                        const NiTransform&, const NiBound&)                                  \
    {                                                                                                        \
        qmhlsl::RestoreAfterDraw(m_pkD3DRenderState, m_uiOldLightingValue, m_pkRenderStateGroup);            \
        return 0;                                                                                            \
    }                                                                                                        \
    void Class::DestroyRendererData()                                                                        \
    {                                                                                                        \
        qmhlsl::DestroyPrograms(m_kParts, m_pkD3DRenderState);                                               \
        QMBaseShader::DestroyRendererData();                                                                 \
    }                                                                                                        \
    void Class::RecreateRendererData()                                                                       \
    {                                                                                                        \
        QMBaseShader::RecreateRendererData();                                                                \
        qmhlsl::RecreatePrograms(m_kParts);                                                                  \
    }

class QMSpriteShaderHLSL : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMSpriteShaderHLSL();
    ~QMSpriteShaderHLSL() override;
    QM_DECLARE_HLSL_SLOTS;

    QMProgramBlock& GetPixelBlock() { return m_kParts.m_kPixel; }
    QMProgramBlock& GetVertexBlock() { return m_kParts.m_kVertex; }

private:
    QMHLSLShaderParts m_kParts;
};

// "CustomShaderData" of a UI geometry: hue, mask id and mask kind (1 object art, 2 gump art).
struct QMSpriteUIShaderData
{
    float hue = 0.0f;
    int maskId = 0;
    int maskKind = 1;
};

class QMSpriteUIShaderHLSL : public QMBaseShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kHuePath = "Build\\Hues\\Hues.dds";

    QMSpriteUIShaderHLSL();
    ~QMSpriteUIShaderHLSL() override;
    QM_DECLARE_HLSL_SLOTS;

    QMProgramBlock& GetPixelBlock() { return m_kParts.m_kPixel; }
    QMProgramBlock& GetVertexBlock() { return m_kParts.m_kVertex; }
    const std::shared_ptr<QMTextureData>& GetHueTexture() const { return m_spHueTexture; }
    const std::shared_ptr<QMTextureData>& GetMaskTexture() const { return m_spMaskTexture; }
    int GetMaskId() const { return m_iMaskId; }

    // The values of the geometry's "CustomShaderData" (missing values read 0; no extra data
    // reads as hue 0, mask id 0, mask kind 1).
    static QMSpriteUIShaderData ReadCustomShaderData(NiGeometry* geometry);
    // "Build\GumpArtMask\0<mask id + 1000000>.dds".
    static std::string GumpMaskPath(int maskId);

    // Where a kind-1 mask (an object's art) comes from: the third texture file of the art's
    // shader definition; false when there is none.
    using ObjectMaskSource = bool (*)(int maskId, std::string& path);
    static void SetObjectMaskSource(ObjectMaskSource source);

private:
    void UpdateHueMask(const NiTexturingProperty* texturing, const QMSpriteUIShaderData& data);

    QMHLSLShaderParts m_kParts;
    std::shared_ptr<QMTextureData> m_spHueTexture;
    std::shared_ptr<QMTextureData> m_spMaskTexture;
    int m_iMaskId = 0;
};
