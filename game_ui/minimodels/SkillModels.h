// The skills windows' models: the static list of the 59 skills, the player's values of one
// skill, and the two events that say all skills were updated.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

namespace qm_minimodels
{
class CMM_SkillList final : public CMiniModelType
{
public:
    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50004; }
    const char* GetName() const override { return "SkillList"; }
    uint32_t GetTypeId() const override { return kModelSkillList; }
};

// The id is a skill id, 0-58.
class CMM_SkillDynamicData final : public CMiniModelType
{
public:
    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50005; }
    const char* GetName() const override { return "SkillDynamicData"; }
    uint32_t GetTypeId() const override { return kModelSkillDynamicData; }
    bool IsInstanced() const override { return true; }
};

// Events only: the table keeps just Type and Event, so every push raises the event.
class CMM_All_Skills_Self final : public CMiniModelType
{
public:
    bool WriteData(uint32_t /*id*/) override { return true; }
    uint32_t GetEventId() const override { return 0x5000E; }
    const char* GetName() const override { return "AllSkillsSelf"; }
    uint32_t GetTypeId() const override { return kModelAllSkillsSelf; }
};

class CMM_All_Skills_Other final : public CMiniModelType
{
public:
    bool WriteData(uint32_t /*id*/) override { return true; }
    uint32_t GetEventId() const override { return 0x5000F; }
    const char* GetName() const override { return "SkillAllSkillsOther"; }
    uint32_t GetTypeId() const override { return kModelAllSkillsOther; }
};
} // namespace qm_minimodels
