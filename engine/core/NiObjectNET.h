// Base of every engine object that has a name and can carry user data and animation: an interned
// name, extra data kept sorted by name handle, and a singly linked list of time controllers.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiObject.h"

#include <cstdint>

class NiExtraData;
class NiTimeController;
NiSmartPointer(NiTimeController);

class NiObjectNET : public NiObject
{
    NiDeclareRTTI;

public:
    NiObjectNET();
    ~NiObjectNET() override;

    const NiFixedString& GetName() const { return m_kName; }
    void SetName(const NiFixedString& name) { m_kName = name; }

    // Extra data. An unnamed entry gets a default name from its class; false for null entries
    // and for a name already present.
    bool AddExtraData(NiExtraData* extra);
    // The entry takes the name when it has none; one with a different name is refused.
    bool AddExtraData(const NiFixedString& name, NiExtraData* extra);
    NiExtraData* GetExtraData(const NiFixedString& name) const;
    bool RemoveExtraData(const NiFixedString& name);
    bool RemoveExtraDataAt(uint32_t index);
    void RemoveAllExtraData();
    // Changes the capacity, keeping the entries; false for 0 or below the entries held.
    bool SetExtraDataSize(uint32_t capacity);
    uint32_t GetExtraDataSize() const { return m_usExtraDataSize; }
    uint32_t GetExtraDataCapacity() const { return m_usMaxExtraDataSize; }
    NiExtraData* GetExtraDataAt(uint32_t index) const;

    // Controllers.
    NiTimeController* GetControllers() const;
    void PrependController(NiTimeController* controller);
    void SetControllers(NiTimeController* controller);
    void RemoveController(NiTimeController* controller);
    void RemoveAllControllers();
    // The first controller of that class or derived from it.
    NiTimeController* GetController(const NiRTTI* rtti) const;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    void CopyMembers(NiObjectNET* dest, NiCloningProcess& cloning);

private:
    // Streamable extra data in save order: by name text, nameless first.
    uint32_t GetSortedStreamableExtraData(NiExtraData** out) const;
    bool InsertExtraData(NiExtraData* extra);
    // Index of the entry with that name handle, or -1.
    int32_t FindExtraData(const NiFixedString& name) const;

    NiFixedString m_kName;
    NiTimeControllerPtr m_spControllers;
    NiExtraData** m_ppkExtra = nullptr;
    uint16_t m_usExtraDataSize = 0;
    uint16_t m_usMaxExtraDataSize = 0;
};

NiSmartPointer(NiObjectNET);
