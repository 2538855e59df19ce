// The actions that carry saved data of their own: a pause between macro steps, a set of items to
// put on, a set of layers to take off, a one-slot arm and disarm toggle, the equip-last-weapon
// command and the use of a tool on a kind of resource. Main thread only.
#pragma once

#include "game_ui/actions/ActingActions.h"

#include <cstdint>
#include <vector>

namespace qm_actions
{
// At most this many ids fit the count byte of the equip request; longer lists are refused.
constexpr size_t kMaxEquipListItems = 255;

class QMUserActionDelay final : public ActingAction<7, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
    bool Save(TiXmlElement& element) const override;
    float GetDelay() const { return m_delay; }
    void SetDelay(float seconds) { m_delay = seconds; }
    float GetElapsed() const { return m_elapsed; }

private:
    float m_delay = 0.0f;
    float m_elapsed = 0.0f;
};

class QMUserActionEquipItems final : public ActingAction<8, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
    bool Save(TiXmlElement& element) const override;
    // False when the id is listed already or the list is full.
    bool AddItem(uint32_t objectId);
    void RemoveItem(uint32_t objectId);
    // Adds what the player wears on layers 1-25, but for the backpack, the mount, hair, beard and
    // the layers 11, 15 and 24.
    void AddEquippedItems();
    const std::vector<uint32_t>& GetItems() const { return m_items; }

private:
    std::vector<uint32_t> m_items;
};

class QMUserActionUnequipItems final : public ActingAction<9, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
    bool Save(TiXmlElement& element) const override;
    void AddSlot(uint8_t layer) { m_layers.push_back(layer); }
    void RemoveSlot(uint8_t layer);
    bool FindSlot(uint8_t layer) const;
    const std::vector<uint8_t>& GetSlots() const { return m_layers; }

private:
    std::vector<uint8_t> m_layers;
};

// Takes the item on its layer off and remembers it; the next run puts it back on.
class QMUserActionArmDisarm final : public ActingAction<25, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
    bool Save(TiXmlElement& element) const override;
    uint8_t GetSlot() const { return m_slot; }
    void SetSlot(uint8_t slot) { m_slot = slot; }
    uint32_t GetObjectId() const { return m_objectId; }
    void SetObjectId(uint32_t objectId) { m_objectId = objectId; }

private:
    uint32_t m_objectId = 0;
    uint8_t m_slot = 0;
};

// Uses the next carried item of a kind (a special id) on a kind of resource.
class QMUserActionTargetByResource final : public ActingAction<27, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
    bool Save(TiXmlElement& element) const override;
    // The kind of the object, or of the dragged item when the object is unknown; 0 otherwise.
    void SetUseObjectInstance(uint64_t objectId);

    uint32_t useObjectId = 0;
    uint16_t resourceType = 0;
    uint32_t resourceCategory = 0;
};

class QMUserActionEquipLastWeapon final : public ActingAction<101, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionDelayFactory final : public UserActionFactoryFor<QMUserActionDelay>
{
public:
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const override;
};

class QMUserActionEquipItemsFactory final : public UserActionFactoryFor<QMUserActionEquipItems>
{
public:
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const override;
};

class QMUserActionUnequipItemsFactory final : public UserActionFactoryFor<QMUserActionUnequipItems>
{
public:
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const override;
};

class QMUserActionArmDisarmFactory final : public UserActionFactoryFor<QMUserActionArmDisarm>
{
public:
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const override;
};

class QMUserActionTargetByResourceFactory final : public UserActionFactoryFor<QMUserActionTargetByResource>
{
public:
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const override;
};
} // namespace qm_actions
