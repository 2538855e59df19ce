// The base of the generic gump items: numbering, the item tree, window placement under the gump
// window, art held for the item's life, pages and the reply walk; with the group and
// checker-transparency items, which make no window of their own.
#include "game_ui/gumps/GGumpItem.h"

#include "game_ui/gumps/GenericGump.h"
#include "game_ui/scenes/UITextureRequests.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnchor.h"
#include "ui/core/WindowRegistry.h"
#include "ui/core/WindowTypes.h"

#include <charconv>
#include <iterator>
#include <string>
#include <string_view>

namespace qm_gumps
{
namespace
{
int32_t g_nextItemNumber = 0;

bool InsideRect(const GGumpItem& item, const CorvUi::Window& window, int32_t x, int32_t y, int32_t width,
                int32_t height)
{
    const float left = static_cast<float>(item.GetX());
    const float top = static_cast<float>(item.GetY());
    return left >= static_cast<float>(x) && top >= static_cast<float>(y) &&
           left + window.GetWidth() <= static_cast<float>(x + width) &&
           top + window.GetHeight() <= static_cast<float>(y + height);
}

void DimInside(const std::vector<std::unique_ptr<GGumpItem>>& items, const GGumpItemCheckerTrans& checker)
{
    for (const std::unique_ptr<GGumpItem>& item : items)
    {
        if (item.get() == &checker || item->GetPage() != checker.GetPage() ||
            item->GetGroup() != checker.GetGroup())
        {
            continue;
        }
        if (CorvUi::Window* window = item->GetWindow())
        {
            if (InsideRect(*item, *window, checker.GetX(), checker.GetY(), checker.GetWidth(),
                           checker.GetHeight()))
            {
                window->SetAlpha(GGumpItemCheckerTrans::kAlpha);
            }
        }
        DimInside(item->GetChildren(), checker);
    }
}
} // namespace

int32_t PeekNextGumpItemNumber()
{
    return g_nextItemNumber;
}

GGumpItem::GGumpItem(GenericGump& gump, int32_t x, int32_t y)
    : m_gump(gump), m_page(gump.GetParseState().page), m_group(gump.GetParseState().group), m_x(x), m_y(y),
      m_number(g_nextItemNumber++)
{
    // One allocation: every gump item makes its name.
    constexpr std::string_view kPrefix = "GenericGumpItem";
    char digits[12];
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), m_number).ptr;
    m_windowName.reserve(kPrefix.size() + static_cast<size_t>(end - digits));
    m_windowName.append(kPrefix).append(digits, static_cast<size_t>(end - digits));
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
    {
        CorvUi::Window* old = ui->FindWindow(m_windowName);
        m_nameWasFree = old == nullptr;
        if (old != nullptr)
            ui->DestroyWindow(old, false);
    }
}

GGumpItem::~GGumpItem()
{
    for (const uint32_t id : m_gumpArtIds)
    {
        qm_scenes::ReleaseGumpArtTexture(id);
    }
    for (const uint32_t id : m_tileArtIds)
    {
        qm_scenes::ReleaseTileArtTexture(id);
    }
}

CorvUi::Window* GGumpItem::GetWindow() const
{
    if (m_madeWindow != nullptr && m_madeAtRemovals == CorvUi::WindowRegistry::GetRemovalCount())
    {
        return m_madeWindow;
    }
    const CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    return ui != nullptr ? ui->FindWindow(m_windowName) : nullptr;
}

void GGumpItem::ShowWindowForPage(const std::string& name, int32_t page) const
{
    const CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    if (CorvUi::Window* window = ui != nullptr ? ui->FindWindow(name) : nullptr)
    {
        window->SetShowingState(page == m_page || m_page == 0);
    }
}

void GGumpItem::ShowForPage(int32_t page)
{
    if (CorvUi::Window* window = GetWindow())
    {
        window->SetShowingState(page == m_page || m_page == 0);
    }
    for (const std::unique_ptr<GGumpItem>& child : m_children)
    {
        child->ShowForPage(page);
    }
}

void GGumpItem::GatherReply(GumpReply& reply) const
{
    for (const std::unique_ptr<GGumpItem>& child : m_children)
    {
        child->GatherReply(reply);
    }
}

void GGumpItem::AddToolTip(const std::u16string& text)
{
    if (m_toolTip.empty())
    {
        m_toolTip = text;
    }
    else
    {
        m_toolTip += u"\n" + text;
    }
}

GGumpItem* GGumpItem::FindByWindowName(std::string_view name)
{
    if (m_windowName == name)
    {
        return this;
    }
    for (const std::unique_ptr<GGumpItem>& child : m_children)
    {
        if (GGumpItem* found = child->FindByWindowName(name))
        {
            return found;
        }
    }
    return nullptr;
}

GGumpItem* GGumpItem::FindGroup(int32_t group)
{
    if (m_group == group)
    {
        return this;
    }
    for (const std::unique_ptr<GGumpItem>& child : m_children)
    {
        if (GGumpItem* found = child->FindGroup(group))
        {
            return found;
        }
    }
    return nullptr;
}

void GGumpItem::AddChild(std::unique_ptr<GGumpItem> child)
{
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

CorvUi::Window* GGumpItem::CreateItemWindow(const std::string& name, const char* templateName,
                                            CorvUi::WindowType expected, float x, float y, bool setId,
                                            const std::string& parentName)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    if (ui == nullptr)
    {
        return nullptr;
    }
    CorvUi::Window* gumpWindow = parentName.empty() ? m_gump.GetParseWindow() : nullptr;
    CorvUi::Window* window =
        gumpWindow != nullptr
            ? ui->CreateWindowFromTemplate(name, templateName, *gumpWindow, true)
            : ui->CreateWindowFromTemplate(name, templateName,
                                           parentName.empty() ? m_gump.GetWindowName() : parentName, true);
    if (window == nullptr)
    {
        return nullptr;
    }
    const CorvUi::WindowType type = window->GetTypeId();
    const bool labelAsked = expected == CorvUi::WindowType::kLabel;
    if (type != expected && !(labelAsked && type == CorvUi::WindowType::kFixedFontLabel))
    {
        ui->DestroyWindow(window, false);
        return nullptr;
    }
    window->ProcessAnchors();
    window->AddAnchor(CorvUi::WindowAnchor("topleft", "", "topleft", x, y));
    window->ProcessAnchors();
    if (setId)
    {
        window->SetId(m_gump.GetInstance());
    }
    if (m_nameWasFree && m_madeWindow == nullptr && name == m_windowName)
    {
        m_madeWindow = window;
        m_madeAtRemovals = CorvUi::WindowRegistry::GetRemovalCount();
    }
    return window;
}

void GGumpItem::GrowGumpToWindow(const CorvUi::Window& window, float x, float y)
{
    m_gump.GrowExtent(x + window.GetWidth(), y + window.GetHeight());
}

bool GGumpItem::LoadGumpArt(uint32_t gumpId, std::string& texture, int32_t& width, int32_t& height,
                            float& scale)
{
    width = 0;
    height = 0;
    scale = 1.0f;
    if (!qm_scenes::LoadGumpArtTexture(gumpId, texture, width, height, scale))
    {
        return false;
    }
    m_gumpArtIds.push_back(gumpId);
    return true;
}

bool GGumpItem::LoadTileArt(uint32_t tileId, bool legacy, std::string& texture, int32_t& width,
                            int32_t& height, float& scale, int32_t& artX, int32_t& artY)
{
    qm_scenes::UITextureArt art;
    const bool loaded = legacy ? qm_scenes::LoadLegacyTileArtTexture(tileId, 0, 0, art)
                               : qm_scenes::LoadTileArtTexture(tileId, 0, 0, art);
    if (!loaded)
    {
        return false;
    }
    m_tileArtIds.push_back(tileId);
    texture = art.name;
    width = art.width;
    height = art.height;
    scale = art.scale;
    artX = art.x;
    artY = art.y;
    return true;
}

GGumpItemNoDraw::GGumpItemNoDraw(GenericGump& gump, int32_t groupNumber) : GGumpItem(gump, 0, 0)
{
    SetGroup(groupNumber);
}

GGumpItemCheckerTrans::GGumpItemCheckerTrans(GenericGump& gump, int32_t x, int32_t y, int32_t width,
                                             int32_t height)
    : GGumpItem(gump, x, y)
{
    SetSize(width, height);
    DimInside(gump.GetItems(), *this);
    gump.GrowExtent(static_cast<float>(x + width), static_cast<float>(y + height));
}
} // namespace qm_gumps
