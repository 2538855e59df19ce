// The hued particle effect: its scene drawn offscreen and shown through the hue palette.
#include "effects/game/QMHuedParticleEffectNif.h"

#include "effects/game/EffectPlacement.h"
#include "effects/game/EffectQuad.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/core/math/NiColor.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldViewer.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/objects/IQMObject.h"

namespace
{
constexpr int32_t kPaletteRows = 1024;
// Vertex colours are the ambient and diffuse colour; emissive lighting only.
constexpr uint16_t kHuedVertexColourFlags = 0x10;
// Blending source alpha over inverse source alpha; alpha test on, greater than reference 0.
constexpr uint16_t kQuadAlphaFlags = 0x12ED;
// Texture set 0, bilinear, clamped in both directions.
constexpr uint16_t kPictureMapFlags = 0x0100;
constexpr uint32_t kVisibleSize = 64;

} // namespace

QMHuedParticleEffectNif::QMHuedParticleEffectNif(const IQMObject& object)
    : m_hue(static_cast<int32_t>(object.GetHue())), m_objectCell(object.GetPosition()),
      m_objectPosition(object.GetWorldPosition())
{
    const float bias = 0.001f * static_cast<float>(object.GetDrawOrderKey()) +
                       0.00001f * static_cast<float>(object.GetStackIndex());
    m_depthBias = GetWorldViewDirection() * -bias;
}

QMHuedParticleEffectNif::~QMHuedParticleEffectNif()
{
    Shutdown();
}

NiPoint2 QMHuedParticleEffectNif::HuePaletteCoordinates(int32_t hue)
{
    const int32_t block = hue / kPaletteRows;
    const int32_t row = hue % kPaletteRows;
    return NiPoint2(static_cast<float>(block) * 255.0f / static_cast<float>(kPaletteRows),
                    static_cast<float>(row) / static_cast<float>(kPaletteRows));
}

bool QMHuedParticleEffectNif::Initialize(const QMParticleEffectDefinition& definition)
{
    if (!LoadScene(definition))
    {
        return false;
    }
    if (const QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
    {
        m_camera = viewer->CreateEffectCamera();
        viewer->PlaceEffectCamera(m_camera, m_objectPosition);
    }
    m_displayRoot = MakeDisplayQuad();
    m_displayRoot->SetTranslate(m_objectPosition);
    QMSceneGraph::AttachToLayer(QMSceneGraph::kLayerDrawKind5, m_displayRoot);
    EnterCullList();
    return true;
}

NiNode* QMHuedParticleEffectNif::MakeDisplayQuad()
{
    const NiMatrix3 rotation = GetWorldCameraRotation();
    const NiPoint3 lift = m_depthBias * 2.0f;
    const float h = kHalfSide;
    const NiPoint3 corners[4] = {
        lift + rotation * NiPoint3(0.0f, h, -h), lift + rotation * NiPoint3(0.0f, h, h),
        lift + rotation * NiPoint3(0.0f, -h, -h), lift + rotation * NiPoint3(0.0f, -h, h)};
    const NiPoint2 hue = HuePaletteCoordinates(m_hue);
    const NiPoint2 sets[12] = {NiPoint2(0.0f, 0.0f),
                               NiPoint2(1.0f, 0.0f),
                               NiPoint2(0.0f, 1.0f),
                               NiPoint2(1.0f, 1.0f),
                               NiPoint2(0.0f, 0.0f),
                               NiPoint2(0.0f, 0.0f),
                               NiPoint2(0.0f, 0.0f),
                               NiPoint2(0.0f, 0.0f),
                               hue,
                               hue,
                               hue,
                               hue};
    auto* const shape =
        new NiTriShape(MakeEffectQuadData(corners, NiColorA(1.0f, 1.0f, 1.0f, 1.0f), sets, 3));

    if (NiShaderFactory* const factory = NiShaderFactory::GetInstance())
    {
        if (NiShader* const shader = factory->RetrieveShader(kShaderName, 0, true))
        {
            shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
        }
    }

    auto* const texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    if (NiRenderer* const renderer = NiRenderer::GetRenderer())
    {
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eAlphaFmt = 2;
        prefs.m_eMipMapped = 0;
        m_renderTexture = NiRenderedTexture::Create(renderer, kTargetSize, kTargetSize, prefs, 0);
        if (m_renderTexture != nullptr)
        {
            m_renderTarget = NiRenderTargetGroup::Create(renderer, m_renderTexture->GetBuffer(), true, true);
        }
    }
    texturing->SetShaderMap(0, MakeEffectShaderMap(0, m_renderTexture, kPictureMapFlags));
    const std::shared_ptr<QMTextureData> palette =
        LoadWithCurrentTextureManager(SpriteTextureFileLocation(kPalettePath), 0, 4);
    if (palette != nullptr && palette->GetTexture() != nullptr)
    {
        texturing->SetBaseTexture(palette->GetTexture());
        texturing->SetBaseClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
        texturing->GetBaseMap()->SetFilterMode(NiTexturingProperty::FILTER_BILERP);
    }
    shape->AttachProperty(texturing);
    auto* const alpha = new NiAlphaProperty;
    alpha->SetFlags(kQuadAlphaFlags);
    alpha->SetTestRef(0);
    shape->AttachProperty(alpha);
    auto* const vertexColours = new NiVertexColorProperty;
    vertexColours->SetFlags(kHuedVertexColourFlags);
    shape->AttachProperty(vertexColours);

    auto* const root = new NiNode;
    root->AttachChild(shape);
    return root;
}

void QMHuedParticleEffectNif::OnSceneUpdated()
{
    RenderOffscreen();
    m_displayRoot->Update(GetElapsed(), true);
}

void QMHuedParticleEffectNif::RenderOffscreen()
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || m_renderTarget == nullptr || m_camera == nullptr)
    {
        return;
    }
    NiColorA background;
    renderer->GetBackgroundColor(background);
    renderer->SetBackgroundColor(NiColorA(0.0f, 0.0f, 0.0f, 0.0f));
    const bool ownFrame = renderer->GetFrameState() == NiRenderer::FRAMESTATE_OUTSIDE_FRAME;
    if (ownFrame)
    {
        renderer->BeginOffScreenFrame();
    }
    if (renderer->BeginUsingRenderTargetGroup(m_renderTarget, NiRenderer::CLEAR_ALL))
    {
        NiVisibleArray visible(kVisibleSize, kVisibleSize);
        NiCullingProcess culler(&visible);
        NiDrawScene(m_camera, GetNode(), culler, &visible);
        renderer->EndUsingRenderTargetGroup();
        ++m_renderCount;
    }
    if (ownFrame)
    {
        renderer->EndOffScreenFrame();
    }
    renderer->SetBackgroundColor(background);
}

bool QMHuedParticleEffectNif::Shutdown()
{
    const bool result = QMParticleEffectNif::Shutdown();
    m_displayRoot = nullptr;
    return result;
}
