// The interface through which all code reaches a world object: its protocol values, its
// components keyed by type id, and the change notifications it sends them. The operations keep
// one fixed order; QMObject is the only implementation.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "world/objects/IQMObjectComponent.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <memory>

class IQMMobileAnimation;

class IQMObject
{
public:
    virtual ~IQMObject() = default;
    virtual bool IsValid() const = 0;
    // Detaches every component, lowest type id first; each leaves the map before its Detach.
    virtual bool Destroy() = 0;
    virtual bool HasComponent(int32_t type) const = 0;
    virtual QMObjectComponentPtr GetComponent(int32_t type) const = 0;
    // False and no change when the type id is present.
    virtual bool AddComponent(int32_t type, QMObjectComponentPtr component) = 0;
    virtual bool RemoveComponent(int32_t type) = 0;
    // Changes whenever a component is added or removed: a caller that keeps a component it got
    // knows when to get it again.
    virtual uint64_t GetComponentsVersion() const = 0;
    virtual void NotifyChanged(int32_t change) = 0;
    virtual void SetId(uint64_t id) = 0;
    virtual uint64_t GetId() const = 0;
    virtual QMCellPosition GetPosition() const = 0;
    virtual void SetPosition(const QMCellPosition& position) = 0;
    virtual uint8_t GetFacet() const = 0;
    virtual void SetFacet(uint8_t facet) = 0;
    virtual NiPoint3 GetWorldPosition() const = 0;
    virtual void SetWorldPosition(const NiPoint3& position) = 0;
    virtual int32_t GetDirection() const = 0;
    virtual void SetDirection(int32_t direction) = 0;
    virtual int32_t GetDisplayDirection() const = 0;
    virtual void SetDisplayDirection(int32_t direction) = 0;
    virtual std::shared_ptr<IQMMobileAnimation> GetMobileAnimation() const = 0;
    virtual void SetHue(uint32_t hue) = 0;
    virtual uint32_t GetHue() const = 0;
    virtual void SetType(uint32_t type) = 0;
    virtual uint32_t GetType() const = 0;
    virtual void SetDisplayGraphic(uint32_t graphic) = 0;
    virtual uint32_t GetDisplayGraphic() const = 0;
    virtual void SetSequenceId(int32_t sequenceId) = 0;
    virtual int32_t GetSequenceId() const = 0;
    virtual void SetDefinitionByte(uint8_t value) = 0;
    virtual uint8_t GetDefinitionByte() const = 0;
    virtual void SetAmount(uint16_t amount) = 0;
    // The amount for stackable objects, else 1.
    virtual uint16_t GetStackAmount() const = 0;
    virtual uint16_t GetAmount() const = 0;
    virtual void SetContainerId(uint64_t id) = 0;
    virtual uint64_t GetContainerId() const = 0;
    virtual void SetGridIndex(uint32_t index) = 0;
    virtual uint32_t GetGridIndex() const = 0;
    virtual void SetWearerId(uint64_t id) = 0;
    virtual uint64_t GetWearerId() const = 0;
    virtual uint32_t GetStatusFlags() const = 0;
    virtual void SetStatusFlags(uint32_t flags) = 0;
    virtual bool IsFlying(bool ignoreSetting) const = 0;
    virtual bool IsInRange(int32_t range, const std::shared_ptr<IQMObject>& other) const = 0;
    virtual uint64_t GetFlags() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual bool IsStackable() const = 0;
    virtual bool HasFlagBit9() const = 0;
    virtual bool HasFlagBit10() const = 0;
    virtual bool HasFlagBit0() const = 0;
    virtual bool HasFlagBit28() const = 0;
    virtual bool IsMovable() const = 0;
    virtual bool HasFlagBit40() const = 0;
    virtual bool IsServerObject() const = 0;
    virtual bool HasUnassignedId() const = 0;
    virtual bool IsMobile() const = 0;
    virtual bool IsBandage() const = 0;
    virtual bool IsContainer() const = 0;
    virtual bool HasFlagBit1() const = 0;
    virtual void SetMultiId(uint64_t id) = 0;
    virtual uint64_t GetMultiId() const = 0;
    virtual bool HasMultiId() const = 0;
    virtual bool HasFlagBit38() const = 0;
    virtual void SetFlagBit38(bool on) = 0;
    virtual bool IsCorpse() const = 0;
    virtual void SetCorpse(bool corpse) = 0;
    virtual uint8_t GetPreviewFlag() const = 0;
    virtual void SetPreviewFlag(uint8_t value) = 0;
    virtual uint8_t GetAuxFlag() const = 0;
    virtual void SetAuxFlag(uint8_t value) = 0;
    virtual bool HasSequenceAction6() const = 0;
    // Sorting key among the objects of one cell.
    virtual int32_t GetDrawOrderKey() const = 0;
    virtual void SetStackIndex(int32_t index) = 0;
    virtual int32_t GetStackIndex() const = 0;
    virtual uint8_t GetCreateFlag() const = 0;
    virtual void SetCreateFlag(uint8_t value) = 0;
    virtual bool CountsAsMobile() const = 0;
    virtual void SetCountsAsMobile(bool value) = 0;
    virtual void SetEffectMode(uint32_t mode) = 0;
    virtual uint32_t GetEffectMode() const = 0;
    virtual void SetEffectFlag(uint8_t flag) = 0;
    virtual uint8_t GetEffectFlag() const = 0;
};

using QMObjectPtr = std::shared_ptr<IQMObject>;
