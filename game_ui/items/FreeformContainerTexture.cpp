// The freeform container views: the registry, the scene and its camera, the item list, the
// redraws and the mouse.
#include "game_ui/items/FreeformContainerTexture.h"

#include "core/events/Event.h"
#include "files/gamedata/GameData.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/items/DragSlot.h"
#include "game_ui/items/DragSlotServices.h"
#include "render/terrain/QMCollisionNode.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/InterfaceServices.h"
#include "ui/core/Window.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentContainer.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace qm_items
{
namespace
{
constexpr float kFrustumPerWindowPixel = 0.032141134f;
constexpr float kMissingWindowWidth = 262.0f;
constexpr float kFrustumNear = 2.0f;
constexpr float kFrustumFar = 50.0f;
constexpr float kCameraAngle = 1.5707964f;
constexpr float kCameraDistance = -20.0f;
constexpr uint32_t kLegacyGumpA = 2330;
constexpr uint32_t kLegacyGumpB = 2350;
constexpr uint32_t kTakesInput = 0x20;
constexpr uint64_t kNoHover = ~0ull;
constexpr uint32_t kHoverTypeObject = 1;
constexpr float kFreeformInventoryScale = 1.2f;

// The registry keeps its order: the views are offered an event in container-id order.
std::map<uint64_t, std::unique_ptr<FreeformContainerTexture>>& FreeformViews()
{
    static std::map<uint64_t, std::unique_ptr<FreeformContainerTexture>> views;
    return views;
}

std::shared_ptr<QMObjectComponentContainer> FreeformContainerOf(const std::shared_ptr<IQMObject>& object)
{
    return object != nullptr ? std::dynamic_pointer_cast<QMObjectComponentContainer>(
                                   object->GetComponent(kComponentContainer))
                             : nullptr;
}

std::shared_ptr<IQMObjectGraphics> FreeformGraphicsOf(const IQMObject& object)
{
    return std::dynamic_pointer_cast<IQMObjectGraphics>(object.GetComponent(kComponentGraphics));
}

CorvUi::Window* FindFreeformWindow(const std::string& name)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    return ui != nullptr ? ui->FindWindow(name) : nullptr;
}

float FreeformUiScale()
{
    const CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    const float scale = ui != nullptr ? ui->GetUiScale() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

// The rotation with the rows given.
NiMatrix3 RowsToMatrix(const NiPoint3& row0, const NiPoint3& row1, const NiPoint3& row2)
{
    return NiMatrix3(NiPoint3(row0.x, row1.x, row2.x), NiPoint3(row0.y, row1.y, row2.y),
                     NiPoint3(row0.z, row1.z, row2.z));
}

using ViewHandler = bool (FreeformContainerTexture::*)(const CorvUi::Window&, float, float);

// The first view that handles the event over the window under the mouse.
bool OfferFreeformEvent(ViewHandler handler, float x, float y)
{
    if (!GetService<qm_interface::IInterfaceCursor>().HasMouseCursor())
        return false;
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    const CorvUi::Window* under = ui != nullptr ? ui->GetWindowUnderMouse() : nullptr;
    if (under == nullptr || under == ui->GetRootWindow() || !under->IsShowing())
        return false;
    for (auto& [id, view] : FreeformViews())
    {
        if (((*view).*handler)(*under, x, y))
            return true;
    }
    return false;
}
} // namespace

FreeformContainerTexture::FreeformContainerTexture(uint64_t containerId) : m_containerId(containerId)
{
    if (const auto container = FreeformContainerOf(FindWorldObject(containerId)))
    {
        m_gumpId = container->GetGumpId();
        if (const LegacyContainerRecord* row = FindLegacyContainerRecord(m_gumpId))
            m_layout = FreeformLayout{row->left, row->top, row->right, row->bottom};
    }
    ComputeDrawingEnabled();
    if (CorvUi::IUiEventBus* bus = GetService<qm_interface::IInterfaceApplication>().GetEventBus())
        m_subscribed = bus->AddHandler(this, kCharacterSettingsUpdated, this);
}

FreeformContainerTexture::~FreeformContainerTexture()
{
    for (auto& [id, entry] : m_items)
        ReleaseDisplayNode(entry.get());
    if (const auto container = FreeformContainerOf(FindWorldObject(m_containerId)))
    {
        for (const uint64_t itemId : container->GetContents())
        {
            if (const std::shared_ptr<IQMObject> item = FindWorldObject(itemId))
                RemoveItem(*item);
        }
    }
    m_items.clear();
    m_sceneRoot = nullptr;
    m_itemRoot = nullptr;
    if (m_subscribed)
    {
        if (CorvUi::IUiEventBus* bus = GetService<qm_interface::IInterfaceApplication>().GetEventBus())
            bus->RemoveHandler(kCharacterSettingsUpdated, this);
    }
    m_hovered.reset();
}

void FreeformContainerTexture::ReleaseDisplayNode(IFreeformViewEntry* entry)
{
    if (entry == nullptr || entry->displayNode == nullptr)
        return;
    if (m_sceneRoot != nullptr)
        m_sceneRoot->DetachChild(entry->displayNode);
    entry->displayNode->DecRefCount();
    entry->displayNode = nullptr;
}

void FreeformContainerTexture::ComputeDrawingEnabled()
{
    // Once on it stays on.
    if (m_drawingEnabled)
        return;
    m_drawingEnabled = GetService<IDragSlotShell>().LegacyContainers() || m_gumpId == kLegacyGumpA ||
                       m_gumpId == kLegacyGumpB;
}

void FreeformContainerTexture::HandleEvent(Event& event)
{
    OnEvent(event.GetId());
}

void FreeformContainerTexture::OnEvent(uint32_t eventId)
{
    if (eventId == kCharacterSettingsUpdated)
        ComputeDrawingEnabled();
}

bool FreeformContainerTexture::WindowExists() const
{
    return FindFreeformWindow(m_windowName) != nullptr;
}

void FreeformContainerTexture::Initialize()
{
    char name[256];
    std::snprintf(name, sizeof(name), "ContainerWindow_%uFreeformView", ObjectIdLow(m_containerId));
    m_windowName = name;

    const CorvUi::Window* window = FindFreeformWindow(m_windowName);
    const float width = window != nullptr ? window->GetWidth() : kMissingWindowWidth;
    const float g = width * kFrustumPerWindowPixel;
    NiCamera* camera = GetCamera();
    camera->SetViewFrustum(NiFrustum(-g, g, g, -g, kFrustumNear, kFrustumFar, true));
    camera->SetViewPort(NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f));
    const float a = -kCameraAngle;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const NiMatrix3 rotateZ =
        RowsToMatrix(NiPoint3(c, s, 0.0f), NiPoint3(-s, c, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f));
    const NiMatrix3 rotateX =
        RowsToMatrix(NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, c, s), NiPoint3(0.0f, -s, c));
    // The turn about x comes first: the camera then looks along +y at the items' plane, with
    // +z up and +x right, as the items' screen placement lays them out.
    camera->SetRotate(rotateZ * rotateX);
    camera->SetTranslate(NiPoint3(g, kCameraDistance, -g));
    camera->Update(0.0f);

    char textureName[256];
    std::snprintf(textureName, sizeof(textureName), "%s%u", "freeformcontainer_texture",
                  ObjectIdLow(m_containerId));
    CreateRenderTarget(textureName, kFreeformTextureSize, kFreeformTextureSize);

    m_sceneRoot = new NiNode();
    m_itemRoot = new NiNode();
    m_pick.SetPickRoot(m_itemRoot);
    m_pick.SetWantTexCoord(true);
    m_pick.SetFrontFacesOnly(false);
    UpdatePicture();
    m_dirty = true;
}

void FreeformContainerTexture::Refresh()
{
    RenderedTextureScene::Refresh();
    m_dirty = true;
}

void FreeformContainerTexture::Render()
{
    ++m_renderCount;
    RenderScene(m_sceneRoot);
}

void FreeformContainerTexture::UpdatePicture()
{
    if (!WindowExists())
        return;
    const auto container = FreeformContainerOf(FindWorldObject(m_containerId));
    if (container == nullptr)
        return;
    for (const uint64_t itemId : container->GetContents())
    {
        if (const std::shared_ptr<IQMObject> item = FindWorldObject(itemId))
            AddItem(*item);
    }
    m_dirty = true;
}

void FreeformContainerTexture::OnItemChanged(uint64_t itemId)
{
    if (!WindowExists())
        return;
    const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
    if (item == nullptr)
        return;
    if (item->GetContainerId() == m_containerId)
        AddItem(*item);
    else
        RemoveItem(*item);
}

void FreeformContainerTexture::AddItem(IQMObject& item)
{
    const std::shared_ptr<IQMObjectGraphics> graphics = FreeformGraphicsOf(item);
    if (graphics == nullptr || graphics->IsInFreeformView())
        return;
    ClampItemPosition(item);
    const NiPoint3 axis = GetCamera()->GetRotate().GetCol(0);
    graphics->AddToFreeformView(m_sceneRoot, m_itemRoot, m_items, axis);
    m_dirty = true;
}

void FreeformContainerTexture::RemoveItem(IQMObject& item)
{
    const std::shared_ptr<IQMObjectGraphics> graphics = FreeformGraphicsOf(item);
    if (graphics == nullptr || !graphics->IsInFreeformView())
        return;
    // The view's own reference on the picture goes before the entry does.
    if (const auto found = m_items.find(item.GetId()); found != m_items.end())
        ReleaseDisplayNode(found->second.get());
    graphics->RemoveFromFreeformView(m_sceneRoot, m_itemRoot, m_items);
    m_dirty = true;
}

void FreeformContainerTexture::ClampIntoLayout(int32_t& x, int32_t& y, int32_t width, int32_t height) const
{
    if (x + width > m_layout.right)
        x = m_layout.right - width;
    if (y + height > m_layout.bottom)
        y = m_layout.bottom - height;
    if (x < m_layout.left)
        x = m_layout.left;
    if (y < m_layout.top)
        y = m_layout.top;
}

void FreeformContainerTexture::ClampItemPosition(IQMObject& item)
{
    if (!WindowExists())
        return;
    const std::shared_ptr<IQMObjectGraphics> graphics = FreeformGraphicsOf(item);
    if (graphics == nullptr ||
        (graphics->GetKind() != kGraphicsSprite && graphics->GetKind() != kGraphicsFoliage))
        return;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    graphics->GetSpriteRect(left, top, right, bottom);
    QMCellPosition cell = item.GetPosition();
    ClampIntoLayout(cell.x, cell.y, right - left, bottom - top);
    if (!(cell == item.GetPosition()))
        item.SetPosition(cell);
}

std::shared_ptr<IFreeformViewEntry> FreeformContainerTexture::GetItemEntry(uint64_t itemId) const
{
    const auto found = m_items.find(itemId);
    return found != m_items.end() ? found->second : nullptr;
}

void FreeformContainerTexture::Update()
{
    if (!m_drawingEnabled || !WindowExists())
        return;
    for (auto& [id, entry] : m_items)
    {
        if (entry == nullptr || !entry->NeedsRebuild())
            continue;
        entry->ClearRebuild();
        NiAVObject* built = entry->BuildDisplayNode();
        if (entry->displayNode != nullptr)
        {
            ReleaseDisplayNode(entry.get());
            m_dirty = true;
        }
        if (built != nullptr)
        {
            if (m_sceneRoot != nullptr)
                m_sceneRoot->AttachChild(built);
            entry->displayNode = built;
            m_dirty = true;
        }
    }
    if (!m_dirty)
        return;
    if (m_sceneRoot != nullptr)
    {
        m_sceneRoot->Update(0.0f);
        m_sceneRoot->UpdateProperties();
        m_sceneRoot->UpdateEffects();
    }
    if (m_itemRoot != nullptr)
    {
        m_itemRoot->Update(0.0f);
        m_itemRoot->UpdateProperties();
        m_itemRoot->UpdateEffects();
    }
    Render();
    m_dirty = false;
}

void FreeformContainerTexture::ScreenToViewPixel(const CorvUi::Window& window, float uiScale, float screenX,
                                                 float screenY, int32_t& u, int32_t& v)
{
    u = static_cast<int32_t>((screenX - window.GetScreenX()) / uiScale / kFreeformPixelRatio);
    v = static_cast<int32_t>((screenY - window.GetScreenY()) / uiScale / kFreeformPixelRatio);
}

uint64_t FreeformContainerTexture::PickObject(const CorvUi::Window& window, float screenX, float screenY)
{
    int32_t u = 0;
    int32_t v = 0;
    ScreenToViewPixel(window, FreeformUiScale(), screenX, screenY, u, v);
    NiPoint3 origin;
    NiPoint3 direction;
    uint64_t result = 0;
    if (m_itemRoot != nullptr && GetCamera()->WindowPointToRay(u, v, origin, direction))
    {
        m_pick.SetPickRoot(m_itemRoot);
        if (m_pick.PickObjects(origin, direction))
        {
            NiPick::Results& hits = m_pick.GetHitArray();
            for (uint32_t i = 0; i < hits.GetUsed() && result == 0; ++i)
            {
                const NiPick::Hit* hit = hits.GetHit(i);
                auto* node = hit != nullptr ? NiDynamicCast(QMCollisionNode, hit->m_spHitObject) : nullptr;
                if (node == nullptr || node->GetKind() != QMCollisionNode::kKindObject)
                    continue;
                const std::shared_ptr<IQMObject> object =
                    static_cast<QMObjectCollisionNode*>(node)->GetObject();
                if (object == nullptr || object->GetId() == kNoHover)
                    continue;
                const std::shared_ptr<IQMObjectGraphics> graphics = FreeformGraphicsOf(*object);
                if (graphics != nullptr && graphics->HitTestFreeform(hit->m_kTexCoord.x, hit->m_kTexCoord.y))
                    result = object->GetId();
            }
        }
    }
    m_pick.GetHitArray().SetUsed(0);
    return result;
}

bool FreeformContainerTexture::Handles(const CorvUi::Window& window) const
{
    return window.GetName() == m_windowName && (window.GetInputFlags() & kTakesInput) != 0;
}

bool FreeformContainerTexture::OnMouseMove(const CorvUi::Window& window, float x, float y)
{
    if (!Handles(window))
        return false;
    const uint64_t id = PickObject(window, x, y);
    LuaScriptHost* host = GetScriptVarHost();
    SetLuaVariableUIntByName(host, "WindowData.ItemProperties.CurrentHover", ObjectIdLow(id));
    SetLuaVariableUIntByName(host, "WindowData.ItemProperties.CurrentType", kHoverTypeObject);
    GetService<IDragSlotItemProperties>().SetItemPropertiesHover(id);
    if (id != m_hoveredId)
    {
        m_hoveredId = id;
        m_hovered = id != 0 ? FindWorldObject(id) : nullptr;
    }
    return true;
}

bool FreeformContainerTexture::OnLButtonDown(const CorvUi::Window& window, float x, float y)
{
    if (!Handles(window))
        return false;
    const uint64_t id = PickObject(window, x, y);
    IDragSlotTargeting& targeting = GetService<IDragSlotTargeting>();
    if (targeting.IsCursorInTargetMode())
    {
        targeting.TargetObject(id);
        return true;
    }
    DragSlot* slot = GetDragSlot();
    if (id == 0 || slot == nullptr || slot->GetState() != kDragNone)
        return false;
    slot->SetObjectMouseClickData(static_cast<int32_t>(x), static_cast<int32_t>(y), id, kSourceContainer);
    return true;
}

bool FreeformContainerTexture::OnLButtonUp(const CorvUi::Window& window, float x, float y)
{
    DragSlot* slot = GetDragSlot();
    if (!Handles(window) || slot == nullptr || slot->GetState() != kDragItem)
        return false;
    const uint64_t id = PickObject(window, x, y);
    const float scale = FreeformUiScale();
    const float px = (x - window.GetScreenX()) / scale * (1.0f / kFreeformPixelRatio);
    const float py = (y - window.GetScreenY()) / scale * (1.0f / kFreeformPixelRatio);
    int32_t width = 0;
    int32_t height = 0;
    GetService<IDragSlotArt>().GetArtSize(slot->GetRecord().type, width, height);
    int32_t dropX = static_cast<int32_t>(px) - width / 2;
    int32_t dropY = static_cast<int32_t>(py) - height / 2;
    ClampIntoLayout(dropX, dropY, width, height);
    if (id != 0)
        return slot->DropObjectToObject(id, dropX, dropY, -1);
    return slot->DropObjectToContainer(m_containerId, dropX, dropY, -1);
}

bool FreeformContainerTexture::OnLButtonDblClk(const CorvUi::Window& window, float x, float y)
{
    if (!Handles(window))
        return false;
    const uint64_t id = PickObject(window, x, y);
    if (id == 0)
        return false;
    GetService<IDragSlotTargeting>().UseObject(id);
    return true;
}

bool FreeformContainerTexture::OnRButtonDown(const CorvUi::Window& window, float x, float y)
{
    return Handles(window) && PickObject(window, x, y) != 0;
}

bool FreeformContainerTexture::OnRButtonUp(const CorvUi::Window& window, float x, float y)
{
    if (!Handles(window))
        return false;
    const uint64_t id = PickObject(window, x, y);
    if (id == 0)
        return false;
    qm_interface::SendContextMenuRequest(id);
    return true;
}

// ---- The registry ------------------------------------------------------------------------------

void CreateFreeformContainerTexture(uint64_t containerId)
{
    char name[256];
    std::snprintf(name, sizeof(name), "ContainerWindow_%uFreeformView", ObjectIdLow(containerId));
    if (FindFreeformWindow(name) == nullptr || FreeformViews().count(containerId) != 0)
        return;
    auto view = std::make_unique<FreeformContainerTexture>(containerId);
    FreeformContainerTexture& made = *view;
    FreeformViews()[containerId] = std::move(view);
    made.Initialize();
}

void ReleaseFreeformContainerTexture(uint64_t containerId)
{
    const auto found = FreeformViews().find(containerId);
    if (found == FreeformViews().end())
        return;
    // Out of the registry first: the destruction may reach the registry again.
    std::unique_ptr<FreeformContainerTexture> view = std::move(found->second);
    FreeformViews().erase(found);
    view.reset();
}

FreeformContainerTexture* FindFreeformContainerTexture(uint64_t containerId)
{
    const auto found = FreeformViews().find(containerId);
    return found != FreeformViews().end() ? found->second.get() : nullptr;
}

void ReleaseAllFreeformContainerTextures()
{
    std::map<uint64_t, std::unique_ptr<FreeformContainerTexture>> views;
    views.swap(FreeformViews());
    views.clear();
}

void UpdateFreeformContainerTextures()
{
    for (auto& [id, view] : FreeformViews())
        view->Update();
}

void RegisterFreeformInventoryScale()
{
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    if (host != nullptr && host->MakeVariablePath(0, path, "SystemData.FreeformInventory.Scale"))
        ScriptVarSetFloat(path, kFreeformInventoryScale);
}

bool FreeformContainerOnMouseMove(float x, float y)
{
    return OfferFreeformEvent(&FreeformContainerTexture::OnMouseMove, x, y);
}

bool FreeformContainerOnLButtonDown(float x, float y)
{
    return OfferFreeformEvent(&FreeformContainerTexture::OnLButtonDown, x, y);
}

bool FreeformContainerOnLButtonUp(float x, float y)
{
    return OfferFreeformEvent(&FreeformContainerTexture::OnLButtonUp, x, y);
}

bool FreeformContainerOnLButtonDblClk(float x, float y)
{
    return OfferFreeformEvent(&FreeformContainerTexture::OnLButtonDblClk, x, y);
}

bool FreeformContainerOnRButtonDown(float x, float y)
{
    return OfferFreeformEvent(&FreeformContainerTexture::OnRButtonDown, x, y);
}

bool FreeformContainerOnRButtonUp(float x, float y)
{
    return OfferFreeformEvent(&FreeformContainerTexture::OnRButtonUp, x, y);
}
} // namespace qm_items
