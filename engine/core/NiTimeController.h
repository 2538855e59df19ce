// Base of the engine's animation controllers: the target they drive, their place in the target's
// controller list, and the mapping of application time to controller time (frequency, phase,
// key range, cycle type, direction).
#pragma once

#include "engine/core/NiObject.h"

#include <cfloat>
#include <cstdint>

class NiObjectNET;
class NiTimeController;
NiSmartPointer(NiTimeController);

class NiTimeController : public NiObject
{
    NiDeclareRTTI;

public:
    enum AnimType : uint16_t
    {
        APP_TIME = 0,
        APP_INIT = 1,
    };
    enum CycleType : uint16_t
    {
        LOOP = 0,
        REVERSE = 1,
        CLAMP = 2,
    };

    static constexpr uint16_t kAnimTypeMask = 0x0001;
    static constexpr uint16_t kCycleTypeMask = 0x0006;
    static constexpr uint16_t kCycleTypePos = 1;
    static constexpr uint16_t kActiveMask = 0x0008;
    static constexpr uint16_t kDirectionMask = 0x0010;
    // The controller's scaled time is tracked (set on every loaded controller).
    static constexpr uint16_t kScaledTimeMask = 0x0040;
    // The next update runs even when the times did not change.
    static constexpr uint16_t kForceUpdateMask = 0x0080;
    // Cycle CLAMP, active, and bit 6.
    static constexpr uint16_t kDefaultFlags = 0x004C;

    NiTimeController();
    ~NiTimeController() override;

    virtual void Start(float time = -FLT_MAX);
    virtual void Stop();
    virtual void Update(float time) = 0;
    virtual void SetTarget(NiObjectNET* target);
    virtual bool IsTransformController() const { return false; }
    virtual bool ChangesGeometryData() const { return false; }
    // The controller time for an application time.
    virtual float ComputeScaledTime(float time);
    // Called on each controller of a geometry just before it is drawn.
    virtual void OnPreDisplay() {}
    virtual bool IsStreamable() const { return true; }
    // Whether the target has the class this controller drives.
    virtual bool IsTargetValid(NiObjectNET* target) const = 0;

    NiObjectNET* GetTarget() const { return m_pkTarget; }
    NiTimeController* GetNext() const { return m_spNext; }
    void SetNext(NiTimeController* next) { m_spNext = next; }

    uint16_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint16_t flags) { m_uFlags = flags; }
    AnimType GetAnimType() const { return static_cast<AnimType>(m_uFlags & kAnimTypeMask); }
    void SetAnimType(AnimType type)
    {
        m_uFlags = static_cast<uint16_t>((m_uFlags & ~kAnimTypeMask) | (type & 1u));
    }
    CycleType GetCycleType() const
    {
        return static_cast<CycleType>((m_uFlags & kCycleTypeMask) >> kCycleTypePos);
    }
    void SetCycleType(CycleType type)
    {
        m_uFlags =
            static_cast<uint16_t>((m_uFlags & ~kCycleTypeMask) | ((type << kCycleTypePos) & kCycleTypeMask));
    }
    bool GetActive() const { return (m_uFlags & kActiveMask) != 0; }
    void SetActive(bool active) { SetBit(kActiveMask, active); }
    bool GetPlayBackwards() const { return (m_uFlags & kDirectionMask) != 0; }
    void SetPlayBackwards(bool backwards) { SetBit(kDirectionMask, backwards); }

    float GetFrequency() const { return m_fFrequency; }
    void SetFrequency(float frequency) { m_fFrequency = frequency; }
    float GetPhase() const { return m_fPhase; }
    void SetPhase(float phase) { m_fPhase = phase; }
    float GetBeginKeyTime() const { return m_fLoKeyTime; }
    void SetBeginKeyTime(float time) { m_fLoKeyTime = time; }
    float GetEndKeyTime() const { return m_fHiKeyTime; }
    void SetEndKeyTime(float time) { m_fHiKeyTime = time; }
    float GetStartTime() const { return m_fStartTime; }
    float GetLastTime() const { return m_fLastTime; }
    float GetScaledTimeAccumulator() const { return m_fScaledTime; }
    // The controller time the last update that was not skipped evaluated at.
    float GetScaledTime() const { return m_fSpareTime; }
    void SetScaledTime(float time) { m_fSpareTime = time; }
    // The skip test every controller update makes: true when the controller is inactive, or
    // neither the application time nor the scaled time changed and no update was forced.
    bool ShouldSkipUpdate(float time);

    // Start or stop every controller of an object, then of its properties and children.
    static void StartAnimations(NiObjectNET* object);
    static void StartAnimations(NiObjectNET* object, float time);
    static void StopAnimations(NiObjectNET* object);

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    // Cuts a chain of next controllers that a file closed into a loop.
    void PostLinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    void CopyMembers(NiTimeController* dest, NiCloningProcess& cloning);

    void SetBit(uint16_t mask, bool on)
    {
        m_uFlags = static_cast<uint16_t>(on ? (m_uFlags | mask) : (m_uFlags & ~mask));
    }

    NiTimeController* GetFirstStreamableNext() const;

    uint16_t m_uFlags = kDefaultFlags;
    float m_fFrequency = 1.0f;
    float m_fPhase = 0.0f;
    float m_fLoKeyTime = FLT_MAX;
    float m_fHiKeyTime = -FLT_MAX;
    float m_fStartTime = -FLT_MAX;
    float m_fLastTime = -FLT_MAX;
    float m_fScaledTime = 0.0f;
    float m_fSpareTime = -FLT_MAX;
    NiObjectNET* m_pkTarget = nullptr;
    NiTimeControllerPtr m_spNext;
};
