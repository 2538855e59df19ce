// The scene node every runnable effect of the framework derives (emitter, dynamic and
// post-process effects): a life cycle of initialise, update by elapsed time, start for a
// duration, stop and an active test. The manager that owns an effect drops it once it is no
// longer active after an update. Main thread only.
#pragma once

#include "engine/core/NiNode.h"

#include <cstdint>

class Effect : public NiNode
{
    NiDeclareRTTI;

public:
    Effect();
    ~Effect() override;

    // Prepares the effect's resources; false when the effect cannot run.
    virtual bool Initialize() = 0;
    // Advances by the elapsed milliseconds; false once the effect has finished.
    virtual bool Update(uint32_t elapsedMs) = 0;
    // An extension point no effect of the framework fills.
    virtual void Hook() {}
    // Starts for the duration; the flag means what the derived effect says.
    virtual bool Start(float seconds, bool flag) = 0;
    virtual bool Stop() = 0;
    virtual bool IsActive() const { return m_active; }
    virtual float GetDefaultDuration() const { return m_defaultDuration; }

    // The index of the item the effect runs in its group; -1 while it runs none.
    int32_t GetItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int32_t index) { m_itemIndex = index; }
    // While false, an emitter run by this effect neither emits, moves nor redraws its particles.
    bool GetUpdatesEnabled() const { return m_updatesEnabled; }
    void SetUpdatesEnabled(bool enabled) { m_updatesEnabled = enabled; }
    // Set: the next emitter update still runs, then clears this flag and the updates, so the
    // effect freezes one frame later.
    bool GetPauseAfterNextUpdate() const { return m_pauseAfterNextUpdate; }
    void SetPauseAfterNextUpdate(bool pause) { m_pauseAfterNextUpdate = pause; }

protected:
    void SetActive(bool active) { m_active = active; }
    void SetDefaultDuration(float seconds) { m_defaultDuration = seconds; }

private:
    int32_t m_itemIndex = -1;
    bool m_active = false;
    float m_defaultDuration = 1.0f;
    bool m_updatesEnabled = true;
    bool m_pauseAfterNextUpdate = false;
};

NiSmartPointer(Effect);
