// What the UI shows of one object in a slot or a tooltip: CMM_ItemProperties
// (WindowData.ItemProperties[id]), the formatted property lines of an object with their string
// ids, tokens and colours, where id 0 stands for whatever the mouse hovers; and CMM_ObjectInfo
// (WindowData.ObjectInfo[id]), an object's name, amount, type, hue, icon, parent and shop data,
// holding one icon reference per registered id.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

#include <cstdint>
#include <map>

namespace qm_minimodels
{
class CMM_ItemProperties final : public CMiniModelType
{
public:
    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x5000C; }
    const char* GetName() const override { return "ItemProperties"; }
    uint32_t GetTypeId() const override { return kModelItemProperties; }
    bool IsInstanced() const override { return true; }
};

// The UI event the tooltip window listens to after a hovered object's lines were written.
constexpr uint32_t kUpdateItemPropertiesEvent = 0x2000D;

class CMM_ObjectInfo final : public CMiniModelType
{
public:
    ~CMM_ObjectInfo() override;

    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x5000D; }
    const char* GetName() const override { return "ObjectInfo"; }
    uint32_t GetTypeId() const override { return kModelObjectInfo; }
    bool IsInstanced() const override { return true; }
    // Gives the id's icon reference back.
    void OnUnregister(uint32_t id) override;

    // The display type whose icon the model holds for the id; false when it holds none.
    bool GetHeldItemIcon(uint32_t id, uint16_t& type) const;
    bool GetHeldMobileIcon(uint32_t id, uint16_t& type) const;

private:
    std::map<uint32_t, uint16_t> m_itemIcons;
    std::map<uint32_t, uint16_t> m_mobileIcons;
};
} // namespace qm_minimodels
