// What the paperdoll texture tests share: the engine, a world of fake objects and definitions,
// paperdoll frame sets built in memory, a script host for SystemData and a publisher that keeps
// the UI's runtime textures.
#pragma once

#include "game_ui/scenes/PaperdollTextures.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptVarSetters.h"
#include "tests/game_ui/scenes/UITextureTestSupport.h"
#include "tests/support/BlobBytes.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "tools/datalib/MobFrameTableWriter.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PaperdollTest
{
constexpr uint32_t kBodyType = 10000400;
constexpr uint8_t kBodyColour = 1;
constexpr uint8_t kShirtColour = 2;
constexpr uint8_t kCloakColour = 3;

// A frame of one palette index over its whole rectangle.
inline MobFrameImageRecord SolidFrame(uint16_t group, uint16_t id, int16_t left, int16_t top, int16_t right,
                                      int16_t bottom, uint8_t index)
{
    MobFrameImageRecord frame;
    frame.key = group;
    frame.number = id;
    frame.left = left;
    frame.top = top;
    frame.right = right;
    frame.bottom = bottom;
    frame.runs =
        EncodeMobFrameRuns(right - left, bottom - top,
                           std::vector<uint8_t>(static_cast<size_t>((right - left) * (bottom - top)), index));
    return frame;
}

// Frames sorted by (group, id) into a frame set with a four-colour palette.
inline std::shared_ptr<QMMobFrameSet> MakeFrameSet(std::vector<MobFrameImageRecord> frames)
{
    std::sort(frames.begin(), frames.end(),
              [](const MobFrameImageRecord& a, const MobFrameImageRecord& b)
              { return a.key != b.key ? a.key < b.key : a.number < b.number; });
    MobFrameTableRecord table;
    table.palette = {{0, 0, 0, 0xFF}, {200, 150, 100, 0xFF}, {10, 20, 240, 0xFF}, {30, 200, 30, 0xFF}};
    table.frames = std::move(frames);
    auto set = std::make_shared<QMMobFrameSet>(MakeBlobFromBytes(WriteMobFrameTable(table)));
    uint32_t cursor = 0;
    bool ok = true;
    set->Read(cursor, ok);
    return set;
}

class PaperdollFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaperdollTextures::Clear();
        PaperdollTextures::SetArtStyleFlag(0);
        ASSERT_TRUE(host.OpenState());
        SetScriptVarHost(&host);
        auto body = world.world.AddDefinition(kBodyType);
        body->properties[10] = 0;
    }
    void TearDown() override
    {
        PaperdollTextures::Clear();
        PaperdollTextures::SetArtStyleFlag(0);
        SetScriptVarHost(nullptr);
    }

    std::shared_ptr<QMObject> AddObject(uint64_t id, uint32_t type, uint32_t hue)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(id);
        object->SetType(type);
        object->SetHue(hue);
        world.world.objects[id] = object;
        return object;
    }
    std::shared_ptr<QMObjectComponentEquipment> AddMobile(uint64_t id, uint32_t type = kBodyType,
                                                          uint32_t hue = 0)
    {
        auto mobile = AddObject(id, type, hue);
        auto equipment = std::make_shared<QMObjectComponentEquipment>();
        equipment->Attach(mobile, nullptr);
        mobile->AddComponent(kComponentEquipment, equipment);
        return equipment;
    }
    // An item type whose paperdoll art id is `art`.
    std::shared_ptr<FakeObjectDefinition> AddItemType(uint32_t type, uint32_t art)
    {
        auto definition = world.world.AddDefinition(type);
        definition->SetArtId(art);
        return definition;
    }
    void Wear(QMObjectComponentEquipment& equipment, uint64_t itemId, uint32_t type, uint32_t hue,
              int32_t layer)
    {
        AddObject(itemId, type, hue);
        equipment.SetLayerItem(itemId, layer);
    }
    double Number(const std::string& dotted)
    {
        LuaVariablePath path;
        double value = -1.0;
        if (!host.MakeVariablePath(0, path, dotted.c_str()) || !host.ReadNumber(path, value))
            return -1.0;
        return value;
    }
    double Published(int32_t id, const char* field)
    {
        return Number("SystemData.PaperdollTexture[" + std::to_string(id) + "]." + field);
    }

    // The engine first: the textures made go before it stops.
    qm::test::SpriteArtEngine engine;
    ScopedFakeObjectWorld world;
    LuaScriptHost host;
    UITextureTest::RecordingPublisher publisher;
    ScopedService<qm_scenes::IUiTexturePublisher> installed{&publisher};
};
} // namespace PaperdollTest
