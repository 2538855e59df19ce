// The base of the audio filters that shape how samples sound: its name and id (the hash of the
// name), its kind's type name, the active, global, distance-driven, EAX and room flags, its sample
// stage and the count of sounds that list it. The kinds over the sound library's providers
// (FilterKinds.h) say what switching on, attaching and updating do.
#pragma once

#include <cstdint>
#include <string>

namespace plat::sound
{
class Voice;
class MixDriver;
} // namespace plat::sound

class Filter
{
public:
    using SampleHandle = plat::sound::Voice*;
    static constexpr int32_t kNoStage = 10;

    // The type name is the kind's; its hash is what the manager tells stage-less kinds by.
    Filter(const char* name, const char* typeName, bool roomFilter);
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

    const std::string& GetName() const { return m_name; }
    uint32_t GetId() const { return m_id; }
    const std::string& GetTypeName() const { return m_typeName; }
    uint32_t GetTypeHash() const { return m_typeHash; }
    bool IsActive() const { return m_active; }
    bool IsGlobal() const { return m_global; }
    void SetGlobal(bool global) { m_global = global; }
    bool IsDistanceDriven() const { return m_distanceDriven; }
    void SetDistanceDriven(bool on) { m_distanceDriven = on; }
    bool IsRoomFilter() const { return m_roomFilter; }
    bool IsEax() const { return m_eax; }
    void SetEax(bool eax) { m_eax = eax; }
    int32_t GetStage() const { return m_stage; }
    void SetStage(int32_t stage) { m_stage = stage; }
    int32_t GetUserCount() const { return m_userCount; }
    void SetUserCount(int32_t count) { m_userCount = count; }

protected:
    // The started sound system's driver, or null.
    static plat::sound::MixDriver* Driver();
    // Whether the sound system has EAX switched on.
    static bool IsEaxOn();
    // Sets the base's active flag only, for kinds whose switch-on does nothing else at all.
    void SetActiveFlag(bool active) { m_active = active; }

private:
    std::string m_name;
    uint32_t m_id;
    std::string m_typeName;
    uint32_t m_typeHash;
    bool m_active = false;
    bool m_global = false;
    bool m_distanceDriven = false;
    bool m_eax = false;
    bool m_roomFilter;
    int32_t m_userCount = 0;
    int32_t m_stage = kNoStage;
};

// One filter in a sound's list, and whether the sound wants it on.
struct FilterEntry
{
    Filter* filter = nullptr;
    uint8_t enabled = 0;
};
