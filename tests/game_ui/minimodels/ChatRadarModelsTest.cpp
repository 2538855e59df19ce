// The chat and radar models: the chat text of an object's chat-text component, and the part of
// the radar texture the radar window shows, nothing before the radar texture exists.
#include "MiniModelTestSupport.h"

#include "game_ui/gumps/StandInRadarTexture.h"
#include "world/objects/QMObjectComponentChatText.h"

namespace MiniModelTest
{
namespace
{
using ChatModel = MiniModelFixture;

TEST_F(ChatModel, AnObjectsChatTextIsWrittenAndNothingWithoutIt)
{
    AddObject(0x2001, 0x0EED, nullptr);
    auto talker = AddObject(0x2002, 0x0EED, nullptr);
    auto chat = std::make_shared<QMObjectComponentChatText>();
    chat->Attach(talker, nullptr);
    chat->SetText(u"Ahoy there");
    talker->AddComponent(kComponentChatText, chat);
    Listen(7);

    ASSERT_TRUE(Run("RegisterWindowData(7, 8193)"));
    EXPECT_TRUE(IsNil("WindowData.Chat[8193] and WindowData.Chat[8193].Text"));
    ASSERT_TRUE(Run("RegisterWindowData(7, 8194)"));
    EXPECT_EQ(String("tostring(WindowData.Chat[8194].Text)"), "Ahoy there");
    qm_minimodels::UpdateMiniModel(&Table(), 7, 0x2001);
    EXPECT_EQ(Heard(), "") << "no chat text, no event";
    qm_minimodels::UpdateMiniModel(&Table(), 7, 0x2002);
    EXPECT_EQ(Heard(), "7:8194");
}

using RadarModel = MiniModelFixture;

TEST_F(RadarModel, NothingBeforeTheRadarTextureAndItsViewAfterwards)
{
    Listen(11);
    ASSERT_TRUE(Run("RegisterWindowData(11, 0)"));
    EXPECT_TRUE(IsNil("WindowData.Radar.TexCoordX"));
    EXPECT_TRUE(IsNil("WindowData.Radar.TexScale"));

    qm_gumps::StandInRadarTexture* radar = qm_gumps::CreateStandInRadarTexture();
    radar->SetCentre(100, 100);
    EXPECT_EQ(Heard(), "11:0");
    EXPECT_EQ(Number("WindowData.Radar.TexCoordX"), 0.0);
    EXPECT_EQ(Number("WindowData.Radar.TexCoordY"), 0.0);
    EXPECT_EQ(Number("WindowData.Radar.TexScale"), 1.0);
    EXPECT_EQ(Number("WindowData.Radar.TexRotation"), 45.0);

    const struct
    {
        int32_t centreX, centreY, firstRow, firstColumn;
        uint32_t viewWidth, viewHeight;
        double texX, texY;
    } cases[] = {
        {300, 250, 40, 100, 200, 200, 100.0, 110.0},
        {300, 250, 0, 0, 101, 51, 250.0, 225.0},
        // Nearer the edge than half the view: the unsigned 32-bit difference.
        {50, 100, 0, 0, 200, 200, 4294967246.0, 0.0},
    };
    for (const auto& c : cases)
    {
        radar->SetViewSize(c.viewWidth, c.viewHeight);
        radar->SetCoveredArea(c.firstRow, c.firstColumn);
        radar->SetCentre(c.centreX, c.centreY);
        EXPECT_EQ(Number("WindowData.Radar.TexCoordX"), c.texX) << c.centreX;
        EXPECT_EQ(Number("WindowData.Radar.TexCoordY"), c.texY) << c.centreY;
    }
    radar->SetScale(2.5f);
    radar->SetRotation(90.0f);
    EXPECT_EQ(Number("WindowData.Radar.TexScale"), 2.5);
    EXPECT_EQ(Number("WindowData.Radar.TexRotation"), 90.0);
    qm_gumps::DestroyStandInRadarTexture();
    EXPECT_EQ(qm_minimodels::GetRadarTextureView(), nullptr);
}
} // namespace
} // namespace MiniModelTest
