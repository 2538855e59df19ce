// The item-properties cache, its requests and the hover.
#include "game_ui/items/QMItemPropertiesManager.h"

#include "core/text/StringEdit.h"
#include "core/text/TextConvert.h"
#include "core/threads/Timer.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/minimodels/CMiniModelType.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"
#include "net/core/QMNetMessage.h"
#include "render/world/QMTarget.h"
#include "render/world/QMWorldViewer.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/StatusAccessors.h"

#include <cmath>
#include <utility>

namespace qm_items
{
namespace
{
constexpr uint8_t kPropertyListMessage = 0xD6;
constexpr int32_t kPropertyRevisionMessage = 0xDC;
constexpr uint32_t kNameCopyId = 1042971;
constexpr uint32_t kIndirectNameId = 1076226;
constexpr size_t kNameCopyLimit = 256;
constexpr uint64_t kContainerFlag = 0x200000;
constexpr uint64_t kHighWord = 0xFFFFFFFF00000000ull;

const float kNotorietyHighlightColors[8][4] = {
    {1.0f, 1.0f, 1.0f, 1.0f}, {0.3f, 0.65f, 1.0f, 1.0f}, {0.3f, 1.0f, 0.3f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f},
    {0.5f, 0.5f, 0.5f, 1.0f}, {1.0f, 0.65f, 0.3f, 1.0f}, {1.0f, 0.3f, 0.5f, 1.0f}, {0.65f, 1.0f, 0.3f, 1.0f},
};
const float kHighlightOff[4] = {1.0f, 1.0f, 1.0f, 1.0f};

const char* const kCurrentTypeName = "WindowData.ItemProperties.CurrentType";
const char* const kCurrentHoverName = "WindowData.ItemProperties.CurrentHover";
const char* const kWorldObjectName = "WindowData.ItemProperties.WorldObject";
constexpr const char* kTooltipWindow = "ItemProperties";

std::unique_ptr<QMItemPropertiesManager> g_manager;

bool MakeHoverPath(const char* name, LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, name);
}

void SetHoverUInt(const char* name, uint32_t value)
{
    LuaVariablePath path;
    if (MakeHoverPath(name, path))
        ScriptVarSetUInt(path, value);
}

void SetHoverInt(const char* name, int32_t value)
{
    LuaVariablePath path;
    if (MakeHoverPath(name, path))
        ScriptVarSetInt(path, value);
}

// A bound number as an integer (its low 32 bits); 0 when it is not a bound number.
int64_t ReadHoverNumber(const char* name)
{
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    double value = 0.0;
    if (host == nullptr || !host->MakeVariablePath(0, path, name) || !host->ReadNumber(path, value))
        return 0;
    return ScriptNumberTo<int64_t>(value).value_or(0);
}

void HideTooltip()
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    if (CorvUi::Window* window = ui != nullptr ? ui->FindWindow(kTooltipWindow) : nullptr)
        window->SetShowing(false);
}

void QueueModel(uint32_t type, uint32_t id)
{
    qm_minimodels::QueueMiniModelUpdate(qm_minimodels::FindMiniModelTable(), type, id);
}

char16_t FoldCase(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c;
}

bool ContainsIgnoringCase(std::u16string_view text, std::u16string_view part)
{
    if (part.empty())
        return true;
    if (part.size() > text.size())
        return false;
    for (size_t start = 0; start + part.size() <= text.size(); ++start)
    {
        size_t i = 0;
        while (i < part.size() && FoldCase(text[start + i]) == FoldCase(part[i]))
            ++i;
        if (i == part.size())
            return true;
    }
    return false;
}

// The mobile's name buffer takes the list's name unless it already shows it.
bool AdoptMobileName(QMMobileStatusBlock& status, const std::u16string& name)
{
    std::u16string_view current(status.MobName);
    const size_t end = current.find(u'\0');
    if (end != std::u16string_view::npos)
        current = current.substr(0, end);
    if (!current.empty() && ContainsIgnoringCase(current, name))
        return false;
    const size_t count = std::min(name.size(), QMMobileStatusBlock::kNameLength - 1);
    std::fill(std::begin(status.MobName), std::end(status.MobName), u'\0');
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(count), status.MobName);
    return true;
}

// The decimal number at the start of the text (its units in network order), up to the first
// blank; 0 without digits.
uint32_t ReadLeadingNumber(const std::u16string& args)
{
    std::u16string text = args;
    SwapWideStringBytes(text);
    uint64_t value = 0;
    for (const char16_t c : text)
    {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - u'0');
        if (value > 0xFFFFFFFFu)
            return 0;
    }
    return static_cast<uint32_t>(value);
}

// The connection outlives the manager: its bindings reach whichever manager exists.
class PropertyMessageForwarder
{
public:
    void OnRevision(QMNetMessageReceivePtr message)
    {
        if (g_manager)
            g_manager->OnPropertyRevision(std::move(message));
    }
    void OnList(QMNetMessageReceivePtr message)
    {
        if (g_manager)
            g_manager->OnPropertyList(std::move(message));
    }
};

PropertyMessageForwarder g_forwarder;

std::shared_ptr<IQMObject> PickFromWorldViewer()
{
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    if (viewer == nullptr || viewer->GetTarget() == nullptr)
        return nullptr;
    return viewer->GetTarget()->GetObject(0);
}
} // namespace

// ---- 0xD6 --------------------------------------------------------------------------------------

PropertyListRecord ParsePropertyList(QMNetMessageReceive& message)
{
    PropertyListRecord result;
    uint16_t headerWord = 0;
    uint8_t unused = 0;
    message.ReadUInt16(headerWord);
    message.ReadUInt32(result.serial);
    message.ReadUInt8(unused);
    message.ReadUInt8(unused);
    message.ReadUInt32(result.revision);
    // A record id needs four bytes; stray bytes at the end are no record.
    while (message.GetRemaining() >= 4)
    {
        PropertyRecord record;
        if (!message.ReadUInt32(record.id))
            break;
        if (record.id != 0)
        {
            uint16_t length = 0;
            if (!message.ReadUInt16(length))
            {
                result.records.push_back(std::move(record));
                break;
            }
            for (uint32_t i = 0; i < length / 2u; ++i)
            {
                uint8_t bytes[2];
                if (!message.ReadBytes(2, bytes))
                    break;
                // The unit keeps the message's byte order: its first byte is the low one.
                const auto unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
                if (unit == 0)
                    break;
                record.args.push_back(unit);
            }
        }
        result.records.push_back(std::move(record));
    }
    if (!result.records.empty() && result.records.back().id == 0)
        result.records.pop_back();
    return result;
}

const float (&GetNotorietyHighlightColor(int32_t notoriety))[4]
{
    if (notoriety < 0 || notoriety > 7)
        return kNotorietyHighlightColors[0];
    return kNotorietyHighlightColors[notoriety];
}

// ---- The manager -------------------------------------------------------------------------------

QMItemPropertiesManager::QMItemPropertiesManager()
{
    m_recent.previous = &m_recent;
    m_recent.next = &m_recent;
}

QMItemPropertiesManager::~QMItemPropertiesManager() = default;

void QMItemPropertiesManager::SetClock(Clock clock)
{
    m_clock = std::move(clock);
}

void QMItemPropertiesManager::SetPickSource(PickSource pick)
{
    m_pick = std::move(pick);
}

uint32_t QMItemPropertiesManager::Now() const
{
    return m_clock ? m_clock() : static_cast<uint32_t>(GetTimeMs());
}

void QMItemPropertiesManager::RegisterHandlers()
{
    m_itemHighlightColor[0] = 1.0f;
    m_itemHighlightColor[1] = 1.0f;
    m_itemHighlightColor[2] = 0.0f;
    m_itemHighlightColor[3] = 1.0f;
    m_hoverId = 0;
    m_hoverStart = 0;
    SetHoverUInt(kCurrentTypeName, 0);
    SetHoverUInt(kCurrentHoverName, 0);
    SetHoverInt("WindowData.ItemProperties.TYPE_NONE", kHoverNone);
    SetHoverInt("WindowData.ItemProperties.TYPE_ITEM", kHoverItem);
    SetHoverInt("WindowData.ItemProperties.TYPE_ACTION", kHoverAction);
    SetHoverInt("WindowData.ItemProperties.TYPE_WSTRINGDATA", kHoverWStringData);
    RegisterMessageHandler(kPropertyRevisionMessage,
                           MakeClassCallback(&g_forwarder, &PropertyMessageForwarder::OnRevision));
    RegisterMessageHandler(kPropertyListMessage,
                           MakeClassCallback(&g_forwarder, &PropertyMessageForwarder::OnList));
}

void QMItemPropertiesManager::OnPropertyRevision(std::shared_ptr<QMNetMessageReceive> message)
{
    if (message == nullptr)
        return;
    uint32_t serial = 0;
    uint32_t revision = 0;
    message->ReadUInt32(serial);
    message->ReadUInt32(revision);
    const auto found = m_cache.find(serial);
    const uint32_t stored = found != m_cache.end() ? found->second.revision : 0;
    if (revision > stored)
        m_pending.insert(serial);
}

void QMItemPropertiesManager::OnPropertyList(std::shared_ptr<QMNetMessageReceive> message)
{
    if (message == nullptr)
        return;
    const PropertyListRecord record = ParsePropertyList(*message);
    StoreProperties(record.serial, record.revision, record.records);
}

void QMItemPropertiesManager::Unlink(ItemPropertyEntry& entry)
{
    entry.previous->next = entry.next;
    entry.next->previous = entry.previous;
    entry.previous = nullptr;
    entry.next = nullptr;
}

void QMItemPropertiesManager::LinkAtBack(ItemPropertyEntry& entry)
{
    entry.previous = m_recent.previous;
    entry.next = &m_recent;
    m_recent.previous->next = &entry;
    m_recent.previous = &entry;
}

void QMItemPropertiesManager::Erase(ItemPropertyEntry& entry)
{
    Unlink(entry);
    m_cache.erase(entry.serial);
}

void QMItemPropertiesManager::EvictEntries()
{
    size_t removed = 0;
    for (ItemPropertyEntry* entry = m_recent.next; entry != &m_recent && removed < kEvictCount;)
    {
        ItemPropertyEntry* const next = entry->next;
        if (FindWorldObject(entry->serial) == nullptr)
        {
            Erase(*entry);
            ++removed;
        }
        entry = next;
    }
    while (removed < kEvictCount && m_recent.next != &m_recent)
    {
        Erase(*m_recent.next);
        ++removed;
    }
}

void QMItemPropertiesManager::StoreProperties(uint32_t serial, uint32_t revision,
                                              const std::vector<PropertyRecord>& records)
{
    auto found = m_cache.find(serial);
    if (found != m_cache.end())
    {
        Unlink(found->second);
    }
    else
    {
        if (m_cache.size() >= kMaxEntries)
            EvictEntries();
        found = m_cache.emplace(serial, ItemPropertyEntry{}).first;
    }
    ItemPropertyEntry& entry = found->second;
    entry.lines.clear();
    for (const PropertyRecord& record : records)
        AddLine(entry, record);
    entry.revision = revision;
    entry.serial = serial;
    LinkAtBack(entry);

    QueueModel(qm_minimodels::kModelItemProperties, serial);
    QueueModel(qm_minimodels::kModelObjectInfo, serial);
    if (const std::shared_ptr<IQMObject> object = FindWorldObject(serial))
    {
        if ((object->GetFlags() & kContainerFlag) != 0)
            QueueModel(qm_minimodels::kModelContainer, serial);
        QueueModel(qm_minimodels::kModelObjectTypeQuantity,
                   ((object->GetType() & 0xFFFF) << 16) | (object->GetHue() & 0xFFFF));
        if (QMMobileStatusBlock* status = GetMobileStatus(object))
        {
            if (AdoptMobileName(*status, GetName(&entry)))
                QueueModel(qm_minimodels::kModelMobileName, serial);
        }
    }
    if (m_hoverId == serial)
        m_hoverPending = true;
}

void QMItemPropertiesManager::AddLine(ItemPropertyEntry& entry, const PropertyRecord& record)
{
    if (record.id == 0)
        return;
    std::erase_if(entry.lines, [&](const ItemPropertyLine& line) { return line.id == record.id; });
    entry.lines.push_back(FormatLine(entry, record.id, record.args));
}

ItemPropertyLine QMItemPropertiesManager::FormatLine(const ItemPropertyEntry& entry, uint32_t id,
                                                     const std::u16string& args) const
{
    ItemPropertyLine line{id, args, {}};
    LanguageSettings* language = GetLanguageSettings();
    if (language == nullptr)
        return line;
    const bool nameLine = entry.lines.empty() || entry.lines.front().id == id;
    const uint32_t languageId =
        nameLine && language->GetUseEnglishItemNames() ? kLanguageEnglish : language->GetCurrentLanguage();
    if (id == kIndirectNameId)
    {
        line.id = ReadLeadingNumber(args);
        line.text = language->GetString(line.id, language->GetCurrentLanguage());
        return line;
    }
    line.text = language->GetString(id, languageId);
    language->ReplaceTokensFromArgs(args, line.text);
    CapitalizeWords(line.text);
    if (id == kNameCopyId && !line.text.empty())
    {
        line.text = Utf8ToUtf16String(Utf16ToUtf8String(line.text));
        if (line.text.size() > kNameCopyLimit)
            line.text.resize(kNameCopyLimit);
    }
    return line;
}

void QMItemPropertiesManager::ReformatAll()
{
    for (auto& [serial, entry] : m_cache)
    {
        // Each line is formatted against the entry as it stood, lines before it already new.
        for (ItemPropertyLine& line : entry.lines)
            line = FormatLine(entry, line.id, line.args);
    }
}

const ItemPropertyEntry* QMItemPropertiesManager::Find(uint32_t serial)
{
    const auto found = m_cache.find(serial);
    if (found == m_cache.end())
        return nullptr;
    Unlink(found->second);
    LinkAtBack(found->second);
    return &found->second;
}

std::u16string QMItemPropertiesManager::GetName(const ItemPropertyEntry* entry)
{
    if (entry == nullptr || entry->lines.empty())
        return std::u16string();
    return entry->lines.front().text;
}

bool QMItemPropertiesManager::FindName(uint64_t objectId, std::u16string& name)
{
    if ((objectId & kHighWord) != 0)
        return false;
    const ItemPropertyEntry* entry = Find(static_cast<uint32_t>(objectId));
    if (entry == nullptr)
        return false;
    name = GetName(entry);
    return true;
}

const std::vector<ItemPropertyLine>* QMItemPropertiesManager::FindLines(uint32_t serial)
{
    const ItemPropertyEntry* entry = Find(serial);
    return entry != nullptr ? &entry->lines : nullptr;
}

std::vector<uint32_t> QMItemPropertiesManager::GetRecentlyUsedOrder() const
{
    std::vector<uint32_t> order;
    order.reserve(m_cache.size());
    for (const ItemPropertyEntry* entry = m_recent.next; entry != &m_recent; entry = entry->next)
        order.push_back(entry->serial);
    return order;
}

void QMItemPropertiesManager::SendPendingRequests()
{
    if (m_pending.empty())
        return;
    m_requestBuffer.reserve(kMaxSerialsPerRequest);
    const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    auto send = [&]()
    {
        QMNetMessageSendPtr message = CreateGameMessage(kPropertyListMessage, true);
        for (const uint32_t serial : m_requestBuffer)
            message->WriteUInt32(serial);
        if (connection != nullptr)
            connection->Send(message);
        m_requestBuffer.clear();
    };
    for (const uint32_t serial : m_pending)
    {
        m_requestBuffer.push_back(serial);
        if (m_requestBuffer.size() == kMaxSerialsPerRequest)
            send();
    }
    if (!m_requestBuffer.empty())
        send();
    m_pending.clear();
}

// ---- The hover ---------------------------------------------------------------------------------

QMItemPropertiesManager::CurrentHover QMItemPropertiesManager::GetCurrentHover()
{
    CurrentHover result;
    const uint32_t uiHover = static_cast<uint32_t>(ReadHoverNumber(kCurrentHoverName));
    const auto uiType = static_cast<int32_t>(ReadHoverNumber(kCurrentTypeName));
    int32_t worldObject = static_cast<int32_t>(ReadHoverNumber(kWorldObjectName));
    if (uiHover != 0 && uiType == kHoverAction)
    {
        result = {true, uiHover, kHoverAction};
    }
    else
    {
        const std::shared_ptr<IQMObject> hit = m_pick ? m_pick() : PickFromWorldViewer();
        if (hit != nullptr && (hit->GetId() & kHighWord) == 0)
        {
            result = {true, hit->GetId(), kHoverItem};
            worldObject = 1;
        }
        else
        {
            if (uiHover != 0 && worldObject == 0)
                result = {true, uiHover, uiType};
            worldObject = 0;
        }
    }
    SetHoverInt(kWorldObjectName, worldObject);
    return result;
}

void QMItemPropertiesManager::WriteHoverVariables()
{
    SetHoverUInt(kCurrentHoverName, static_cast<uint32_t>(m_hoverId));
    SetHoverUInt(kCurrentTypeName, static_cast<uint32_t>(m_hoverType));
}

void QMItemPropertiesManager::UpdateHover()
{
    const CurrentHover hover = GetCurrentHover();
    if (hover.found)
    {
        if (!(m_hoverId != 0 && hover.id == m_hoverId && hover.type == m_hoverType))
        {
            m_hoverId = 0;
            m_hoverType = kHoverNone;
            if (hover.type == kHoverItem && hover.id != 0)
            {
                const ItemPropertyEntry* entry = Find(static_cast<uint32_t>(hover.id));
                if (entry != nullptr && !entry->lines.empty())
                {
                    m_hoverId = hover.id;
                    m_hoverType = hover.type;
                }
            }
            else
            {
                m_hoverId = hover.id;
                m_hoverType = hover.type;
            }
            HideTooltip();
            SetHighlight(0);
            m_hoverPending = true;
            m_hoverStart = Now();
        }
    }
    else
    {
        SetHighlight(0);
        m_hoverId = 0;
        m_hoverType = kHoverNone;
        HideTooltip();
    }
    WriteHoverVariables();
}

void QMItemPropertiesManager::UpdatePendingHover()
{
    if (m_hoverPending && m_hoverId != 0)
    {
        const std::shared_ptr<IQMObject> object = FindWorldObject(m_hoverId);
        const ItemPropertyEntry* entry = Find(static_cast<uint32_t>(m_hoverId));
        if (object != nullptr && object->GetWearerId() != 0)
        {
            const std::shared_ptr<IQMObject> wearer = FindWorldObject(object->GetWearerId());
            const auto equipment = wearer != nullptr ? std::dynamic_pointer_cast<QMObjectComponentEquipment>(
                                                           wearer->GetComponent(kComponentEquipment))
                                                     : nullptr;
            const int32_t layer = equipment != nullptr ? equipment->FindLayerOfItem(object->GetId())
                                                       : QMObjectComponentEquipment::kScannedLayers;
            if (layer == 11 || layer == 15 || layer == 16)
                return;
        }
        if (m_hoverType == kHoverItem && object == nullptr && (entry == nullptr || entry->lines.empty()))
            return;
        UpdateHoverHighlight();
        // Unsigned: a wrapped clock still gives the time since the start.
        if (Now() - m_hoverStart > kHoverDelayMs)
        {
            qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(),
                                           qm_minimodels::kModelItemProperties, 0);
            m_hoverPending = false;
        }
        return;
    }
    if (m_hoverId == 0)
    {
        SetHighlight(0);
        HideTooltip();
        m_hoverType = kHoverNone;
        WriteHoverVariables();
    }
}

void QMItemPropertiesManager::UpdateHoverHighlight()
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(m_hoverId);
    if (object == nullptr)
        return;
    const auto graphics =
        std::dynamic_pointer_cast<IQMObjectGraphics>(object->GetComponent(kComponentGraphics));
    const bool mobileOrCorpse = object->IsMobile() || object->IsCorpse();
    if (!mobileOrCorpse && object->IsMovable())
    {
        if (graphics != nullptr)
        {
            m_highlighted = graphics;
            SetHighlight(2);
        }
    }
    else if (mobileOrCorpse && graphics != nullptr &&
             (graphics->GetKind() == kGraphicsMobileAnimation ||
              graphics->GetKind() == kGraphicsCorpseAnimation))
    {
        m_highlighted = graphics;
        SetHighlight(1);
    }
}

void QMItemPropertiesManager::SetHighlight(int kind)
{
    if (m_highlighted == nullptr)
        return;
    const std::shared_ptr<IQMObject> owner = m_highlighted->GetOwner();
    if (owner == nullptr || FindWorldObject(owner->GetId()) == nullptr)
    {
        // The object went: nothing to draw on, and nothing kept alive.
        if (kind == 0)
            m_highlighted.reset();
        return;
    }
    if (kind == 0)
    {
        m_highlighted->SetHighlight(false, kHighlightOff);
        m_highlighted.reset();
    }
    else if (kind == 1)
    {
        m_highlighted->SetHighlight(true, GetNotorietyHighlightColor(GetObjectNotoriety(owner->GetId())));
    }
    else
    {
        m_highlighted->SetHighlight(true, m_itemHighlightColor);
    }
}

void QMItemPropertiesManager::ClearHover()
{
    if (m_hoverId == 0)
        return;
    SetHighlight(0);
    m_hoverId = 0;
    m_hoverType = kHoverNone;
    WriteHoverVariables();
    HideTooltip();
}

void QMItemPropertiesManager::SetHoverId(uint64_t id)
{
    const bool changed = id != m_hoverId;
    if (id == 0 || changed)
        SetHighlight(0);
    m_hoverId = id;
    if (id != 0 && changed)
        UpdateHoverHighlight();
}

// ---- The one manager ---------------------------------------------------------------------------

QMItemPropertiesManager* CreateItemPropertiesManager()
{
    if (!g_manager)
    {
        g_manager = std::make_unique<QMItemPropertiesManager>();
        ServiceSlot<qm_minimodels::IMiniModelItemProperties>::Install(g_manager.get());
    }
    return g_manager.get();
}

QMItemPropertiesManager* GetItemPropertiesManager()
{
    return g_manager.get();
}

void DestroyItemPropertiesManager()
{
    if (!g_manager)
        return;
    ServiceSlot<qm_minimodels::IMiniModelItemProperties>::Remove(g_manager.get());
    g_manager.reset();
}

void UpdateItemPropertiesHover()
{
    if (g_manager)
        g_manager->UpdateHover();
}

void UpdateItemPropertiesFrame()
{
    if (!g_manager)
        return;
    g_manager->SendPendingRequests();
    g_manager->UpdatePendingHover();
}
} // namespace qm_items
