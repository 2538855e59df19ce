// The chat and radar models: the chat text of an object's chat-text component, and the part of
// the radar texture the radar window shows, nothing before the radar texture exists.
#include "MiniModelTestSupport.h"

#include "core/static/ServiceSlot.h"
#include "game_ui/minimodels/ChatRadarModels.h"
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

// The radar texture's answer, as the test sets it.
class FixedRadarView final : public qm_minimodels::IRadarTextureView
{
public:
    qm_minimodels::RadarTextureCoordinates GetTextureCoordinates() const override { return coordinates; }
    qm_minimodels::RadarTextureCoordinates coordinates;
};

TEST_F(RadarModel, NothingBeforeTheRadarTextureAndItsCoordinatesAfterwards)
{
    Listen(11);
    ASSERT_TRUE(Run("RegisterWindowData(11, 0)"));
    EXPECT_TRUE(IsNil("WindowData.Radar.TexCoordX"));
    qm_minimodels::UpdateMiniModel(&Table(), 11, 0);
    EXPECT_EQ(Heard(), "") << "no radar, no event";
    EXPECT_TRUE(IsNil("WindowData.Radar.TexScale"));

    FixedRadarView radar;
    ScopedService<qm_minimodels::IRadarTextureView> installed(&radar);
    const struct
    {
        int32_t x, y;
        float scale, rotation;
        double texX, texY;
    } cases[] = {
        {28, 28, 0.7505f, 45.0f, 28.0, 28.0},
        {0, 300, 3.0f, 0.0f, 0.0, 300.0},
        // A view beyond the texture's edge: the unsigned 32-bit number.
        {-50, 0, 1.0f, 90.0f, 4294967246.0, 0.0},
    };
    for (const auto& c : cases)
    {
        radar.coordinates = {c.x, c.y, c.scale, c.rotation};
        qm_minimodels::UpdateMiniModel(&Table(), 11, 0);
        EXPECT_EQ(Heard(), "11:0");
        ASSERT_TRUE(Run("Heard = {}"));
        EXPECT_EQ(Number("WindowData.Radar.TexCoordX"), c.texX) << c.x;
        EXPECT_EQ(Number("WindowData.Radar.TexCoordY"), c.texY) << c.y;
        EXPECT_EQ(Number("WindowData.Radar.TexScale"), static_cast<double>(c.scale));
        EXPECT_EQ(Number("WindowData.Radar.TexRotation"), static_cast<double>(c.rotation));
    }
}
} // namespace
} // namespace MiniModelTest
