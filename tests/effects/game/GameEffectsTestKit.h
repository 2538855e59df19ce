// The game effects' suites' recorders: effect instances and definitions that write what happens to
// them into one journal, the effects' settings, targeting and world answered from fields, the info
// log, and a fixture that installs them with the game's playback and empties the active list after
// each test.
#pragma once

#include "effects/game/ActiveEffects.h"
#include "effects/game/GameEffectsServices.h"
#include "effects/game/QMEffectPlayback.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/world/BareEffect.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/objects/IQMObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace effectkit
{
using Journal = std::vector<std::string>;

// An instance that journals "<tag> <operation>" and finishes when told.
class TaggedEffect final : public BareEffect
{
public:
    TaggedEffect(Journal& journal, std::string name) : tag(std::move(name)), m_journal(journal) {}
    bool Start() override
    {
        ++starts;
        m_journal.push_back(tag + " start");
        return true;
    }
    bool Stop() override
    {
        m_journal.push_back(tag + " stop");
        return true;
    }
    bool Update(float seconds) override
    {
        ++updates;
        lastSeconds = seconds;
        m_journal.push_back(tag + " update");
        if (finishAfterUpdates > 0 && updates >= finishAfterUpdates)
            finished = true;
        return true;
    }
    bool IsFinished() const override { return finished; }
    bool Shutdown() override
    {
        ++shutdowns;
        m_journal.push_back(tag + " shutdown");
        return true;
    }
    void SetPosition(const NiPoint3& point) override
    {
        BareEffect::SetPosition(point);
        m_journal.push_back(tag + " place");
    }
    void SetCellPosition(const QMCellPosition& value) override { cell = value; }
    void SetUpdateLimit(int32_t updates) override { updateLimit = updates; }

    std::string tag;
    int starts = 0;
    int updates = 0;
    int shutdowns = 0;
    int finishAfterUpdates = 0;
    int32_t updateLimit = -1;
    float lastSeconds = -1.0f;
    bool finished = false;
    QMCellPosition cell{-1, -1, -1};

private:
    Journal& m_journal;
};

// A definition of a kind no playback knows, whose instances it makes itself: a tagged effect, or
// a failure (with or without an instance), or success with nothing.
class TaggedDefinition final : public IQMEffectDefinition
{
public:
    enum Outcome
    {
        kMakes,
        kFails,
        kFailsWithInstance,
        kMakesNothing,
    };
    TaggedDefinition(Journal& journal, std::string tag, Outcome outcome = kMakes)
        : m_journal(journal), m_tag(std::move(tag)), m_outcome(outcome)
    {
    }
    bool Apply(IQMObject*) override { return false; }
    bool CreateInstance(IQMObject* object, std::shared_ptr<IQMEffect>& effect) override
    {
        m_journal.push_back(m_tag + " made");
        objects.push_back(object);
        effect.reset();
        if (m_outcome == kMakes || m_outcome == kFailsWithInstance)
        {
            auto made = std::make_shared<TaggedEffect>(m_journal, m_tag);
            instances.push_back(made);
            effect = made;
        }
        return m_outcome == kMakes || m_outcome == kMakesNothing;
    }
    int32_t GetType() const override { return 100; }

    std::vector<IQMObject*> objects;
    std::vector<std::shared_ptr<TaggedEffect>> instances;

private:
    Journal& m_journal;
    std::string m_tag;
    Outcome m_outcome;
};

class FieldSettings final : public IGameEffectsSettings
{
public:
    uint32_t GetParticleDetailLevel() override { return detailLevel; }
    uint32_t GetParticleFilter() override { return particleFilter; }
    uint32_t GetEffectsFilter() override { return effectsFilter; }
    bool AreEffectSoundsEnabled() override { return soundsEnabled; }

    uint32_t detailLevel = 3;
    uint32_t particleFilter = 3;
    uint32_t effectsFilter = 0;
    bool soundsEnabled = true;
};

class FieldTargeting final : public IGameEffectsTargeting
{
public:
    uint32_t GetCurrentTargetId() override { return targetId; }
    uint32_t targetId = 0;
};

class FieldWorld final : public IGameEffectsWorld
{
public:
    std::shared_ptr<IQMObject> FindObject(uint32_t id) override
    {
        auto found = objects.find(id);
        return found != objects.end() ? found->second : nullptr;
    }
    uint64_t GetPlayerId() override { return playerId; }
    bool IsInParty(uint32_t id) override { return party.count(id) != 0; }
    std::shared_ptr<IQMEffectDefinitionCollection> GetEffectCollection(uint32_t id) override
    {
        requested.push_back(id);
        auto found = collections.find(id);
        return found != collections.end() ? found->second : nullptr;
    }

    uint8_t GetSeason() override { return season; }
    bool IsSeasonalArtEnabled() override { return seasonalArt; }

    std::map<uint32_t, std::shared_ptr<IQMObject>> objects;
    uint64_t playerId = 0;
    uint8_t season = 1;
    bool seasonalArt = false;
    std::set<uint32_t> party;
    std::map<uint32_t, std::shared_ptr<BinaryQMEffectDefinitionCollection>> collections;
    std::vector<uint32_t> requested;
};

class InfoLog final : public IWorldViewerShell
{
public:
    void DebugPrint(const char* text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

class GameEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallEffectPlayback(); }
    void TearDown() override
    {
        ClearActiveEffects();
        RemoveEffectPlayback();
    }

    std::shared_ptr<TaggedDefinition> Tagged(const std::string& tag,
                                             TaggedDefinition::Outcome outcome = TaggedDefinition::kMakes)
    {
        return std::make_shared<TaggedDefinition>(journal, tag, outcome);
    }
    // A collection asset of these definitions under the id.
    void AddCollection(uint32_t id, const std::vector<std::shared_ptr<IQMEffectDefinition>>& definitions)
    {
        auto collection = std::make_shared<BinaryQMEffectDefinitionCollection>();
        for (const std::shared_ptr<IQMEffectDefinition>& definition : definitions)
            collection->Append(definition);
        world.collections[id] = collection;
    }

    Journal journal;
    FieldSettings settings;
    FieldTargeting targeting;
    FieldWorld world;
    InfoLog log;
    ScopedService<IGameEffectsSettings> m_settingsSlot{&settings};
    ScopedService<IGameEffectsTargeting> m_targetingSlot{&targeting};
    ScopedService<IGameEffectsWorld> m_worldSlot{&world};
    ScopedService<IWorldViewerShell> m_logSlot{&log};
};
} // namespace effectkit
