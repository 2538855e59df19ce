// Boats: the server moves a multi one cell step at a time (0xF6) and names the cells of
// everything on board. A mover slides the multi and its passengers from the old to the new cell
// over the step's duration, then lands them exactly, keeps the world's and the grid's centres with
// the player on board and tells the passengers' movement components that they are carried. The
// registry holds one mover per moving multi and advances them once per frame on the main thread.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QMObjectComponentMovement;
class QMObjectManager;

using MultiPassengerMap = std::map<uint64_t, QMCellPosition>;

class MultiMover
{
public:
    static constexpr int32_t kFirstInvalidSpeed = 5;
    static constexpr float kStepNudge = 75.0f;
    static constexpr float kCarriedNudge = 20.0f;

    explicit MultiMover(uint64_t id) : m_id(id) {}

    // Seconds a step takes at a speed; 0 for speed 0 and for the invalid speeds.
    static float GetStepDuration(int32_t speed);

    // Its multi exists with a multi component and the speed is below 5.
    bool IsValid() const;
    // Completes a running step, then starts one towards the position with the passengers of
    // the map (the multi's own entry included); false when the mover or its multi is gone.
    bool StartStep(int32_t speed, const QMCellPosition& position, const MultiPassengerMap& positions);
    // Runs the step for the time; true on the first frame of a step and on the frame that
    // completes it.
    bool Advance(float time);
    // A moving mover stops where it is.
    void Stop();

    void SetPassenger(uint64_t id, const QMCellPosition& position)
    {
        m_passengers[id] = position;
        m_carriedVersion = kCarriedStale;
    }
    void ErasePassenger(uint64_t id)
    {
        m_passengers.erase(id);
        m_carriedVersion = kCarriedStale;
    }

    uint64_t GetId() const { return m_id; }
    int32_t GetSpeed() const { return m_speed; }
    float GetElapsed() const { return m_elapsed; }
    float GetNudge() const { return m_nudge; }
    const NiPoint3& GetStart() const { return m_start; }
    const NiPoint3& GetEnd() const { return m_end; }
    const MultiPassengerMap& GetPassengers() const { return m_passengers; }

private:
    // A passenger's object as the object manager had it when the passengers were last looked up.
    struct Carried
    {
        uint64_t id;
        QMObjectPtr object;
        // Its movement component (may be null) while its components stay as they were.
        std::shared_ptr<QMObjectComponentMovement> movement;
        uint64_t componentsVersion;
    };
    static constexpr uint64_t kCarriedStale = 0;

    void CompleteStep();
    // Looks the passengers' objects up again (every frame of a step would otherwise search the
    // object map once per passenger).
    void FindCarried(QMObjectManager& objects);
    // Lets go of the objects between steps, so that a deleted passenger is not kept alive.
    void ReleaseCarried();

    uint64_t m_id = 0;
    int32_t m_speed = 0;
    NiPoint3 m_start{0.0f, 0.0f, 0.0f};
    NiPoint3 m_end{0.0f, 0.0f, 0.0f};
    float m_elapsed = 0.0f;
    MultiPassengerMap m_passengers;
    float m_nudge = 0.0f;
    // In id order, valid while the object manager's directory version equals m_carriedVersion.
    std::vector<Carried> m_carried;
    uint64_t m_carriedVersion = kCarriedStale;
    bool m_movingCarried = false;
};

class MultiMoverRegistry
{
public:
    MultiMoverRegistry() = default;
    MultiMoverRegistry(const MultiMoverRegistry&) = delete;
    MultiMoverRegistry& operator=(const MultiMoverRegistry&) = delete;

    // A stopped mover stored under the id; null (and nothing stored) when the multi does not
    // exist or has no multi component.
    MultiMover* Create(uint64_t id);
    MultiMover* Find(uint64_t id);
    MultiMover* FindOrCreate(uint64_t id);
    // A mover kept alive for a caller whose work may remove it from the registry (a step that
    // moves the grid can delete the multi); null when there is none.
    std::shared_ptr<MultiMover> Hold(uint64_t id);
    // Speed and nudge become 0 when the mover moves.
    void Stop(uint64_t id);
    // The multi is gone for good: its mover stops and leaves the registry.
    void Remove(uint64_t id);
    // An object that came to rest on a moving multi boards it at the cell.
    void AddPassenger(uint64_t carrierId, uint64_t passengerId, const QMCellPosition& position);
    // A mobile reported off its place on the carrier leaves it.
    void RemovePassenger(uint64_t carrierId, uint64_t passengerId);
    // 0 without a mover.
    float GetNudge(uint64_t carrierId);
    // Advances every valid moving mover in id order; sets the radar's redraw flag and answers
    // true when any of them started or completed a step.
    bool Update(float seconds);

    size_t GetMoverCount() const { return m_movers.size(); }

private:
    std::map<uint64_t, std::shared_ptr<MultiMover>> m_movers;
};

// The process-wide registry, created at start-up and deleted at shutdown.
MultiMoverRegistry* CreateMultiMoverRegistry();
MultiMoverRegistry* GetMultiMoverRegistry();
void DestroyMultiMoverRegistry();
