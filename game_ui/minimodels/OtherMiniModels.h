// The models whose fields other work writes: each has its row of the table (type, name, event,
// instanced) and, until its fields are written, a WriteData that writes nothing and answers false,
// so that its pushes raise no event (STANDINS.md). The container model already ends a
// registration with one unregistration, whatever its count.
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

class CMM_SkillList final : public CMiniModelRow
{
public:
    CMM_SkillList() : CMiniModelRow("SkillList", 4, 0x50004, false) {}
};

class CMM_SkillDynamicData final : public CMiniModelRow
{
public:
    CMM_SkillDynamicData() : CMiniModelRow("SkillDynamicData", 5, 0x50005, true) {}
};

class CMM_Chat final : public CMiniModelRow
{
public:
    CMM_Chat() : CMiniModelRow("Chat", 7, 0x50007, true) {}
};

class CMM_Container final : public CMiniModelRow
{
public:
    CMM_Container() : CMiniModelRow("ContainerWindow", 8, 0x50008, true) {}
    // One unregistration ends the registration however often it was made.
    void Unregister(uint32_t id) override { EndRegistration(id); }
};

class CMM_All_Skills_Self final : public CMiniModelRow
{
public:
    CMM_All_Skills_Self() : CMiniModelRow("AllSkillsSelf", 9, 0x5000E, false) {}
};

class CMM_All_Skills_Other final : public CMiniModelRow
{
public:
    CMM_All_Skills_Other() : CMiniModelRow("SkillAllSkillsOther", 10, 0x5000F, false) {}
};

class CMM_Radar final : public CMiniModelRow
{
public:
    CMM_Radar() : CMiniModelRow("Radar", 11, 0x50009, false) {}
};

class CMM_Paperdoll final : public CMiniModelRow
{
public:
    CMM_Paperdoll() : CMiniModelRow("Paperdoll", 12, 0x5000A, true) {}
};

class CMM_Spellbook final : public CMiniModelRow
{
public:
    CMM_Spellbook() : CMiniModelRow("Spellbook", 13, 0x5000B, true) {}
};

class CMM_ItemProperties final : public CMiniModelRow
{
public:
    CMM_ItemProperties() : CMiniModelRow("ItemProperties", 14, 0x5000C, true) {}
};

class CMM_ObjectInfo final : public CMiniModelRow
{
public:
    CMM_ObjectInfo() : CMiniModelRow("ObjectInfo", 15, 0x5000D, true) {}
};

class CMM_BugReport final : public CMiniModelRow
{
public:
    CMM_BugReport() : CMiniModelRow("BugReport", 16, 0x50010, false) {}
};

class CMM_PlayerEquipmentSlot final : public CMiniModelRow
{
public:
    CMM_PlayerEquipmentSlot() : CMiniModelRow("PlayerEquipmentSlot", 17, 0x50011, true) {}
};

} // namespace qm_minimodels
