// The emitters of one compiled particle script: the first is compiled from the file, the others
// are clones sharing its sequences, so that several effects can run the script at once. Held by
// the particle manager's script cache and by every EmitterEffect that runs it.
#pragma once

#include "engine/core/NiObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Emitter;
class EmitterEffect;
class ParticleSystemManager;

class EmitterGroup : public NiObject
{
public:
    EmitterGroup();
    ~EmitterGroup() override;

    // Compiles the script file into the first emitter; the message says why not.
    bool Load(const char* path, std::string& message);
    // Starts the first idle emitter (ten clones more when none is idle) and queues it with the
    // manager; its index, or -1.
    int32_t StartEmitter(float emitTime, bool useMinimumEmitTime);
    // Starts the emitter again unless it is still active; false for a negative index or an
    // active emitter.
    bool RestartEmitter(int32_t index, float emitTime, bool useMinimumEmitTime);
    // Stops the emitter; its StayAtEmitter particles vanish, the others live on.
    void StopEmitter(int32_t index);
    void SetEmitterEffect(int32_t index, EmitterEffect* effect);
    bool IsEmitterActive(int32_t index) const;

    ParticleSystemManager* GetOwner() const { return m_owner; }
    // Also detaches the emitters from a manager that goes away.
    void SetOwner(ParticleSystemManager* owner);
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    uint32_t GetEmitterCount() const { return static_cast<uint32_t>(m_emitters.size()); }
    Emitter* GetEmitter(int32_t index) const;

private:
    bool IsValidIndex(int32_t index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_emitters.size();
    }
    // Starts the emitter when it is idle; false when it is queued or running.
    bool StartIdle(Emitter& emitter, float emitTime, bool useMinimumEmitTime);

    ParticleSystemManager* m_owner = nullptr;
    std::string m_name;
    std::vector<std::unique_ptr<Emitter>> m_emitters;
};

NiSmartPointer(EmitterGroup);
