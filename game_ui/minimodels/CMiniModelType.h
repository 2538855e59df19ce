// The base of every mini-model: one WindowData table per model, the windows' registrations per
// object id, and the write of one id's data. A model writes only for registered ids; the first
// registration of an id writes its data at once, the last unregistration removes it. Main thread
// only; a model's hooks may register, unregister and push again while they run.
#pragma once

#include "script/LuaVariablePath.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace qm_minimodels
{
// The model types 0-30; kMiniModelTypeCount is also the "none" type of the base class.
enum MiniModelTypeId : uint32_t
{
    kModelPlayerStatus = 0,
    kModelMobileStatus = 1,
    kModelMobileName = 2,
    kModelCurrentTarget = 3,
    kModelSkillList = 4,
    kModelSkillDynamicData = 5,
    kModelCharacterCreation = 6,
    kModelChat = 7,
    kModelContainer = 8,
    kModelAllSkillsSelf = 9,
    kModelAllSkillsOther = 10,
    kModelRadar = 11,
    kModelPaperdoll = 12,
    kModelSpellbook = 13,
    kModelItemProperties = 14,
    kModelObjectInfo = 15,
    kModelBugReport = 16,
    kModelPlayerEquipmentSlot = 17,
    kModelBuffDebuff = 18,
    kModelHouseInfoChange = 19,
    kModelPartyMember = 20,
    kModelPets = 21,
    kModelWaypointList = 22,
    kModelWaypoint = 23,
    kModelWaypointDisplay = 24,
    kModelHighlightEffect = 25,
    kModelPlayerLocation = 26,
    kModelHealthBarColor = 27,
    kModelCustomHouseInfo = 28,
    kModelCustomHouseEyedropper = 29,
    kModelObjectTypeQuantity = 30,
    kMiniModelTypeCount = 31,
};

class CMiniModelType
{
public:
    CMiniModelType() = default;
    virtual ~CMiniModelType() = default;
    CMiniModelType(const CMiniModelType&) = delete;
    CMiniModelType& operator=(const CMiniModelType&) = delete;

    // Slot 0: the path WindowData.<Name>, its Type and Event numbers, the event made known.
    virtual void Initialize();
    // Slot 1: forgets every registration at once; no data removed, no OnUnregister.
    virtual void ClearRegistrations() { m_registrations.clear(); }
    // Slot 2: writes the model's fields at the current path; whether anything was written.
    virtual bool WriteData(uint32_t id) = 0;
    // Slots 3-6.
    virtual uint32_t GetEventId() const { return 0; }
    virtual const char* GetName() const { return ""; }
    virtual uint32_t GetTypeId() const { return kMiniModelTypeCount; }
    virtual bool IsInstanced() const { return false; }
    // Slot 7: drops one registration; the last one removes the id's data, then OnUnregister.
    virtual void Unregister(uint32_t id) { DropRegistration(id, true); }
    // Slot 8: the first registration of an id, before its first write.
    virtual void OnRegister(uint32_t /*id*/) {}
    // Slot 9: the last registration of an id went, after its data was removed.
    virtual void OnUnregister(uint32_t /*id*/) {}

    // Adds one registration; the first one runs OnRegister and writes the data (no event).
    void Register(uint32_t id);
    // Writes the id's data (under WindowData.<Name>[id] for an instanced model).
    bool WriteInstance(uint32_t id);
    // Removes the id's data; a non-instanced model is left with only Type and Event.
    void ClearWindowData(uint32_t id);

    bool IsRegistered(uint32_t id) const { return m_registrations.count(id) != 0; }
    // 0 when the id is not registered.
    uint32_t GetRegistrationCount(uint32_t id) const;
    size_t GetRegisteredIdCount() const { return m_registrations.size(); }
    const LuaVariablePath& GetPath() const { return m_path; }

protected:
    // Drops one registration; the last one removes the data (when asked), runs OnUnregister and
    // erases the id. A model that found no data for an id ends its registration this way.
    void DropRegistration(uint32_t id, bool clearData);
    // Ends the id's registration whatever its count.
    void EndRegistration(uint32_t id);
    // Type and Event under the model's table, and the event among the UI host's known events.
    void PublishTypeAndEvent();

    // WindowData.<Name> between writes; [id] appended during an instanced model's write.
    LuaVariablePath m_path;

private:
    // Looked up for every pushed pair; never walked in order.
    std::unordered_map<uint32_t, uint32_t> m_registrations;
};
} // namespace qm_minimodels
