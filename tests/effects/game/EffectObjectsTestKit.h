// The tile and projectile effects' suites' world: object definitions by graphic, objects with and
// without an effects component, the explosion sound's recorder and the world-object services the
// private objects call; the active list is emptied after each test.
#pragma once

#include "GameEffectsTestKit.h"

#include "audio/AudioSoundEffects.h"
#include "render/components/QMObjectComponentEffects.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <map>
#include <memory>
#include <vector>

namespace effectkit
{
class FieldDefinitions final : public IObjectManagerDefinitions
{
public:
    std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t type) override
    {
        auto found = definitions.find(type);
        return found != definitions.end() ? found->second : nullptr;
    }
    std::shared_ptr<QMObjectDefinition>& Add(uint32_t graphic)
    {
        auto& definition = definitions[graphic];
        definition = std::make_shared<QMObjectDefinition>();
        definition->SetArtId(graphic);
        return definition;
    }
    std::map<uint32_t, std::shared_ptr<QMObjectDefinition>> definitions;
};

struct PlayedSound
{
    uint16_t number;
    uint8_t kind;
    QMCellPosition cell;
};

class SoundRecorder final : public IAudioSoundEffects
{
public:
    std::shared_ptr<IPlayingSound> PlaySoundEffect(uint16_t number, uint8_t kind, int32_t x, int32_t y,
                                                   int32_t z) override
    {
        played.push_back({number, kind, {x, y, z}});
        return nullptr;
    }
    std::vector<PlayedSound> played;
};

class EffectObjectsTest : public GameEffectsTest
{
protected:
    void TearDown() override
    {
        ClearActiveEffects();
        for (const std::shared_ptr<QMObjectComponentEffects>& component : m_components)
            component->Detach();
        GameEffectsTest::TearDown();
    }

    std::shared_ptr<QMObject> AddObject(uint32_t id, QMCellPosition cell, bool withEffects)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetPosition(cell);
        if (withEffects)
        {
            auto component = std::make_shared<QMObjectComponentEffects>();
            component->Attach(object, nullptr);
            object->AddComponent(kComponentEffects, component);
            m_components.push_back(component);
        }
        world.objects[id] = object;
        return object;
    }
    static std::shared_ptr<QMObjectComponentEffects> EffectsOf(const IQMObject& object)
    {
        return std::dynamic_pointer_cast<QMObjectComponentEffects>(object.GetComponent(kComponentEffects));
    }

    ScopedFakeObjectWorld m_objectWorld;
    FieldDefinitions definitions;
    SoundRecorder sounds;
    ScopedService<IObjectManagerDefinitions> m_definitionsSlot{&definitions};
    ScopedService<IAudioSoundEffects> m_soundsSlot{&sounds};
    std::vector<std::shared_ptr<QMObjectComponentEffects>> m_components;
};
} // namespace effectkit
