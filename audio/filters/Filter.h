// The base of the audio filters that shape how samples sound: its id (the hash of its name), its
// active flag, its sample stage and the count of sounds that list it. The kinds over the sound
// library's filter providers are not built yet: until then only this base exists.
#pragma once

#include <cstdint>

namespace plat::sound
{
class Voice;
}

class Filter
{
public:
    using SampleHandle = plat::sound::Voice*;
    static constexpr int32_t kNoStage = 10;

    explicit Filter(uint32_t id, bool global = false, bool roomFilter = false);
    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // An activated filter without a stage asks the manager for one.
    virtual void SetActive(bool active);
    virtual void Detach(SampleHandle sample);
    virtual void Update(SampleHandle sample, float distanceSq, bool is3D);
    virtual void Attach(SampleHandle sample, bool is3D);
    virtual void OpenProvider();
    virtual void CloseProvider();

    uint32_t GetId() const { return m_id; }
    bool IsActive() const { return m_active; }
    bool IsGlobal() const { return m_global; }
    bool IsRoomFilter() const { return m_roomFilter; }
    bool IsEax() const { return m_eax; }
    int32_t GetStage() const { return m_stage; }
    void SetStage(int32_t stage) { m_stage = stage; }
    int32_t GetUserCount() const { return m_userCount; }
    void SetUserCount(int32_t count) { m_userCount = count; }

private:
    uint32_t m_id;
    bool m_active = false;
    bool m_global;
    bool m_roomFilter;
    bool m_eax = false;
    int32_t m_userCount = 0;
    int32_t m_stage = kNoStage;
};

// One filter in a sound's list, and whether the sound wants it on.
struct FilterEntry
{
    Filter* filter = nullptr;
    uint8_t enabled = 0;
};
