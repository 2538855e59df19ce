// The test shard's dialogs step lays a book, a chest, two pouches, a spellbook and a dye tub on the
// ground around the player, each at its own cell's ground height. Drawn through the world viewer,
// each shows in its own colour where it stands, on ground that showed before it came: none lies
// under the terrain of the cells in front of it.
#include "tests/support/render/WorldFrameFixture.h"

#include "render/components/QMObjectComponentSprite.h"
#include "tools/datalib/DemoArtData.h"
#include "tools/shardlib/ScriptedDialogs.h"
#include "world/objects/IQMObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace grounditemsframe
{
// Twice the usual frame at the closest zoom: the smallest item covers some twenty pixels.
constexpr uint32_t kFrameWidth = 640;
constexpr uint32_t kFrameHeight = 480;

class GroundItemsFrameGlTest : public qm::test::WorldFrameFixture
{
protected:
    GroundItemsFrameGlTest()
    {
        m_shell.frameWidth = kFrameWidth;
        m_shell.frameHeight = kFrameHeight;
    }

    // The window pixel in the middle of an item's quad; false while it has none.
    bool ItemMiddle(uint32_t serial, int32_t& x, int32_t& y)
    {
        const QMObjectPtr item = m_world.manager->FindObject(serial);
        const auto sprite =
            item != nullptr
                ? std::dynamic_pointer_cast<QMObjectComponentSprite>(item->GetComponent(kComponentGraphics))
                : nullptr;
        NiPoint3 corners[4];
        if (sprite == nullptr || !sprite->GetPickCorners(corners))
            return false;
        return m_viewer->WorldToScreen((corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f, x, y);
    }
};

struct GroundItem
{
    const char* what;
    uint32_t serial;
    int32_t dx; // the cell beside the player's the step puts it on
    int32_t dy;
    uint32_t colour; // its art's 0xAARRGGBB
};

uint32_t ArtColour(uint32_t graphic)
{
    for (const DemoItemArt& art : DemoItemArtList())
    {
        if (art.artId == graphic)
            return art.colour;
    }
    return 0;
}

TEST_F(GroundItemsFrameGlTest, TheDialogItemsShowOnTheGroundAroundThePlayer)
{
    using namespace scripted_dialogs;
    const GroundItem items[] = {
        {"book", kBook, 0, 2, ArtColour(0x0F40)},
        {"chest", kChest, 1, 1, ArtColour(0x0E42)},
        {"own trade pouch", kMyTradeBox, 0, -2, ArtColour(0x0E79)},
        {"partner's trade pouch", kTheirTradeBox, 0, -3, ArtColour(0x0E79)},
        {"spellbook", kSpellbook, -1, 2, ArtColour(0x0F40)},
        {"dye tub", kDyeTub, 1, -1, ArtColour(kDyeTubGraphic)},
    };
    StreamAroundPlayer();
    FeedScriptedWorldItems();
    m_viewer->SetZoom(kMinZoom);
    const qm::test::Image before = DrawFrame();

    // The step's items as the shard sends them (the rest of the step opens windows).
    ShardConfig config;
    config.playerX = static_cast<uint16_t>(kPlayerX);
    config.playerY = static_cast<uint16_t>(kPlayerY);
    std::vector<MessageBytes> placed;
    for (const MessageBytes& message : BuildDialogStepMessages(config))
    {
        if (!message.empty() && message[0] == 0x1A)
            placed.push_back(message);
    }
    ASSERT_EQ(placed.size(), std::size(items));
    FeedMessages(placed);
    const qm::test::Image after = DrawFrame();
    ASSERT_EQ(after.width, kFrameWidth);

    for (const GroundItem& item : items)
    {
        SCOPED_TRACE(item.what);
        ASSERT_NE(item.colour, 0u);
        const QMObjectPtr object = m_world.manager->FindObject(item.serial);
        ASSERT_NE(object, nullptr);
        // On its cell beside the player, at that cell's ground height.
        const int32_t cellX = kPlayerX + item.dx;
        const int32_t cellY = kPlayerY + item.dy;
        EXPECT_EQ(object->GetPosition().x, cellX);
        EXPECT_EQ(object->GetPosition().y, cellY);
        EXPECT_EQ(object->GetPosition().z, m_manager->GetTerrainZ(cellX, cellY));
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_TRUE(ItemMiddle(item.serial, x, y));
        ASSERT_TRUE(x >= 0 && y >= 0 && x < static_cast<int32_t>(kFrameWidth) &&
                    y < static_cast<int32_t>(kFrameHeight));
        const uint8_t* const shown = after.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        const uint8_t* const ground = before.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        // The art's middle row is lit at 0.85 of its colour (tools/datalib's item art).
        for (int channel = 0; channel < 3; ++channel)
        {
            const int expected = static_cast<int>(((item.colour >> (16 - 8 * channel)) & 0xFFu) * 0.85f);
            EXPECT_NEAR(shown[channel], expected, 6) << "channel " << channel << " at " << x << "," << y;
        }
        const int change =
            std::abs(shown[0] - ground[0]) + std::abs(shown[1] - ground[1]) + std::abs(shown[2] - ground[2]);
        EXPECT_GT(change, 60) << "the ground there looked the same before";
    }
}
} // namespace grounditemsframe
