// Recorders for what the container manager and the world-state messages call: the game
// interface's windows, script number, mini-models and item properties, the effects, the audio,
// the world viewer's death and light presentation, the gumps, and a mobile animation. Each writes
// one line per call into a shared log.
#pragma once

#include "tests/support/world/QuietComponents.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/WorldStateServices.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class WorldStateLog
{
public:
    void Add(std::string line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool Has(const std::string& line) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& entry : m_lines)
        {
            if (entry == line)
            {
                return true;
            }
        }
        return false;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class RecordingGameInterface final : public IGameInterfaceAccess
{
public:
    explicit RecordingGameInterface(WorldStateLog& log) : m_log(log) {}
    void UpdateMiniModel(uint64_t id, int32_t type) override
    {
        m_log.Add("model " + std::to_string(type) + " " + std::to_string(id));
    }
    void QueueMiniModelUpdate(int32_t, uint64_t) override {}
    bool HasFreeformContainerTexture(uint64_t) override { return false; }
    void AddToFreeformContainer(uint64_t, uint64_t) override {}
    void RemoveFromFreeformContainer(uint64_t, uint64_t) override {}
    bool OpenNumberedWindow(uint64_t id, const char* templateName) override
    {
        m_log.Add("open window " + std::string(templateName) + "_" + std::to_string(id));
        return windowsExist;
    }
    void DestroyWindowIfExists(const std::string& name) override { m_log.Add("destroy window " + name); }
    void SetLuaVariableUShort(const char* name, uint16_t value) override
    {
        m_log.Add(std::string(name) + " = " + std::to_string(value));
    }
    void QueueItemPropertiesRefresh(uint64_t id) override { m_log.Add("properties " + std::to_string(id)); }

    bool windowsExist = true;

private:
    WorldStateLog& m_log;
};

class RecordingWorldState final : public IWorldStateEffects,
                                  public IWorldStateAudio,
                                  public IWorldStateViewer,
                                  public IWorldStateGumps
{
public:
    explicit RecordingWorldState(WorldStateLog& log) : m_log(log) {}
    bool PlayServerEffect(const QMEffectRequest& request) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        effects.push_back(request);
        return true;
    }
    void SetWeather(int32_t type) override { m_log.Add("weather " + std::to_string(type)); }
    void PlaySoundEffect(uint32_t sound) override { m_log.Add("sound " + std::to_string(sound)); }
    void PlayMusic(uint32_t track) override { m_log.Add("music " + std::to_string(track)); }
    void StartFadeToDeath(const std::shared_ptr<IQMObject>& player) override
    {
        m_log.Add(std::string("fade to death") + (player != nullptr ? "" : " without player"));
    }
    void SetLightLevel(float value) override
    {
        lightLevels.push_back(value);
        m_log.Add("light " + Format(value));
    }
    void SetNightSightLevel(float value) override
    {
        nightSight.push_back(value);
        m_log.Add("night sight " + Format(value));
    }
    void CloseDisposableGumps() override { m_log.Add("close gumps"); }

    std::vector<QMEffectRequest> Effects()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return effects;
    }

    std::vector<QMEffectRequest> effects;
    std::vector<float> lightLevels;
    std::vector<float> nightSight;

private:
    static std::string Format(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(value));
        return text;
    }
    WorldStateLog& m_log;
    std::mutex m_mutex;
};

// Installs the world-state recorder and the game interface for a scope.
class ScopedWorldStateRecorders
{
public:
    ScopedWorldStateRecorders()
        : m_previousInterface(ServiceSlot<IGameInterfaceAccess>::GetInstalled()), m_effects(&state),
          m_audio(&state), m_viewer(&state), m_gumps(&state)
    {
        ServiceSlot<IGameInterfaceAccess>::Install(&gameInterface);
    }
    ~ScopedWorldStateRecorders()
    {
        if (ServiceSlot<IGameInterfaceAccess>::GetInstalled() == &gameInterface)
        {
            ServiceSlot<IGameInterfaceAccess>::Install(m_previousInterface);
        }
    }
    ScopedWorldStateRecorders(const ScopedWorldStateRecorders&) = delete;
    ScopedWorldStateRecorders& operator=(const ScopedWorldStateRecorders&) = delete;

    WorldStateLog log;
    RecordingGameInterface gameInterface{log};
    RecordingWorldState state{log};

private:
    IGameInterfaceAccess* m_previousInterface;
    ScopedService<IWorldStateEffects> m_effects;
    ScopedService<IWorldStateAudio> m_audio;
    ScopedService<IWorldStateViewer> m_viewer;
    ScopedService<IWorldStateGumps> m_gumps;
};

// A mobile animation that records the server's animations.
class RecordingMobileAnimation final : public QuietGraphics<IQMMobileAnimation>
{
public:
    RecordingMobileAnimation(WorldStateLog& log, std::shared_ptr<const QMAnimationSequence> sequence)
        : QuietGraphics(kGraphicsMobileAnimation), m_log(log), m_sequence(std::move(sequence))
    {
    }
    int32_t GetShownDirection() const override { return 0; }
    void SetShownDirection(int32_t) override {}
    bool SetStance(int32_t) override { return true; }
    void Refresh() override {}
    std::shared_ptr<const QMAnimationSequence> GetAnimationSequence() const override { return m_sequence; }
    void PlayAction(uint32_t action) override { m_log.Add("action " + std::to_string(action)); }
    void PlayNewAnimation(uint16_t type, uint16_t action, uint8_t variant) override
    {
        m_log.Add("new animation " + std::to_string(type) + " " + std::to_string(action) + " " +
                  std::to_string(variant));
    }
    void PlayDeath(uint32_t variant) override { m_log.Add("death " + std::to_string(variant)); }

private:
    WorldStateLog& m_log;
    std::shared_ptr<const QMAnimationSequence> m_sequence;
};
