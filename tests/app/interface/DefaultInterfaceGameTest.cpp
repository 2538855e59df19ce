// The default interface in the game: what the shard says appears in the chat window and the chat
// box sends a line with Enter; the menu bar opens the player's paperdoll with his picture, which
// names the worn item under the mouse, and the radar, which shows the map around the player with
// the shard's house and changes its level when zoomed; a switched setting is applied and saved
// with the character's settings when the client ends.
#include "DefaultInterfaceFixture.h"

#include "app/settings/UserSettings.h"
#include "core/geometry/Dxt1Block.h"
#include "game_ui/scenes/PaperdollTexture.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "game_ui/scenes/RadarTexture.h"
#include "tools/datalib/DemoFacetImage.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/ScriptedWorldMultis.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/TextEditBox.h"
#include "ui/widgets/TextLogDisplay.h"
#include "world/multis/QMMultiManager.h"
#include "world/multis/QMMultiStatics.h"

#include <fstream>
#include <sstream>

namespace defaultui
{
namespace
{
constexpr uint32_t kWarden = 0x00004321;

void PutGameU16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

// 0xAE: a mobile's speech in wide text on the say channel.
std::vector<uint8_t> SpeechMessage(uint32_t speaker, const std::string& name, const std::u16string& text)
{
    std::vector<uint8_t> bytes = {0xAE, 0, 0};
    PutGameU16(bytes, static_cast<uint16_t>(speaker >> 16));
    PutGameU16(bytes, static_cast<uint16_t>(speaker));
    PutGameU16(bytes, 400);
    bytes.push_back(0);
    PutGameU16(bytes, 0x0034);
    PutGameU16(bytes, 3);
    for (const char c : std::string("ENU\0", 4))
        bytes.push_back(static_cast<uint8_t>(c));
    for (size_t i = 0; i < 30; ++i)
        bytes.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    for (const char16_t unit : text)
        PutGameU16(bytes, unit);
    PutGameU16(bytes, 0);
    bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[2] = static_cast<uint8_t>(bytes.size());
    return bytes;
}

// Greets the player as he enters the world.
class GreetingShard final : public TestShard
{
public:
    using TestShard::TestShard;

protected:
    void OnWorldEntered(GameLink& link) override
    {
        TestShard::OnWorldEntered(link);
        link.Send(SpeechMessage(kWarden, "Warden", u"Welcome to the keep"));
    }
};

bool ChatShows(const std::u16string& text)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    auto* display =
        dynamic_cast<CorvUi::TextLogDisplay*>(ui != nullptr ? ui->FindWindow("ChatWindowLog") : nullptr);
    if (display == nullptr || !display->IsVisible())
        return false;
    for (const CorvUi::TextLogDisplay::Entry& entry : display->GetEntries())
    {
        if (CorvUi::TextLogDisplay::EntryText(entry).find(text) != std::u16string::npos &&
            display->IsShown(entry))
            return true;
    }
    return false;
}

TEST_F(DefaultInterfaceTest, TheShardsSpeechAppearsInTheChatWindowAndEnterSendsTheTypedLine)
{
    StartShard(std::make_unique<GreetingShard>(config));
    std::vector<std::u16string> history;
    std::u16string left = u"<none>";
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the greeting in the chat window",
                     [] { return ChatShows(u"[Warden]: Welcome to the keep"); },
                     [] { Click("ChatWindowContainerTextInput"); }});
    steps.push_back({"the chat box focused",
                     [] { return Ui()->GetFocusWindow() == Find("ChatWindowContainerTextInput"); },
                     [] { Type("well met"); }});
    steps.push_back({"the line typed", [] { return true; }, [] { Key(kKeyEnter); }});
    steps.push_back({"the line taken", [] { return Ui()->GetFocusWindow() == nullptr; },
                     [&]
                     {
                         auto* box = dynamic_cast<CorvUi::TextEditBox*>(Find("ChatWindowContainerTextInput"));
                         ASSERT_NE(box, nullptr);
                         left = box->GetText();
                         history.assign(box->GetHistory().begin(), box->GetHistory().end());
                     }});
    steps.push_back({"the speech request at the shard",
                     [this] { return shard->CountMessages(true, 0xAD) == 1; }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    // SendChat sent the line as speech (0xAD): its text in wide characters, high byte first.
    std::string spoken;
    for (const ShardRecord& record : shard->GetTranscript())
    {
        if (record.game && !record.bytes.empty() && record.bytes[0] == 0xAD)
        {
            for (size_t i = 1; i + 1 < record.bytes.size(); ++i)
            {
                if (record.bytes[i] == 0 && record.bytes[i + 1] >= 0x20 && record.bytes[i + 1] < 0x7F)
                    spoken.push_back(static_cast<char>(record.bytes[i + 1]));
            }
        }
    }
    EXPECT_NE(spoken.find("well met"), std::string::npos) << spoken;
    EXPECT_EQ(left, u"") << "the box empties once the line is taken";
    EXPECT_EQ(history, std::vector<std::u16string>{u"well met"});
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

// The radar's image bytes; empty without a radar.
std::vector<uint8_t> RadarImage()
{
    const qm_scenes::RadarTexture* radar = qm_scenes::FindRadarTexture();
    if (radar == nullptr || radar->GetPixels() == nullptr)
        return {};
    const NiPixelData& pixels = *radar->GetPixels();
    return std::vector<uint8_t>(pixels.GetPixels(0), pixels.GetPixels(0) + pixels.GetSizeInBytes(0));
}

// True when the radar's level-0 image shows a part of the shard's house in its radar colour
// (the demonstration data's tiles are white).
bool RadarShowsTheHouse()
{
    const qm_scenes::RadarTexture* radar = qm_scenes::FindRadarTexture();
    QMMultiManager* multis = GetMultiManager();
    const std::shared_ptr<QMMultiStatics> house =
        multis != nullptr ? multis->FindVisibleMulti(scripted_world::kHouse) : nullptr;
    if (radar == nullptr || !radar->IsValid() || radar->GetLevel() != 0 || house == nullptr)
        return false;
    MultiCellMap templates;
    MultiCellMap fixed;
    house->CopyCellMaps(templates, fixed);
    for (const MultiCellMap* parts : {&templates, &fixed})
    {
        for (const auto& [key, entries] : *parts)
        {
            if (entries.empty() || entries.front().object == nullptr)
                continue;
            const QMCellPosition cell = entries.front().object->GetPosition();
            const qm_maps::MapWindow& covered = radar->GetCovered();
            if (cell.x < covered.left || cell.x >= covered.right || cell.y < covered.top ||
                cell.y >= covered.bottom)
                continue;
            const auto column = static_cast<uint32_t>(cell.x - covered.left);
            const auto row = static_cast<uint32_t>(cell.y - covered.top);
            const NiPixelData& pixels = *radar->GetPixels();
            uint8_t decoded[64];
            DecodeDxt1Block(pixels.GetPixels(0) + ((row / 4) * (pixels.GetWidth(0) / 4) + column / 4) * 8,
                            decoded);
            const uint8_t* colour = decoded + ((row % 4) * 4 + column % 4) * 4;
            return colour[0] > 200 && colour[1] > 200 && colour[2] > 200;
        }
    }
    return false;
}

TEST_F(DefaultInterfaceTest, TheMenuBarOpensThePlayersPaperdollAndTheRadar)
{
    ASSERT_TRUE(WriteDemoFacetImage((m_root / "facet00.dds").string()));
    config.houseStep = true;
    StartShard();
    const std::string paperdoll = "PaperdollWindow" + std::to_string(config.playerSerial);
    const uint64_t player = config.playerSerial;
    qm::test::Image frame;
    bool read = false;
    CorvUi::UiRect picture;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the menu bar", [] { return Showing("MenuBarPaperdoll"); }, [] { Click("MenuBarPaperdoll"); }});
    // The player's picture in the shirt the scripted world dresses him in; then the mouse over a
    // pixel the shirt drew.
    steps.push_back({"the paperdoll with its picture",
                     [paperdoll, player]
                     {
                         const auto texture = PaperdollTextures::FindTexture(player);
                         return Showing(paperdoll) && Showing(paperdoll + "Title") &&
                                Showing(paperdoll + "Picture") && texture != nullptr &&
                                std::count(texture->GetMask().begin(), texture->GetMask().end(),
                                           scripted_world::kShirtLayer) > 0;
                     },
                     [&, paperdoll, player]
                     {
                         read = ReadFrame(frame);
                         picture = Find(paperdoll + "Picture")->GetScreenRect();
                         const auto texture = PaperdollTextures::FindTexture(player);
                         const auto& mask = texture->GetMask();
                         const size_t at = static_cast<size_t>(
                             std::find(mask.begin(), mask.end(), scripted_world::kShirtLayer) - mask.begin());
                         MoveMouse(
                             static_cast<int>(picture.left) + static_cast<int>(at % texture->GetMaskWidth()),
                             static_cast<int>(picture.top) + static_cast<int>(at / texture->GetMaskWidth()));
                     }});
    steps.push_back({"the shirt named under the mouse",
                     [paperdoll] { return LabelText(paperdoll + "Hover") == u"Item 0x1517"; },
                     [paperdoll] { Click(paperdoll + "Close"); }});
    steps.push_back({"the paperdoll closed",
                     [paperdoll] { return Find(paperdoll) != nullptr && !Showing(paperdoll); },
                     [] { Click("MenuBarPaperdoll"); }});
    steps.push_back(
        {"the paperdoll again", [paperdoll] { return Showing(paperdoll); }, [] { Click("MenuBarRadar"); }});
    // The radar around the player, with the house once it is built; then one step out.
    qm::test::Image radarFrame;
    bool radarRead = false;
    CorvUi::UiRect shown;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    uint32_t level = 0;
    steps.push_back({"the radar with the house",
                     [] { return Showing("RadarWindowMap") && RadarShowsTheHouse(); }, nullptr});
    steps.push_back({"the radar drawn", [] { return true; },
                     [&]
                     {
                         radarRead = ReadFrame(radarFrame);
                         shown = Find("RadarWindow")->GetScreenRect();
                         before = RadarImage();
                         Click("RadarWindowZoomOut");
                     }});
    steps.push_back({"the radar zoomed out",
                     []
                     {
                         const qm_scenes::RadarTexture* radar = qm_scenes::FindRadarTexture();
                         return radar != nullptr && radar->GetZoom() > 0.0f;
                     },
                     [&]
                     {
                         level = qm_scenes::FindRadarTexture()->GetLevel();
                         after = RadarImage();
                     }});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(level, 1u) << "zoom 0.25 cuts from the next level";
    ASSERT_FALSE(before.empty());
    EXPECT_NE(after, before);
    ASSERT_TRUE(radarRead);
    // The paperdoll window, still open behind the radar, and the world beside it, whose mobiles
    // walk on while the frame is read, show through the radar's panel by a few levels.
    qm::test::GoldenOptions behind;
    behind.tolerance = 6;
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "radar_house",
                                        CropTo(radarFrame, shown), behind));
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
    ASSERT_TRUE(read);
    // The picture's quad is placed by float arithmetic that rounds a sub-texel apart between
    // compilers (and, in the sanitizer build, between runs after other clients ran in the same
    // process); filtering then moves pixels by up to 5 levels.
    qm::test::GoldenOptions filtering;
    filtering.tolerance = 6;
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"),
                                        "paperdoll_player", CropTo(frame, picture), filtering));
}

TEST_F(DefaultInterfaceTest, ASwitchedSettingIsAppliedAndSavedWhenTheClientEnds)
{
    StartShard();
    ASSERT_FALSE(GetUserSettings().gameOptions.alwaysRun);
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the menu bar", [] { return Showing("MenuBarSettings"); }, [] { Click("MenuBarSettings"); }});
    steps.push_back({"the settings window", [] { return Showing("SettingsWindowOption1"); },
                     [] { Click("SettingsWindowOption1"); }});
    steps.push_back({"the switch on", [] { return LabelText("SettingsWindowOption1Label") == u"Always run"; },
                     [] { Click("SettingsWindowApply"); }});
    steps.push_back({"the setting applied", [] { return GetUserSettings().gameOptions.alwaysRun; }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    // The character's settings file (account/shard/character under the user's settings folder,
    // which the demonstration data's string table names) holds the switch.
    const std::filesystem::path settings = m_root / "documents" / "QMClient" / "Client" / "Settings";
    EXPECT_TRUE(std::filesystem::is_regular_file(settings / "UserSettings.xml"));
    bool saved = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
    {
        if (!entry.is_regular_file() || entry.file_size() > (1u << 20))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("<AlwaysRun enabled=\"true\"") == std::string::npos)
            continue;
        saved = true;
        EXPECT_EQ(entry.path().string().rfind(settings.string() + "/", 0), 0u) << entry.path();
    }
    EXPECT_TRUE(saved) << "no saved settings file switches AlwaysRun on";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

std::u16string SettingsButtonText(const std::string& name)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    const auto* button = dynamic_cast<const CorvUi::Button*>(ui != nullptr ? ui->FindWindow(name) : nullptr);
    return button != nullptr ? button->GetText() : u"<no button>";
}

// A first run on software drawing hides every server effect (particle filter 0): the settings
// window steps the filter on to all of them, turns the footstep sounds off, and "Apply" takes both.
TEST_F(DefaultInterfaceTest, TheSettingsWindowShowsServerEffectsAgainAndTurnsFootstepsOff)
{
    StartShard();
    GetUserSettings().graphics.particleFilter = 0;
    GetUserSettings().graphics.effectsFilter = 0;
    std::vector<std::u16string> shown;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the menu bar", [] { return Showing("MenuBarSettings"); }, [] { Click("MenuBarSettings"); }});
    steps.push_back({"the effects choice", [] { return Showing("SettingsWindowOption6"); },
                     [&]
                     {
                         shown.push_back(LabelText("SettingsWindowOption6Label"));
                         shown.push_back(SettingsButtonText("SettingsWindowOption6"));
                         Click("SettingsWindowOption6");
                     }});
    for (const char16_t* next : {u"Mine", u"Party", u"Places"})
        steps.push_back({"the choice " + std::string(next, next + std::char_traits<char16_t>::length(next)),
                         [next] { return SettingsButtonText("SettingsWindowOption6") == next; },
                         [] { Click("SettingsWindowOption6"); }});
    steps.push_back({"all effects", [] { return SettingsButtonText("SettingsWindowOption6") == u"All"; },
                     [&]
                     {
                         shown.push_back(LabelText("SettingsWindowOption7Label"));
                         shown.push_back(SettingsButtonText("SettingsWindowOption7"));
                         Click("SettingsWindowOption7");
                     }});
    steps.push_back({"footsteps off", [] { return SettingsButtonText("SettingsWindowOption7") == u"Off"; },
                     [] { Click("SettingsWindowApply"); }});
    steps.push_back(
        {"the settings applied", [] { return GetUserSettings().graphics.particleFilter == 3; }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(shown,
              (std::vector<std::u16string>{u"Server effects shown", u"None", u"Footstep sounds", u"On"}));
    EXPECT_EQ(GetUserSettings().graphics.effectsFilter & 1u, 1u) << "footsteps filtered";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

// A first run's world view takes 83 % by 93 % of the window from its top left; the menu bar and
// the hotbar stand in the margin on its right, clear of the world and of each other.
TEST_F(DefaultInterfaceTest, TheMenuBarAndTheHotbarStandInTheMarginBesideTheWorldView)
{
    StartShard();
    CorvUi::UiRect menu;
    CorvUi::UiRect hotbar;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the menu bar and the hotbar",
                     [] { return Showing("MenuBarQuit") && Showing("Hotbar1Button12"); },
                     [&]
                     {
                         menu = Find("MenuBarWindow")->GetScreenRect();
                         hotbar = Find("Hotbar1")->GetScreenRect();
                     }});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    const GraphicsSettings& graphics = GetUserSettings().graphics;
    EXPECT_FLOAT_EQ(graphics.viewportSize.x, 0.83f);
    EXPECT_FLOAT_EQ(graphics.viewportSize.y, 0.93f);
    const float worldRight = 800.0f * (graphics.viewportPos.x + graphics.viewportSize.x);
    for (const CorvUi::UiRect& rect : {menu, hotbar})
    {
        EXPECT_GE(rect.left, worldRight) << rect.left << "," << rect.top;
        EXPECT_LE(rect.right, 800.0f);
        EXPECT_GE(rect.top, 0.0f);
        EXPECT_LE(rect.bottom, 600.0f);
    }
    EXPECT_LE(menu.bottom, hotbar.top) << "the menu bar above the hotbar";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
