// The server's context menu (0xBF 0x14) in WindowData.ContextMenu with its "ContextMenu" window,
// and the object handles: name plates of the objects on screen published in
// WindowData.ObjectHandle while the player holds the object-handles key.
#include "game_ui/gumps/GumpManager.h"

#include "game_ui/gumps/GumpObjectHandleWorld.h"
#include "game_ui/gumps/GumpVariables.h"
#include "game_ui/interface/AttachedWindows.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectFilter.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectManager.h"
#include "world/objects/StatusAccessors.h"

namespace qm_gumps
{
namespace
{
constexpr const char* kContextMenu = "WindowData.ContextMenu";
constexpr const char* kContextMenuWindow = "ContextMenu";
constexpr const char* kObjectHandle = "WindowData.ObjectHandle";
constexpr const char* kObjectHandleKeys[] = {"Names", "ObjectId", "IsMobile", "Notoriety"};

ObjectHandleSettings (*g_objectHandleSettings)() = nullptr;

struct ContextMenuEntry
{
    uint32_t textId = 0;
    uint16_t returnCode = 0;
    uint16_t flags = 0;
};

class ProgramObjectHandleWorld final : public IGumpObjectHandleWorld
{
public:
    void CollectObjects(uint32_t filterKind, std::vector<std::shared_ptr<IQMObject>>& objects) override
    {
        QMObjectManager* const manager = GetObjectManager();
        if (manager == nullptr)
            return;
        switch (filterKind)
        {
        case 1:
            Collect<QMCorpseFilter>(*manager, objects);
            break;
        case 2:
            Collect<QMNPCFilter>(*manager, objects);
            break;
        case 3:
            Collect<QMNPCVendorFilter>(*manager, objects);
            break;
        case 4:
            Collect<QMMobileFilter>(*manager, objects);
            break;
        default:
            Collect<QMDynamicFilter>(*manager, objects);
            break;
        }
    }
    bool WorldToScreen(const NiPoint3& point, int32_t& x, int32_t& y) override
    {
        return GetService<qm_interface::IAttachedWindowWorld>().WorldToScreen(point, x, y);
    }

private:
    template <typename Filter>
    static void Collect(QMObjectManager& manager, std::vector<std::shared_ptr<IQMObject>>& objects)
    {
        Filter filter;
        manager.CollectObjects(filter, objects);
    }
};
} // namespace

void SetObjectHandleSettingsSource(ObjectHandleSettings (*source)())
{
    g_objectHandleSettings = source;
}

void GumpManager::OnContextMenu(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint16_t kind = 0;
    uint32_t objectId = 0;
    uint8_t count = 0;
    message->ReadUInt16(kind);
    message->ReadUInt32(objectId);
    message->ReadUInt8(count);
    std::vector<ContextMenuEntry> entries;
    // Entries end with the message's bytes, whatever the count says.
    for (uint32_t i = 0; i < count && message->GetRemaining() > 0; ++i)
    {
        ContextMenuEntry entry;
        message->ReadUInt32(entry.textId);
        message->ReadUInt16(entry.returnCode);
        message->ReadUInt16(entry.flags);
        entries.push_back(entry);
    }

    double hide = 0.0;
    ReadGumpNumber("WindowData.ContextMenu.hideMenu", hide);
    RemoveGumpVariable(kContextMenu);
    LuaVariablePath path;
    if (GumpVariablePath(kContextMenu, path))
    {
        SetLuaMemberUInt(path, "objectId", objectId);
        SetLuaMemberZero(path, "returnCode");
        SetLuaMemberZero(path, "hideMenu");
        if (AppendLuaMember(path, "menuItems"))
        {
            const uint16_t listCount = path.count;
            const uint16_t listMask = path.indexMask;
            for (size_t i = 0; i < entries.size(); ++i)
            {
                if (!path.AppendIndex(static_cast<int32_t>(i + 1)))
                    break;
                SetLuaMemberUInt(path, "tid", entries[i].textId);
                SetLuaMemberShort(path, "returnCode", entries[i].returnCode);
                SetLuaMemberShort(path, "flags", entries[i].flags);
                path.count = listCount;
                path.indexMask = listMask;
            }
            // A menu without entries still has its (empty) list.
            if (entries.empty())
                ScriptVarSetNumberTable(path, {});
        }
    }
    if (static_cast<int32_t>(hide) == 0)
    {
        if (CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get())
            ui->SetShowing(kContextMenuWindow, true);
    }
}

void GumpManager::CreateObjectHandles()
{
    const ObjectHandleSettings settings =
        g_objectHandleSettings != nullptr ? g_objectHandleSettings() : ObjectHandleSettings{};
    IGumpObjectHandleWorld& world = GetService<IGumpObjectHandleWorld>();
    std::vector<std::shared_ptr<IQMObject>> objects;
    world.CollectObjects(settings.filter, objects);

    std::vector<std::u16string> names;
    std::vector<double> ids;
    std::vector<bool> mobiles;
    std::vector<double> notorieties;
    qm_items::QMItemPropertiesManager* const properties = qm_items::GetItemPropertiesManager();
    int32_t examined = 0;
    for (const std::shared_ptr<IQMObject>& object : objects)
    {
        if (settings.size != -1 && examined >= settings.size)
            break;
        if (object == nullptr)
            break;
        ++examined;
        const uint64_t id = object->GetId();
        const qm_items::ItemPropertyEntry* const entry =
            properties != nullptr ? properties->Find(static_cast<uint32_t>(id)) : nullptr;
        if (entry == nullptr)
            continue;
        int32_t x = 0;
        int32_t y = 0;
        if (!world.WorldToScreen(object->GetWorldPosition(), x, y))
            continue;
        const bool mobile = object->IsMobile();
        const QMMobileStatusBlock* const status = mobile ? GetMobileStatus(object) : nullptr;
        names.push_back(qm_items::QMItemPropertiesManager::GetName(entry));
        ids.push_back(static_cast<double>(static_cast<uint32_t>(id)));
        mobiles.push_back(mobile);
        notorieties.push_back(status != nullptr ? static_cast<double>(status->Notoriety) : -1.0);
    }
    LuaVariablePath path;
    if (GumpVariablePath(kObjectHandle, path))
    {
        SetLuaMemberWStringTable(path, kObjectHandleKeys[0], names);
        SetLuaMemberNumberTable(path, kObjectHandleKeys[1], ids);
        SetLuaMemberBoolTable(path, kObjectHandleKeys[2], mobiles);
        SetLuaMemberNumberTable(path, kObjectHandleKeys[3], notorieties);
    }
    QueueGumpEvent(kEventCreateObjectHandles);
}

void GumpManager::DestroyObjectHandles()
{
    QueueGumpEvent(kEventDestroyObjectHandles);
    LuaVariablePath path;
    if (GumpVariablePath(kObjectHandle, path))
    {
        for (const char* key : kObjectHandleKeys)
            RemoveLuaMember(path, key);
    }
}
} // namespace qm_gumps

template <> qm_gumps::IGumpObjectHandleWorld& DefaultService<qm_gumps::IGumpObjectHandleWorld>()
{
    static qm_gumps::ProgramObjectHandleWorld program;
    return program;
}
