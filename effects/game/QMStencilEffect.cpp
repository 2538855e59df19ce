// The player's circle of transparency: its stencil quad, its pick quad and their placement.
#include "effects/game/QMStencilEffect.h"

#include "effects/game/EffectPlacement.h"
#include "effects/game/EffectQuad.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/math/NiColor.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/QMSceneGraph.h"
#include "world/definitions/QMTextureFactory.h"

namespace
{
// Vertex colours are the ambient and diffuse colour; emissive lighting only.
constexpr uint16_t kCircleVertexColourFlags = 0x10;
// No blending; alpha test on, greater than reference 0.
constexpr uint16_t kCircleAlphaFlags = 0x12EC;
// Stencil on, test always, keep on fail, replace where the depth test fails, keep on pass.
constexpr uint16_t kCircleStencilFlags = 0x7021;
constexpr uint16_t kStencilDrawModeBits = 0x0C00;
constexpr uint16_t kCircleMapFlags = 0x3100;
const NiPoint2 kQuadCoordinates[] = {NiPoint2(0.0f, 0.0f), NiPoint2(1.0f, 0.0f), NiPoint2(0.0f, 1.0f),
                                     NiPoint2(1.0f, 1.0f)};

void QuadCorners(NiPoint3 (&corners)[4])
{
    const NiMatrix3 rotation = GetWorldCameraRotation();
    using S = QMStencilEffect;
    corners[0] = rotation * NiPoint3(0.0f, S::kTop, -S::kSide);
    corners[1] = rotation * NiPoint3(0.0f, S::kTop, S::kSide);
    corners[2] = rotation * NiPoint3(0.0f, -S::kBottom, -S::kSide);
    corners[3] = rotation * NiPoint3(0.0f, -S::kBottom, S::kSide);
}

NiTexturingProperty* MakeCircleTexturing()
{
    auto* const texturing = new NiTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    const std::shared_ptr<QMTextureData> texture =
        LoadWithCurrentTextureManager(SpriteTextureFileLocation(QMStencilEffect::kTexturePath), 0, 4);
    auto* const map =
        MakeEffectShaderMap(0, texture != nullptr ? texture->GetTexture() : nullptr, kCircleMapFlags);
    texturing->SetShaderMap(0, map);
    return texturing;
}

NiNode* MakeCircleNode()
{
    NiPoint3 corners[4];
    QuadCorners(corners);
    auto* const shape =
        new NiTriShape(MakeEffectQuadData(corners, NiColorA(1.0f, 1.0f, 1.0f, 1.0f), kQuadCoordinates, 1));
    auto* const vertexColours = new NiVertexColorProperty;
    vertexColours->SetFlags(kCircleVertexColourFlags);
    shape->AttachProperty(vertexColours);
    auto* const alpha = new NiAlphaProperty;
    alpha->SetFlags(kCircleAlphaFlags);
    alpha->SetTestRef(0);
    shape->AttachProperty(alpha);
    auto* const depth = new NiZBufferProperty;
    depth->SetZBufferTest(true);
    depth->SetZBufferWrite(false);
    shape->AttachProperty(depth);
    auto* const stencil = new NiStencilProperty;
    stencil->SetFlags(
        static_cast<uint16_t>((stencil->GetFlags() & kStencilDrawModeBits) | kCircleStencilFlags));
    stencil->SetStencilReference(QMStencilEffect::kStencilReference);
    shape->AttachProperty(stencil);
    shape->AttachProperty(MakeCircleTexturing());
    auto* const node = new NiNode;
    node->AttachChild(shape);
    return node;
}

NiNode* MakePickNode()
{
    NiPoint3 corners[4];
    QuadCorners(corners);
    auto* const node = new NiNode;
    node->AttachChild(new QMStencilCollisionNode(
        MakeEffectQuadData(corners, NiColorA(0.0f, 0.0f, 0.0f, 0.25f), kQuadCoordinates, 1)));
    return node;
}

void DetachFromStencilLayer(NiNodePtr& node)
{
    if (node == nullptr)
    {
        return;
    }
    {
        const QMSceneGraph::LayerLock lock(QMSceneGraph::kLayerStencil, true);
        if (NiNode* const parent = node->GetParent())
        {
            parent->DetachChild(node);
        }
    }
    node = nullptr;
}
} // namespace

bool QMStencilEffect::Initialize(const IQMEffectDefinition&)
{
    m_offset = GetEffectUpVector() * kLift - GetWorldViewDirection() * 0.01f + NiPoint3(1.0f, 0.0f, -1.0f);
    m_circleNode = MakeCircleNode();
    QMSceneGraph::AttachToLayer(QMSceneGraph::kLayerStencil, m_circleNode);
    m_pickNode = MakePickNode();
    QMSceneGraph::AttachPickNode(m_pickNode);
    return true;
}

bool QMStencilEffect::Start()
{
    m_playing = true;
    return true;
}

bool QMStencilEffect::Stop()
{
    m_playing = false;
    return true;
}

bool QMStencilEffect::Shutdown()
{
    Stop();
    DetachFromStencilLayer(m_circleNode);
    if (m_pickNode != nullptr)
    {
        // A pick in progress keeps its node until the next scene upkeep.
        QMSceneGraph::DetachPickNode(m_pickNode);
        m_pickNode = nullptr;
    }
    return true;
}

NiPoint3 QMStencilEffect::GetPosition() const
{
    const NiNode* const node = m_circleNode != nullptr ? m_circleNode : m_pickNode;
    return node != nullptr ? node->GetTranslate() - m_offset : NiPoint3(0.0f, 0.0f, 0.0f);
}

void QMStencilEffect::SetPosition(const NiPoint3& point)
{
    for (NiNode* const node : {static_cast<NiNode*>(m_circleNode), static_cast<NiNode*>(m_pickNode)})
    {
        if (node != nullptr)
        {
            node->SetTranslate(m_offset + point);
            node->Update(0.0f, true);
        }
    }
}
