// The hued particle effect: its scene drawn offscreen and shown through the hue palette.
#include "effects/game/QMHuedParticleEffectNif.h"

#include "effects/game/EffectNifCache.h"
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
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/QMWorldViewer.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/objects/IQMObject.h"

#include <cmath>

namespace
{
constexpr int32_t kHuedEffectLayer = QMSceneGraph::kLayerDrawKind5;
constexpr float kHalfSpeed = 0.5f;
constexpr int32_t kPaletteRows = 1024;
// Vertex colours are the ambient and diffuse colour; emissive lighting only.
constexpr uint16_t kHuedVertexColourFlags = 0x10;
// Blending source alpha over inverse source alpha; alpha test on, greater than reference 0.
constexpr uint16_t kQuadAlphaFlags = 0x12ED;
// Texture set 0, bilinear, clamped in both directions.
constexpr uint16_t kPictureMapFlags = 0x0100;
constexpr uint32_t kVisibleSize = 64;

NiTexturingProperty::ShaderMap* MakePictureMap(NiTexture* texture)
{
    auto* const map = new NiTexturingProperty::ShaderMap(0);
    map->SetTexture(texture);
    map->SetTextureIndex(kPictureMapFlags & 0xFFu);
    map->SetFilterMode((kPictureMapFlags >> 8) & 0xFu);
    map->SetClampMode((kPictureMapFlags >> 12) & 0x3u);
    return map;
}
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
    m_playing = false;
    m_started = false;
    m_updateLimit = -1;
    m_node = LoadEffectNif(definition.GetName());
    if (m_node == nullptr)
    {
        return false;
    }
    m_node->SetScale(std::fabs(definition.GetScale()));
    m_loop = definition.GetLoop();
    m_duration = definition.GetDuration();
    m_node->SetRotate(GetEffectSpriteRotation());
    m_offset = NiPoint3(definition.GetOffsetX(), 0.0f, -definition.GetOffsetY()) +
               GetEffectUpVector() * (definition.GetOffsetZ() * kEffectHeightScale);
    m_elapsed = 0.0f;
    if (const QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
    {
        m_camera = viewer->CreateEffectCamera();
        viewer->PlaceEffectCamera(m_camera, m_objectPosition);
    }
    m_displayRoot = MakeDisplayQuad();
    m_displayRoot->SetTranslate(m_objectPosition);
    QMSceneGraph::AttachToLayer(kHuedEffectLayer, m_displayRoot);
    QMSceneGraph::RegisterFrameListener(this);
    m_inCullList = true;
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
    texturing->SetShaderMap(0, MakePictureMap(m_renderTexture));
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

bool QMHuedParticleEffectNif::Start()
{
    m_elapsed = 0.0f;
    m_playing = true;
    m_started = true;
    return true;
}

bool QMHuedParticleEffectNif::Stop()
{
    m_playing = false;
    return true;
}

void QMHuedParticleEffectNif::SetHidden(bool hidden)
{
    if (m_node != nullptr)
    {
        m_node->SetAppCulled(hidden);
    }
}

bool QMHuedParticleEffectNif::IsHidden() const
{
    return m_node != nullptr && m_node->GetAppCulled();
}

bool QMHuedParticleEffectNif::IsFinished() const
{
    return m_started && (m_updateLimit == 0 || !m_playing);
}

bool QMHuedParticleEffectNif::Update(float elapsedSeconds)
{
    if (!m_playing)
    {
        return true;
    }
    if (m_node == nullptr)
    {
        return false;
    }
    if (m_updateLimit > 0)
    {
        --m_updateLimit;
    }
    m_elapsed += elapsedSeconds * kHalfSpeed;
    if (!m_loop && m_elapsed >= m_duration)
    {
        Stop();
        return true;
    }
    if (!m_node->GetAppCulled())
    {
        if (m_duration != 0.0f && m_loop)
        {
            m_elapsed = std::fmod(m_elapsed, m_duration);
        }
        m_node->Update(m_elapsed, true);
        RenderOffscreen();
        m_displayRoot->Update(m_elapsed, true);
    }
    return true;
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
        NiDrawScene(m_camera, m_node, culler, &visible);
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
    if (m_node != nullptr)
    {
        Stop();
        if (m_inCullList)
        {
            QMSceneGraph::UnregisterFrameListener(this);
            m_inCullList = false;
        }
        const QMSceneGraph::LayerLock lock(kHuedEffectLayer, true);
        if (m_displayRoot != nullptr && m_displayRoot->GetParent() != nullptr)
        {
            m_displayRoot->GetParent()->DetachChild(m_displayRoot);
        }
    }
    m_node = nullptr;
    m_displayRoot = nullptr;
    m_playing = false;
    return true;
}

NiPoint3 QMHuedParticleEffectNif::GetPosition() const
{
    return m_node != nullptr ? m_node->GetTranslate() - m_offset : NiPoint3(0.0f, 0.0f, 0.0f);
}

void QMHuedParticleEffectNif::SetPosition(const NiPoint3& point)
{
    if (m_node != nullptr)
    {
        m_node->SetTranslate(m_offset + point);
    }
}

void QMHuedParticleEffectNif::SetCellPosition(const QMCellPosition& cell)
{
    m_cellPosition = cell;
    UpdateCulling();
}

void QMHuedParticleEffectNif::UpdateCulling()
{
    SetHidden(QMSceneGraph::IsHiddenByRoof(m_cellPosition.x, m_cellPosition.y, m_cellPosition.z));
}
