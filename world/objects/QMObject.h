// The world object: the protocol state of one item, mobile, corpse, multi or client-made thing,
// and its components keyed by type id, which it tells about each real change of its values.
#pragma once

#include "world/objects/IQMObject.h"

#include <map>

// Tile flag bits the object reads itself.
constexpr uint64_t kObjectFlagBit0 = 0x1ull;
constexpr uint64_t kObjectFlagBit1 = 0x2ull;
constexpr uint64_t kObjectFlagBit9 = 0x200ull;
constexpr uint64_t kObjectFlagBit10 = 0x400ull;
constexpr uint64_t kObjectFlagStackable = 0x800ull;
constexpr uint64_t kObjectFlagContainer = 0x200000ull;
constexpr uint64_t kObjectFlagBit28 = 0x10000000ull;
constexpr uint64_t kObjectFlagBit38 = 0x4000000000ull;
constexpr uint64_t kObjectFlagBit40 = 0x10000000000ull;

class QMObject final : public IQMObject
{
public:
    QMObject() = default;
    ~QMObject() override;
    QMObject(const QMObject&) = delete;
    QMObject& operator=(const QMObject&) = delete;

    bool IsValid() const override { return true; }
    bool Destroy() override;
    bool HasComponent(int32_t type) const override;
    QMObjectComponentPtr GetComponent(int32_t type) const override;
    bool AddComponent(int32_t type, QMObjectComponentPtr component) override;
    bool RemoveComponent(int32_t type) override;
    uint64_t GetComponentsVersion() const override { return m_componentsVersion; }
    void NotifyChanged(int32_t change) override;
    void SetId(uint64_t id) override { m_id = id; }
    uint64_t GetId() const override { return m_id; }
    QMCellPosition GetPosition() const override { return m_position; }
    void SetPosition(const QMCellPosition& position) override;
    uint8_t GetFacet() const override { return m_facet; }
    void SetFacet(uint8_t facet) override { m_facet = facet; }
    NiPoint3 GetWorldPosition() const override { return m_worldPosition; }
    void SetWorldPosition(const NiPoint3& position) override;
    int32_t GetDirection() const override { return m_direction; }
    void SetDirection(int32_t direction) override;
    int32_t GetDisplayDirection() const override;
    void SetDisplayDirection(int32_t direction) override;
    std::shared_ptr<IQMMobileAnimation> GetMobileAnimation() const override;
    void SetHue(uint32_t hue) override;
    uint32_t GetHue() const override { return m_hue; }
    void SetType(uint32_t type) override { m_type = type; }
    uint32_t GetType() const override { return m_type; }
    void SetDisplayGraphic(uint32_t graphic) override { m_displayGraphic = graphic; }
    uint32_t GetDisplayGraphic() const override { return m_displayGraphic; }
    void SetSequenceId(int32_t sequenceId) override { m_sequenceId = sequenceId; }
    int32_t GetSequenceId() const override { return m_sequenceId; }
    void SetDefinitionByte(uint8_t value) override { m_definitionByte = value; }
    uint8_t GetDefinitionByte() const override { return m_definitionByte; }
    void SetAmount(uint16_t amount) override;
    uint16_t GetStackAmount() const override { return IsStackable() ? m_amount : 1; }
    uint16_t GetAmount() const override { return m_amount; }
    void SetContainerId(uint64_t id) override;
    uint64_t GetContainerId() const override { return m_containerId; }
    void SetGridIndex(uint32_t index) override { m_gridIndex = index; }
    uint32_t GetGridIndex() const override { return m_gridIndex; }
    void SetWearerId(uint64_t id) override { m_wearerId = id; }
    uint64_t GetWearerId() const override { return m_wearerId; }
    uint32_t GetStatusFlags() const override { return m_statusFlags; }
    void SetStatusFlags(uint32_t flags) override;
    bool IsFlying(bool ignoreSetting) const override;
    bool IsInRange(int32_t range, const std::shared_ptr<IQMObject>& other) const override;
    uint64_t GetFlags() const override { return m_flags; }
    int32_t GetHeight() const override { return m_height; }
    bool IsStackable() const override { return (m_flags & kObjectFlagStackable) != 0; }
    bool HasFlagBit9() const override { return (m_flags & kObjectFlagBit9) != 0; }
    bool HasFlagBit10() const override { return (m_flags & kObjectFlagBit10) != 0; }
    bool HasFlagBit0() const override { return (m_flags & kObjectFlagBit0) != 0; }
    bool HasFlagBit28() const override { return (m_flags & kObjectFlagBit28) != 0; }
    bool IsMovable() const override;
    bool HasFlagBit40() const override { return (m_flags & kObjectFlagBit40) != 0; }
    bool IsServerObject() const override { return ObjectIdHigh(m_id) == 0; }
    bool HasUnassignedId() const override { return m_id == ~uint64_t{0}; }
    bool IsMobile() const override { return (m_type >= kMobileTypeBase || m_countsAsMobile) && !m_corpse; }
    bool IsBandage() const override { return m_type == kBandageType; }
    bool IsContainer() const override { return (m_flags & kObjectFlagContainer) != 0; }
    bool HasFlagBit1() const override { return (m_flags & kObjectFlagBit1) != 0; }
    void SetMultiId(uint64_t id) override;
    uint64_t GetMultiId() const override { return m_multiId; }
    bool HasMultiId() const override { return m_multiId != 0; }
    bool HasFlagBit38() const override { return (m_flags & kObjectFlagBit38) != 0; }
    void SetFlagBit38(bool on) override;
    bool IsCorpse() const override { return m_corpse; }
    void SetCorpse(bool corpse) override { m_corpse = corpse; }
    uint8_t GetPreviewFlag() const override { return m_previewFlag; }
    void SetPreviewFlag(uint8_t value) override { m_previewFlag = value; }
    uint8_t GetAuxFlag() const override { return m_auxFlag; }
    void SetAuxFlag(uint8_t value) override { m_auxFlag = value; }
    bool HasSequenceAction6() const override;
    int32_t GetDrawOrderKey() const override;
    void SetStackIndex(int32_t index) override { m_stackIndex = index; }
    int32_t GetStackIndex() const override { return m_stackIndex; }
    uint8_t GetCreateFlag() const override { return m_createFlag; }
    void SetCreateFlag(uint8_t value) override { m_createFlag = value; }
    bool CountsAsMobile() const override { return m_countsAsMobile; }
    void SetCountsAsMobile(bool value) override { m_countsAsMobile = value; }
    void SetEffectMode(uint32_t mode) override { m_effectMode = mode; }
    uint32_t GetEffectMode() const override { return m_effectMode; }
    void SetEffectFlag(uint8_t flag) override { m_effectFlag = flag; }
    uint8_t GetEffectFlag() const override { return m_effectFlag; }

    // Set only by the build step: the definition's flag word and height.
    void SetFlags(uint64_t flags) { m_flags = flags; }
    void SetHeight(int32_t height) { m_height = height; }

    // The first of d, d+1, d-1, d+2, d-2, d+3, d-3, d-4 (modulo 8) whose bit the mask holds.
    static int32_t NearestSupportedDirection(int32_t direction, uint32_t mask);

private:
    // The graphics component, when it is a mobile animation of a server mobile.
    std::shared_ptr<IQMMobileAnimation> FindMobileAnimation() const;

    std::map<int32_t, QMObjectComponentPtr> m_components;
    uint64_t m_componentsVersion = 0;
    QMCellPosition m_position;
    uint8_t m_facet = 0;
    NiPoint3 m_worldPosition{0.0f, 0.0f, 0.0f};
    int32_t m_direction = kDirectionNone;
    uint64_t m_id = 0;
    uint64_t m_flags = 0;
    int32_t m_height = 0;
    uint32_t m_hue = 0;
    uint32_t m_type = 0;
    uint32_t m_displayGraphic = 0;
    int32_t m_sequenceId = 400;
    uint8_t m_definitionByte = 0;
    uint16_t m_amount = 1;
    uint64_t m_containerId = 0;
    uint64_t m_wearerId = 0;
    bool m_corpse = false;
    uint32_t m_statusFlags = 0;
    int32_t m_stackIndex = 0;
    uint32_t m_gridIndex = 0;
    uint8_t m_previewFlag = 0;
    uint8_t m_auxFlag = 0;
    uint8_t m_createFlag = 0;
    uint64_t m_multiId = 0;
    bool m_countsAsMobile = false;
    uint32_t m_effectMode = 0;
    uint8_t m_effectFlag = 0;
};
