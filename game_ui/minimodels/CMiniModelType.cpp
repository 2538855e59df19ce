// Registrations, the per-id write and the removal of a model's data.
#include "game_ui/minimodels/CMiniModelType.h"

#include "game_ui/minimodels/MiniModelFields.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"

namespace qm_minimodels
{
void CMiniModelType::Initialize()
{
    m_path.Clear();
    LuaScriptHost* host = GetScriptVarHost();
    if (host == nullptr || !host->MakeVariablePath(0, m_path, "WindowData") ||
        !AppendFieldName(m_path, GetName()))
    {
        m_path.Clear();
        return;
    }
    PublishTypeAndEvent();
}

void CMiniModelType::PublishTypeAndEvent()
{
    WriteUnsignedField(m_path, "Type", GetTypeId());
    WriteUnsignedField(m_path, "Event", GetEventId());
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
        ui->AddKnownEvent(GetEventId());
}

uint32_t CMiniModelType::GetRegistrationCount(uint32_t id) const
{
    const auto found = m_registrations.find(id);
    return found == m_registrations.end() ? 0 : found->second;
}

void CMiniModelType::Register(uint32_t id)
{
    const auto [entry, inserted] = m_registrations.emplace(id, 1);
    if (!inserted)
    {
        ++entry->second;
        return;
    }
    // The hooks may end this very registration (a model that finds no data for the id), so no
    // iterator is kept across them.
    OnRegister(id);
    WriteInstance(id);
}

void CMiniModelType::DropRegistration(uint32_t id, bool clearData)
{
    auto entry = m_registrations.find(id);
    if (entry == m_registrations.end() || entry->second == 0)
        return;
    if (--entry->second > 0)
        return;
    if (clearData)
        ClearWindowData(id);
    OnUnregister(id);
    // A hook that registered the id again in the meantime keeps it.
    entry = m_registrations.find(id);
    if (entry != m_registrations.end() && entry->second == 0)
        m_registrations.erase(entry);
}

void CMiniModelType::EndRegistration(uint32_t id)
{
    const auto entry = m_registrations.find(id);
    if (entry == m_registrations.end() || entry->second == 0)
        return;
    entry->second = 1;
    DropRegistration(id, true);
}

bool CMiniModelType::WriteInstance(uint32_t id)
{
    const bool instanced = IsInstanced();
    const LuaVariablePath saved = m_path;
    if (instanced && (m_path.count == 0 || !m_path.AppendIndex(static_cast<int32_t>(id))))
        return false;
    const bool written = WriteData(id);
    // Whatever the write did with the path, the next operation finds WindowData.<Name>.
    m_path = saved;
    return written;
}

void CMiniModelType::ClearWindowData(uint32_t id)
{
    if (m_path.count == 0)
        return;
    if (IsInstanced())
    {
        LuaVariablePath instance = m_path;
        if (instance.AppendIndex(static_cast<int32_t>(id)))
            RemoveScriptTable(instance);
        return;
    }
    RemoveScriptTable(m_path);
    PublishTypeAndEvent();
}
} // namespace qm_minimodels
