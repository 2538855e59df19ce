// The equipment component (type 6) of a mobile or corpse: which item sits on each of the 30
// layers, the draw order of the layers, and the light that a worn light source gives.
#pragma once

#include "world/objects/IQMObjectComponent.h"

#include <array>
#include <cstdint>
#include <vector>

class QMObjectComponentEquipment final : public IQMObjectComponent
{
public:
    static constexpr int32_t kLayerCount = 30;
    // Layers that the scans look at: 0-25.
    static constexpr int32_t kScannedLayers = 26;
    static constexpr int32_t kBackpackLayer = 21;
    static constexpr int32_t kMountLayer = 25;
    static constexpr int32_t kBankLayer = 29;
    // A draw position naming no layer, and the light layer meaning none.
    static constexpr int32_t kNoLayer = 30;

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    bool Detach() override;
    int32_t GetType() const override;
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t change) override;

    uint64_t GetLayerItem(int32_t layer) const;
    bool HasItem(uint64_t itemId) const;
    int32_t FindLayerOfItem(uint64_t itemId) const;
    bool HasItemOfType(uint32_t type, uint32_t hue) const;
    int32_t FindLayerOfItemType(uint32_t type, uint32_t hue) const;
    int32_t GetDrawLayer(int32_t position) const;
    int32_t GetDrawLayerCopy(int32_t position) const;
    uint64_t GetDrawItem(int32_t position, bool& isMount) const;
    void CollectDrawItems(std::vector<uint64_t>& out) const;
    uint64_t GetDrawItemFromCopy(int32_t position) const;
    // The wearables table stores the world order and the paperdoll order here; positions outside
    // 0-25 are ignored and a layer outside 0-29 is stored as none.
    void SetDrawLayer(int32_t position, int32_t layer);
    void SetDrawLayerCopy(int32_t position, int32_t layer);

    void EquipItemOnLayer(uint64_t itemId, int32_t layer);
    // For corpses: records the item without re-sorting or telling any model.
    void SetLayerItem(uint64_t itemId, int32_t layer);
    void UnequipItem(uint64_t itemId);
    void ClearAllLayers();

    int32_t GetLightLayer() const { return m_lightLayer; }

private:
    void RebuildOwnerGraphics(const std::shared_ptr<IQMObject>& owner) const;

    std::weak_ptr<IQMObject> m_owner;
    std::array<uint64_t, kLayerCount> m_layers{};
    std::array<int32_t, kLayerCount> m_drawOrder{};
    std::array<int32_t, kLayerCount> m_drawOrderCopy{};
    bool m_ownerIsCorpse = false;
    int32_t m_lightLayer = kNoLayer;
};
