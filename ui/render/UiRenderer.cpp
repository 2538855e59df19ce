// The UI draw-call renderer.
#include "ui/render/UiRenderer.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/math/NiFrustum.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"
#include "ui/render/Canvas.h"
#include "ui/render/UiDrawList.h"

#include <algorithm>
#include <bit>

namespace CorvUi
{
namespace d3d = plat::d3d9;

namespace
{
constexpr uint32_t kMinimumCapacity = 64;

// Groups farther back than this are not searched for a batch's state.
constexpr size_t kGroupLookBack = 32;

uint32_t Capacity(uint32_t needed)
{
    return std::max(kMinimumCapacity, std::bit_ceil(needed));
}

// Whether two rectangles share pixels. Rectangles that only touch share none: the rasteriser
// gives a pixel on a common edge to one side only, and keeps that order for edges apart.
bool Overlap(const UiRect& a, const UiRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

UiRect Union(const UiRect& a, const UiRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool SameState(const DrawBatch& a, const DrawBatch& b)
{
    return a.scene == nullptr && b.scene == nullptr && a.texture.SameSource(b.texture) &&
           a.filtering == b.filtering && a.shader == b.shader && a.constants == b.constants &&
           a.clipped == b.clipped && (!a.clipped || a.clip == b.clip);
}

// The pixels a batch may cover: its vertices' extent, cut by its clip.
UiRect BatchBounds(const DrawList& list, const DrawBatch& batch)
{
    const DrawVertex* vertex = list.GetVertices().data() + batch.firstVertex;
    UiRect bounds{vertex->x, vertex->y, vertex->x, vertex->y};
    for (uint32_t v = 1; v < batch.vertexCount; ++v)
    {
        bounds.left = std::min(bounds.left, vertex[v].x);
        bounds.top = std::min(bounds.top, vertex[v].y);
        bounds.right = std::max(bounds.right, vertex[v].x);
        bounds.bottom = std::max(bounds.bottom, vertex[v].y);
    }
    if (batch.clipped)
    {
        bounds = bounds.Intersect(
            UiRect{static_cast<float>(batch.clip.left), static_cast<float>(batch.clip.top),
                   static_cast<float>(batch.clip.right), static_cast<float>(batch.clip.bottom)});
    }
    return bounds;
}
} // namespace

// One engine geometry that draws a batch; its arrays keep their capacity between frames (unused
// vertices and triangles are degenerate) so a steady interface allocates nothing per frame.
struct Renderer::Slot
{
    NiPointer<NiTriShape> shape;
    NiTriShapeData* data = nullptr;
    uint32_t vertexCapacity = 0;
    uint32_t triangleCapacity = 0;
    NiPointer<NiTexturingProperty> texturing;
    NiPointer<NiFloatsExtraData> custom;
    bool textured = false;
    NiMaterial* material = nullptr;
    bool materialSet = false;
};

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

void Renderer::Reset()
{
    m_materials.clear();
    m_canvasTextures.clear();
    for (auto& slot : m_slots)
    {
        slot->materialSet = false;
        slot->material = nullptr;
    }
}

Renderer::Slot& Renderer::SlotFor(size_t index, uint32_t vertices, uint32_t triangles)
{
    if (index >= m_slots.size())
        m_slots.resize(index + 1);
    std::unique_ptr<Slot>& slot = m_slots[index];
    // A slot much larger than what it draws now is made again at the smaller size.
    const bool fits = slot != nullptr && slot->vertexCapacity >= vertices &&
                      slot->triangleCapacity >= triangles && slot->vertexCapacity <= 4 * Capacity(vertices);
    if (fits)
        return *slot;

    auto made = std::make_unique<Slot>();
    made->vertexCapacity = Capacity(vertices);
    made->triangleCapacity = Capacity(triangles);
    const auto vertexCount = static_cast<uint16_t>(std::min<uint32_t>(made->vertexCapacity, 0xFFFF));
    const auto triangleCount = static_cast<uint16_t>(std::min<uint32_t>(made->triangleCapacity, 0xFFFF));
    made->vertexCapacity = vertexCount;
    made->triangleCapacity = triangleCount;
    auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * vertexCount));
    auto* colors = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * vertexCount));
    auto* uvs = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * vertexCount));
    auto* triangleList = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 3 * triangleCount));
    std::fill_n(positions, vertexCount, NiPoint3(0.0f, 0.0f, 0.0f));
    std::fill_n(colors, vertexCount, NiColorA(0.0f, 0.0f, 0.0f, 0.0f));
    std::fill_n(uvs, vertexCount, NiPoint2(0.0f, 0.0f));
    std::fill_n(triangleList, 3 * triangleCount, uint16_t{0});
    made->data =
        new NiTriShapeData(vertexCount, positions, nullptr, colors, uvs, 1, 0, triangleCount, triangleList);
    made->data->SetConsistency(NiGeometryData::VOLATILE);
    made->data->SetBound(NiBound(NiPoint3(0.0f, 0.0f, 0.0f), 1.0e7f));
    made->shape = new NiTriShape(made->data);

    auto* vertexColors = new NiVertexColorProperty;
    vertexColors->SetFlags(0x10); // colours as emitted light, unlit
    made->shape->AttachProperty(vertexColors);
    auto* alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    made->shape->AttachProperty(alpha);
    auto* depth = new NiZBufferProperty;
    depth->SetZBufferTest(false);
    depth->SetZBufferWrite(false);
    made->shape->AttachProperty(depth);
    auto* stencil = new NiStencilProperty;
    stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH); // mirrored quads face away
    made->shape->AttachProperty(stencil);

    made->texturing = new NiTexturingProperty;
    made->texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    made->texturing->SetBaseTexture(nullptr);
    made->texturing->SetBaseClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    const float none[3] = {0.0f, 0.0f, 0.0f};
    made->custom = new NiFloatsExtraData(3, none);
    made->shape->AddExtraData(kCustomShaderData, made->custom);
    made->shape->UpdatePropertiesDownward(nullptr);
    made->shape->Update(0.0f);
    slot = std::move(made);
    return *slot;
}

NiMaterial* Renderer::MaterialFor(const std::string& shaderName)
{
    const auto found = m_materials.find(shaderName);
    if (found != m_materials.end())
        return found->second;
    NiPointer<NiMaterial> material;
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    NiShader* shader = factory != nullptr ? factory->RetrieveShader(shaderName.c_str(), 0, false) : nullptr;
    if (shader != nullptr)
        material = NiSingleShaderMaterial::Create(shader, true);
    m_materials.emplace(shaderName, material);
    return material;
}

NiSourceTexture* Renderer::CanvasTextureFor(NiPixelData* pixels)
{
    if (pixels == nullptr)
        return nullptr;
    CanvasTexture& entry = m_canvasTextures[pixels];
    if (entry.texture == nullptr)
    {
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        entry.pixels = pixels;
        entry.texture = NiSourceTexture::Create(pixels, prefs);
        if (entry.texture != nullptr)
        {
            // The canvas keeps changing (glyphs are added): the texture follows its revisions.
            entry.texture->SetStatic(false);
            entry.texture->SetDestroyAppDataFlag(false);
        }
    }
    entry.lastFrame = m_frame;
    return entry.texture;
}

void Renderer::PruneCanvasTextures()
{
    for (auto it = m_canvasTextures.begin(); it != m_canvasTextures.end();)
    {
        if (m_frame - it->second.lastFrame > kCanvasTextureFrames)
            it = m_canvasTextures.erase(it);
        else
            ++it;
    }
}

void Renderer::SetPixelCamera(NiDX9Renderer& renderer) const
{
    // The device's pixel centres lie on integer coordinates: the frustum moves everything half a
    // pixel up and left, so that an image drawn at whole pixels shows each texel on one pixel
    // instead of blending every pixel from four texels (blurred, and a glyph's edge taken from
    // whatever lies next to it in its glyph page).
    const auto width = static_cast<float>(m_targetWidth);
    const auto height = static_cast<float>(m_targetHeight);
    renderer.SetCameraData(NiPoint3(0.0f, 0.0f, -1.0f), NiPoint3(0.0f, 0.0f, 1.0f),
                           NiPoint3(0.0f, -1.0f, 0.0f), NiPoint3(1.0f, 0.0f, 0.0f),
                           NiFrustum(0.5f, width + 0.5f, -0.5f, -height - 0.5f, 0.5f, 2.0f, true),
                           NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f));
}

bool Renderer::Render(NiDX9Renderer& renderer, const DrawList& list)
{
    m_lastDraws = 0;
    ++m_frame;
    NiRenderTargetGroup* target = renderer.GetCurrentRenderTargetGroup();
    if (target == nullptr || !renderer.CanSetCameraData())
        return false;
    m_targetWidth = target->GetWidth(0);
    m_targetHeight = target->GetHeight(0);
    if (m_targetWidth == 0 || m_targetHeight == 0)
        return false;

    NiPoint3 location;
    NiPoint3 direction;
    NiPoint3 up;
    NiPoint3 right;
    NiFrustum frustum;
    NiRect<float> viewport;
    renderer.GetCameraData(location, direction, up, right, frustum, viewport);
    SetPixelCamera(renderer);

    PlanGroups(list);
    const std::vector<struct DrawBatch>& batches = list.GetBatches();
    for (size_t g = 0; g < m_groups.size(); ++g)
    {
        const BatchGroup& group = m_groups[g];
        const struct DrawBatch& first = batches[group.firstBatch];
        if (first.scene != nullptr)
        {
            if (first.camera != nullptr)
                DrawScene(renderer, first);
            continue;
        }
        DrawGroup(renderer, list, group, SlotFor(g, group.vertexCount, group.indexCount / 3));
    }

    if (NiDX9RenderState* state = renderer.GetRenderState())
        state->SetRenderState(d3d::RS_SCISSORTESTENABLE, 0);
    renderer.SetCameraData(location, direction, up, right, frustum, viewport);
    PruneCanvasTextures();
    return true;
}

void Renderer::PlanGroups(const DrawList& list)
{
    const std::vector<struct DrawBatch>& batches = list.GetBatches();
    m_groups.clear();
    m_batchBounds.resize(batches.size());
    m_nextInGroup.assign(batches.size(), kNoBatch);
    // Groups before a scene take no batch after it.
    size_t open = 0;
    for (size_t i = 0; i < batches.size(); ++i)
    {
        const struct DrawBatch& batch = batches[i];
        if (batch.scene != nullptr)
        {
            BatchGroup scene;
            scene.firstBatch = scene.lastBatch = i;
            m_groups.push_back(scene);
            open = m_groups.size();
            continue;
        }
        if (batch.vertexCount == 0 || batch.indexCount < 3)
            continue;
        const UiRect bounds = BatchBounds(list, batch);
        m_batchBounds[i] = bounds;
        // The latest group of the same state that the batch can join without passing over a
        // batch that shares pixels with it.
        size_t joined = kNoBatch;
        const size_t stop =
            std::max(open, m_groups.size() > kGroupLookBack ? m_groups.size() - kGroupLookBack : 0);
        for (size_t g = m_groups.size(); g > stop; --g)
        {
            const BatchGroup& group = m_groups[g - 1];
            if (SameState(batches[group.firstBatch], batch) &&
                group.vertexCount + batch.vertexCount <= DrawList::kMaxBatchVertices)
            {
                joined = g - 1;
                break;
            }
            if (OverlapsGroup(group, bounds))
                break;
        }
        if (joined == kNoBatch)
        {
            BatchGroup fresh;
            fresh.firstBatch = fresh.lastBatch = i;
            fresh.vertexCount = batch.vertexCount;
            fresh.indexCount = batch.indexCount - batch.indexCount % 3;
            fresh.bounds = bounds;
            m_groups.push_back(fresh);
            continue;
        }
        BatchGroup& group = m_groups[joined];
        m_nextInGroup[group.lastBatch] = i;
        group.lastBatch = i;
        group.vertexCount += batch.vertexCount;
        group.indexCount += batch.indexCount - batch.indexCount % 3;
        group.bounds = Union(group.bounds, bounds);
    }
}

bool Renderer::OverlapsGroup(const BatchGroup& group, const UiRect& bounds) const
{
    if (!Overlap(group.bounds, bounds))
        return false;
    for (size_t i = group.firstBatch; i != kNoBatch; i = m_nextInGroup[i])
    {
        if (Overlap(m_batchBounds[i], bounds))
            return true;
    }
    return false;
}

void Renderer::DrawGroup(NiDX9Renderer& renderer, const DrawList& list, const BatchGroup& group, Slot& slot)
{
    // Geometry: the members one after another, each one's indices moved past those before it.
    const std::vector<DrawVertex>& vertices = list.GetVertices();
    const std::vector<uint16_t>& indices = list.GetIndices();
    const std::vector<struct DrawBatch>& batches = list.GetBatches();
    NiPoint3* positions = slot.data->GetVertices();
    NiColorA* colors = slot.data->GetColors();
    NiPoint2* uvs = slot.data->GetTextures();
    uint16_t* triangleList = slot.data->GetTriList();
    uint32_t vertexBase = 0;
    uint32_t indexBase = 0;
    for (size_t i = group.firstBatch; i != kNoBatch; i = m_nextInGroup[i])
    {
        const struct DrawBatch& member = batches[i];
        for (uint32_t v = 0; v < member.vertexCount; ++v)
        {
            const DrawVertex& vertex = vertices[member.firstVertex + v];
            positions[vertexBase + v] = NiPoint3(vertex.x, vertex.y, 0.0f);
            uvs[vertexBase + v] = NiPoint2(vertex.u, vertex.v);
            colors[vertexBase + v] = NiColorA(vertex.color.r, vertex.color.g, vertex.color.b, vertex.color.a);
        }
        const uint32_t used = member.indexCount - member.indexCount % 3;
        for (uint32_t k = 0; k < used; ++k)
            triangleList[indexBase + k] = static_cast<uint16_t>(vertexBase + indices[member.firstIndex + k]);
        vertexBase += member.vertexCount;
        indexBase += used;
    }
    std::fill(positions + vertexBase, positions + slot.vertexCapacity, NiPoint3(0.0f, 0.0f, 0.0f));
    std::fill(colors + vertexBase, colors + slot.vertexCapacity, NiColorA(0.0f, 0.0f, 0.0f, 0.0f));
    std::fill(triangleList + indexBase, triangleList + 3 * slot.triangleCapacity, uint16_t{0});
    slot.data->MarkAsChanged(NiGeometryData::DIRTY_MASK);

    const struct DrawBatch& batch = batches[group.firstBatch];
    // Texture and filtering.
    NiTexture* texture = batch.texture.texture;
    if (texture == nullptr && batch.texture.canvas != nullptr)
    {
        NiPixelDataPtr pixels = batch.texture.canvas->GetPixelData();
        texture = CanvasTextureFor(pixels);
    }
    const bool textured = texture != nullptr;
    if (textured)
    {
        slot.texturing->SetBaseTexture(texture);
        slot.texturing->GetBaseMap()->SetFilterMode(batch.filtering == TextureFiltering::kNearest
                                                        ? NiTexturingProperty::FILTER_NEAREST
                                                        : NiTexturingProperty::FILTER_BILERP);
    }
    if (textured != slot.textured)
    {
        if (textured)
            slot.shape->AttachProperty(slot.texturing);
        else
            slot.shape->DetachProperty(slot.texturing);
        slot.shape->UpdatePropertiesDownward(nullptr);
        slot.textured = textured;
    }

    // Shader: the named window shader when it can be made, else the interface's own; when neither
    // exists the renderer's default material draws.
    NiMaterial* material = nullptr;
    if (batch.shader != 0)
        material = MaterialFor(list.GetShaderName(batch.shader));
    if (material == nullptr)
        material = MaterialFor(kShaderName);
    if (!slot.materialSet || slot.material != material)
    {
        if (material != nullptr)
            slot.shape->ApplyAndSetActiveMaterial(material);
        else
            slot.shape->SetActiveMaterial(nullptr);
        slot.material = material;
        slot.materialSet = true;
    }
    for (uint32_t i = 0; i < 3; ++i)
        slot.custom->SetValue(i, batch.shader != 0 ? batch.constants[i] : 0.0f);

    if (!ApplyClip(renderer, batch))
        return;
    slot.shape->RenderImmediate(&renderer);
    ++m_lastDraws;
}

bool Renderer::ApplyClip(NiDX9Renderer& renderer, const struct DrawBatch& batch) const
{
    if (batch.clipped)
    {
        const auto width = static_cast<int32_t>(m_targetWidth);
        const auto height = static_cast<int32_t>(m_targetHeight);
        d3d::Rect rect{std::clamp(batch.clip.left, 0, width), std::clamp(batch.clip.top, 0, height),
                       std::clamp(batch.clip.right, 0, width), std::clamp(batch.clip.bottom, 0, height)};
        if (rect.right <= rect.left || rect.bottom <= rect.top)
            return false;
        if (d3d::Device* device = renderer.GetD3DDevice())
            device->SetScissorRect(rect);
    }
    if (NiDX9RenderState* state = renderer.GetRenderState())
        state->SetRenderState(d3d::RS_SCISSORTESTENABLE, batch.clipped ? 1u : 0u);
    return true;
}

void Renderer::DrawScene(NiDX9Renderer& renderer, const struct DrawBatch& batch)
{
    if (!ApplyClip(renderer, batch))
        return;
    // The viewport is the whole destination, so a clipped scene keeps its projection.
    const auto width = static_cast<float>(m_targetWidth);
    const auto height = static_cast<float>(m_targetHeight);
    const UiRect& dest = batch.sceneRect;
    const NiRect<float> port(dest.left / width, dest.right / width, 1.0f - dest.top / height,
                             1.0f - dest.bottom / height);
    // The depth beneath belongs to the world (or nothing): the scene starts on a clear one.
    UiRect cleared = dest;
    if (batch.clipped)
    {
        cleared = cleared.Intersect(
            UiRect{static_cast<float>(batch.clip.left), static_cast<float>(batch.clip.top),
                   static_cast<float>(batch.clip.right), static_cast<float>(batch.clip.bottom)});
    }
    const NiRect<float> clearPort(cleared.left / width, cleared.right / width, 1.0f - cleared.top / height,
                                  1.0f - cleared.bottom / height);
    renderer.ClearBuffer(&clearPort, NiRenderer::CLEAR_ZBUFFER);
    // After the clear, which spreads the device's viewport over the whole target.
    batch.camera->SetViewPort(port);
    renderer.SetCameraData(batch.camera);
    NiVisibleArray visible(kSceneVisibleSize, kSceneVisibleSize);
    NiCullingProcess culler(&visible);
    m_lastDraws += NiDrawScene(batch.camera, batch.scene, culler, &visible);
    SetPixelCamera(renderer);
}
} // namespace CorvUi
