// The buff store and its CurrentBuffId variable.
#include "game/systems/BuffDebuffSystem.h"

#include "script/LuaScriptHost.h"

#include <memory>

namespace
{

constexpr const char* kCurrentBuffIdName = "WindowData.BuffDebuffSystem.CurrentBuffId";

std::unique_ptr<BuffDebuffSystem>& Instance()
{
    static std::unique_ptr<BuffDebuffSystem> instance;
    return instance;
}

} // namespace

void BuffDebuffSystem::RegisterScriptData(LuaScriptHost* host)
{
    m_host = host;
    if (m_host == nullptr || !m_host->MakeVariablePath(0, m_path, kCurrentBuffIdName))
    {
        m_host = nullptr;
        return;
    }
    if (!m_host->SetNumber(m_path, 0.0))
        m_host->RegisterNumber(m_path, 0, 0.0);
}

void BuffDebuffSystem::UnregisterScriptData()
{
    if (m_host != nullptr)
        m_host->UnregisterVariable(m_path);
    m_host = nullptr;
}

void BuffDebuffSystem::PublishCurrentBuffId()
{
    if (m_host != nullptr && !m_host->SetNumber(m_path, static_cast<double>(m_currentBuffId)))
        m_host->RegisterNumber(m_path, 0, static_cast<double>(m_currentBuffId));
}

void BuffDebuffSystem::AddOrUpdateBuff(const BuffDebuffRecord& record)
{
    const uint32_t id = static_cast<uint32_t>(record.buffId);
    m_buffs[id] = record;
    m_currentBuffId = id;
    PublishCurrentBuffId();
}

void BuffDebuffSystem::RemoveBuff(uint32_t buffId)
{
    m_currentBuffId = buffId;
    PublishCurrentBuffId();
    m_buffs.erase(buffId);
}

bool BuffDebuffSystem::FindBuff(uint32_t buffId, BuffDebuffRecord& out) const
{
    const auto found = m_buffs.find(buffId);
    if (found == m_buffs.end())
        return true;
    out = found->second;
    return false;
}

BuffDebuffSystem* CreateBuffDebuffSystem()
{
    if (!Instance())
        Instance() = std::make_unique<BuffDebuffSystem>();
    return Instance().get();
}

BuffDebuffSystem* GetBuffDebuffSystem()
{
    return Instance().get();
}

void DestroyBuffDebuffSystem()
{
    Instance().reset();
}
