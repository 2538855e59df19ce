// The multi component (type 11) of a house or boat object: it links the object to its built
// multi and its collection, keeps the multi's cell bounds, and passes the object's moves and
// hue on to the built multi.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "world/objects/IQMObjectComponent.h"
#include "world/objects/ObjectTypes.h"

#include <atomic>
#include <optional>

class QMMultiStatics;
class QMMultiCollection;

class QMObjectComponentMulti final : public IQMObjectComponent,
                                     public std::enable_shared_from_this<QMObjectComponentMulti>
{
public:
    explicit QMObjectComponentMulti(uint32_t collectionId);

    // Fails when no built multi can be had for the object.
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    bool Detach() override { return true; }
    int32_t GetType() const override;
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t change) override;

    std::shared_ptr<QMMultiStatics> GetBuiltMulti();
    std::shared_ptr<QMMultiCollection> GetMultiDefinition();
    void UpdateBounds();
    // How many cells (x, y) lies outside the bounds along the farther axis; 0 inside.
    uint32_t DistanceOutside(int32_t x, int32_t y) const;
    // Within the collection's radius (or the wider given one) plus 24 cells on both axes.
    bool IsNearby(int32_t x, int32_t y, std::optional<int32_t> wideningRadius = std::nullopt);
    void CheckVisibility(int32_t x, int32_t y, std::optional<int32_t> wideningRadius, bool& show, bool& hide);

    void SyncCellPosition(const QMCellPosition& position);
    void SyncWorldPosition(const NiPoint3& position);
    void SyncHue(uint32_t hue);

    bool IsFrozen() const { return m_frozen; }
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    bool IsSeenAgain() const { return m_seenAgain; }
    void SetSeenAgain(bool seenAgain) { m_seenAgain = seenAgain; }
    QMCellPosition GetPosition() const { return m_position; }
    NiPoint3 GetWorldPosition() const { return m_worldPosition; }
    uint64_t GetOwnerId() const { return m_ownerId; }
    uint32_t GetCollectionId() const { return m_collectionId; }
    uint32_t GetChangedFlag() const { return m_changedFlag; }
    void SetChangedFlag(uint32_t value) { m_changedFlag = value; }
    // The bounds are read by the multi builders' threads while the main thread moves the multi:
    // each is atomic (a reader may meet the old and the new rectangle mixed, never a torn value).
    int32_t GetMinX() const { return m_minX.load(std::memory_order_relaxed); }
    int32_t GetMaxX() const { return m_maxX.load(std::memory_order_relaxed); }
    int32_t GetMinY() const { return m_minY.load(std::memory_order_relaxed); }
    int32_t GetMaxY() const { return m_maxY.load(std::memory_order_relaxed); }

private:
    bool m_frozen = false;
    bool m_seenAgain = false;
    std::weak_ptr<IQMObject> m_owner;
    QMCellPosition m_position;
    NiPoint3 m_worldPosition{0.0f, 0.0f, 0.0f};
    uint64_t m_ownerId = 0;
    uint32_t m_collectionId = 0;
    std::weak_ptr<QMMultiStatics> m_built;
    std::weak_ptr<QMMultiCollection> m_collection;
    uint32_t m_changedFlag = 0;
    std::atomic<int32_t> m_minX{0};
    std::atomic<int32_t> m_maxX{0};
    std::atomic<int32_t> m_minY{0};
    std::atomic<int32_t> m_maxY{0};
};
