// The models whose fields other work writes: each has its row of the table (type, name, event,
// instanced) and, until its fields are written, a WriteData that writes nothing and answers false,
// so that its pushes raise no event (STANDINS.md).
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

namespace qm_minimodels
{
// A model row without fields yet.
class CMiniModelRow : public CMiniModelType
{
public:
    CMiniModelRow(const char* name, uint32_t type, uint32_t eventId, bool instanced)
        : m_name(name), m_type(type), m_eventId(eventId), m_instanced(instanced)
    {
    }
    bool WriteData(uint32_t /*id*/) override { return false; }
    uint32_t GetEventId() const override { return m_eventId; }
    const char* GetName() const override { return m_name; }
    uint32_t GetTypeId() const override { return m_type; }
    bool IsInstanced() const override { return m_instanced; }

private:
    const char* m_name;
    uint32_t m_type;
    uint32_t m_eventId;
    bool m_instanced;
};

class CMM_Chat final : public CMiniModelRow
{
public:
    CMM_Chat() : CMiniModelRow("Chat", 7, 0x50007, true) {}
};

class CMM_Radar final : public CMiniModelRow
{
public:
    CMM_Radar() : CMiniModelRow("Radar", 11, 0x50009, false) {}
};

} // namespace qm_minimodels
