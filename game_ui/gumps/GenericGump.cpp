// The open generic gumps: making, updating, closing and rebuilding them, their saved places, the
// reply they send and the GumpData table they leave to the scripts.
#include "game_ui/gumps/GenericGump.h"

#include "core/static/ServiceSlot.h"
#include "game/handlers/GumpReplies.h"
#include "game_ui/gumps/GGumpItem.h"
#include "game_ui/gumps/GenericGumpLayout.h"
#include "game_ui/gumps/GenericGumpReply.h"
#include "game_ui/gumps/GenericGumpScript.h"
#include "game_ui/interface/InterfaceShell.h"
#include "script/LuaScriptEvent.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRegistry.h"
#include "ui/definitions/UiLogSink.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace qm_gumps
{
namespace
{
struct GenericGumpRegistry
{
    std::vector<std::unique_ptr<GenericGump>> open;
    std::map<uint32_t, uint32_t> masters;
    std::map<uint32_t, std::pair<float, float>> positions;
    int32_t nextInstance = 0;
};

GenericGumpRegistry& Registry()
{
    static GenericGumpRegistry registry;
    return registry;
}

float UiScale()
{
    const CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    return ui != nullptr && ui->GetUiScale() != 0.0f ? ui->GetUiScale() : 1.0f;
}

// The gump object leaves the list (and is freed) last, so that whoever called in can still
// return through it.
std::unique_ptr<GenericGump> TakeFromOpenList(const GenericGump* gump)
{
    auto& open = Registry().open;
    const auto found =
        std::find_if(open.begin(), open.end(),
                     [gump](const std::unique_ptr<GenericGump>& entry) { return entry.get() == gump; });
    if (found == open.end())
    {
        return nullptr;
    }
    std::unique_ptr<GenericGump> taken = std::move(*found);
    open.erase(found);
    return taken;
}

template <typename Match> GenericGump* FindOpen(Match&& match)
{
    for (const std::unique_ptr<GenericGump>& gump : Registry().open)
    {
        if (match(*gump))
        {
            return gump.get();
        }
    }
    return nullptr;
}
} // namespace

GenericGump::GenericGump(uint32_t x, uint32_t y, std::vector<uint8_t> layout,
                         std::vector<std::u16string> lines, uint32_t lineCount, uint32_t serial,
                         uint32_t gumpId)
    : m_x(static_cast<float>(x)), m_y(static_cast<float>(y)), m_layout(std::move(layout)),
      m_lines(std::move(lines)), m_lineCount(lineCount), m_serial(serial), m_gumpId(gumpId),
      m_instance(Registry().nextInstance++)
{
    char name[32];
    std::snprintf(name, sizeof(name), "GenericGump%d", m_instance);
    m_windowName = name;
}

GenericGump::~GenericGump()
{
    DeleteItems();
}

GenericGump* GenericGump::Open(uint32_t x, uint32_t y, std::vector<uint8_t> layout,
                               std::vector<std::u16string> lines, uint32_t lineCount, uint32_t serial,
                               uint32_t gumpId)
{
    // A server that opens gumps and never closes them must not pile up windows without end.
    while (Registry().open.size() >= kMaxOpenGumps)
    {
        GenericGump& oldest = *Registry().open.front();
        if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
        {
            ui->LogF(CorvUi::kUiLogFilterError, "Generic gump %u closed: %zu gumps are open",
                     oldest.GetGumpId(), Registry().open.size());
        }
        oldest.SendReply(0);
        oldest.Close();
    }
    auto gump =
        std::make_unique<GenericGump>(x, y, std::move(layout), std::move(lines), lineCount, serial, gumpId);
    GenericGump* made = gump.get();
    Registry().open.push_back(std::move(gump));
    made->ParseLayout();
    RaiseGenericGumpDataReady();
    return made;
}

void GenericGump::ParseLayout()
{
    ParseGenericGumpLayout(*this);
}

void GenericGump::Rebuild()
{
    DeleteItems();
    RemoveScriptTable();
    ParseLayout();
}

void GenericGump::Update(const std::vector<uint8_t>& layout, const std::vector<std::u16string>& lines,
                         uint32_t lineCount)
{
    CorvUi::Window* window = GetWindow();
    if (window == nullptr || window->IsMoving())
    {
        return;
    }
    DeleteItems();
    RemoveScriptTable();
    m_lineCount = lineCount;
    m_lines = lines;
    m_layout = layout;
    const float scale = UiScale();
    SaveGumpPosition(m_gumpId, window->GetScreenX() / scale, window->GetScreenY() / scale);
    ParseLayout();
    RaiseGenericGumpDataReady();
}

CorvUi::Window* GenericGump::GetWindow() const
{
    const CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    if (ui == nullptr)
    {
        return nullptr;
    }
    CorvUi::Window* window = ui->FindWindow(m_windowName);
    return window != nullptr && !ui->IsDestroyPending(*window) ? window : nullptr;
}

CorvUi::Window* GenericGump::GetParseWindow() const
{
    return m_parse.window != nullptr && m_parse.windowAtRemovals == CorvUi::WindowRegistry::GetRemovalCount()
               ? m_parse.window
               : nullptr;
}

void GenericGump::DeleteItems()
{
    // Items may look at the gump while they go; the list is emptied first.
    std::vector<std::unique_ptr<GGumpItem>> items = std::move(m_items);
    m_items.clear();
    items.clear();
    m_parse.lastItem = nullptr;
}

void GenericGump::SavePosition() const
{
    if (CorvUi::Window* window = GetWindow())
    {
        const float scale = UiScale();
        SaveGumpPosition(m_gumpId, window->GetScreenX() / scale, window->GetScreenY() / scale);
    }
}

void GenericGump::RemoveScriptTable() const
{
    RemoveGumpScriptTable(m_gumpId);
}

void GenericGump::Close()
{
    if (CorvUi::Window* window = GetWindow())
    {
        SavePosition();
        CorvUi::CorvelInterface::Get()->DestroyWindow(window, true);
    }
    DeleteItems();
    std::unique_ptr<GenericGump> self = TakeFromOpenList(this);
    RemoveScriptTable();
    // self goes here, freeing the gump.
}

void GenericGump::CloseWithReply()
{
    if (!m_closable)
    {
        return;
    }
    SendReply(0);
    Close();
}

void GenericGump::SendReply(uint32_t buttonId)
{
    if (m_serial == 0)
    {
        return;
    }
    GumpReply reply;
    InitGumpReply(reply, m_serial, m_gumpId, buttonId);
    for (const std::unique_ptr<GGumpItem>& item : m_items)
    {
        item->GatherReply(reply);
    }
    SendGumpReply(reply);
}

void GenericGump::SetPage(int32_t page)
{
    m_currentPage = page;
    for (const std::unique_ptr<GGumpItem>& item : m_items)
    {
        item->ShowForPage(page);
    }
}

GGumpItem* GenericGump::FindItemByWindowName(std::string_view name) const
{
    for (const std::unique_ptr<GGumpItem>& item : m_items)
    {
        if (GGumpItem* found = item->FindByWindowName(name))
        {
            return found;
        }
    }
    return nullptr;
}

GGumpItem* GenericGump::FindGroupItem(int32_t group) const
{
    for (const std::unique_ptr<GGumpItem>& item : m_items)
    {
        if (GGumpItem* found = item->FindGroup(group))
        {
            return found;
        }
    }
    return nullptr;
}

bool GenericGump::CanAddItem() const
{
    return !IsItemLimitReached() && (m_parse.group == 0 || FindGroupItem(m_parse.group) != nullptr);
}

bool GenericGump::AddItem(std::unique_ptr<GGumpItem> item)
{
    GGumpItem* made = item.get();
    if (m_parse.group != 0)
    {
        GGumpItem* group = FindGroupItem(m_parse.group);
        if (group == nullptr)
        {
            return false;
        }
        group->AddChild(std::move(item));
    }
    else
    {
        m_items.push_back(std::move(item));
    }
    m_parse.lastItem = made;
    ++m_parse.items;
    return true;
}

void GenericGump::ReserveItems(size_t count)
{
    m_items.reserve(count);
}

void GenericGump::GrowExtent(float right, float bottom)
{
    m_width = std::max(m_width, right);
    m_height = std::max(m_height, bottom);
}

const std::u16string& GenericGump::GetTextLine(int32_t index) const
{
    static const std::u16string kNoLine;
    if (index < 0 || static_cast<uint32_t>(index) >= m_lineCount ||
        static_cast<size_t>(index) >= m_lines.size())
    {
        return kNoLine;
    }
    return m_lines[static_cast<size_t>(index)];
}

const std::vector<std::unique_ptr<GenericGump>>& GetOpenGenericGumps()
{
    return Registry().open;
}

GenericGump* FindGenericGumpByGumpId(uint32_t gumpId)
{
    return FindOpen([gumpId](const GenericGump& gump) { return gump.GetGumpId() == gumpId; });
}

GenericGump* FindGenericGumpByInstance(int32_t instance)
{
    return FindOpen([instance](const GenericGump& gump) { return gump.GetInstance() == instance; });
}

void CloseGenericGumpsByGumpId(uint32_t gumpId)
{
    while (GenericGump* gump = FindGenericGumpByGumpId(gumpId))
    {
        gump->Close();
    }
}

void CloseDisposableGumps()
{
    while (GenericGump* gump = FindOpen([](const GenericGump& open) { return open.IsDisposable(); }))
    {
        gump->SendReply(0);
        gump->Close();
    }
}

void RebuildAllGenericGumps()
{
    CloseDisposableGumps();
    // A gump closed by a script while another one is parsed leaves the list: walk a snapshot
    // and skip what is gone.
    std::vector<GenericGump*> gumps;
    for (const std::unique_ptr<GenericGump>& gump : Registry().open)
    {
        gumps.push_back(gump.get());
    }
    for (GenericGump* gump : gumps)
    {
        if (FindOpen([gump](const GenericGump& open) { return &open == gump; }) == nullptr)
        {
            continue;
        }
        gump->Rebuild();
    }
    RaiseGenericGumpDataReady();
}

void CloseAllGenericGumps()
{
    while (!Registry().open.empty())
    {
        Registry().open.front()->Close();
    }
}

void RaiseGenericGumpDataReady()
{
    LuaScriptEvent ready(GenericGump::kEventDataReady);
    if (CorvUi::IUiEventBus* bus = GetService<qm_interface::IInterfaceApplication>().GetEventBus())
    {
        bus->Dispatch(static_cast<Event&>(ready));
    }
}

void SetMasterGump(uint32_t gumpId, uint32_t masterId)
{
    Registry().masters[gumpId] = masterId;
}

uint32_t GetMasterGump(uint32_t gumpId)
{
    const auto found = Registry().masters.find(gumpId);
    return found != Registry().masters.end() ? found->second : gumpId;
}

void SaveGumpPosition(uint32_t gumpId, float x, float y)
{
    Registry().positions[GetMasterGump(gumpId)] = {x, y};
}

std::pair<float, float> LoadGumpPosition(uint32_t gumpId)
{
    const auto found = Registry().positions.find(GetMasterGump(gumpId));
    return found != Registry().positions.end() ? found->second : std::make_pair(-1.0f, -1.0f);
}

void ClearGumpPositions()
{
    Registry().positions.clear();
}
} // namespace qm_gumps
