// The user's UI mods under the default interface: a sample mod in the user's interface folder
// shows its window beside the login screen, and a mod whose script fails is reported in the UI
// log while the interface goes on to log the user in.
#include "DefaultInterfaceFixture.h"

namespace defaultui
{
namespace
{
void WriteModFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST_F(DefaultInterfaceTest, ASampleModShowsItsWindowAndAFailingModLeavesTheInterfaceRunning)
{
    const std::filesystem::path folder = m_root / "UserInterface";
    WriteModFile(folder / "Sample" / "Sample.mod",
                 R"(<ModuleFile><UiMod name="Sample" version="1.0"><Files><File name="Sample.xml"/></Files>
                    <OnInitialize><CreateWindow name="SampleModWindow" show="true"/></OnInitialize></UiMod></ModuleFile>)");
    WriteModFile(folder / "Sample" / "Sample.xml",
                 R"(<Interface><Scripts><Script file="Sample.lua"/></Scripts><Windows>
                    <Window name="SampleModWindow"><Size><AbsPoint x="200" y="30"/></Size>
                      <Anchors><Anchor point="bottom" relativePoint="bottom"><AbsPoint x="0" y="-20"/></Anchor></Anchors>
                      <EventHandlers><EventHandler event="OnInitialize" function="SampleMod.Initialize"/></EventHandlers>
                      <Windows><Label name="SampleModWindowText" inherits="SkinLabelTemplate"/></Windows>
                    </Window></Windows></Interface>)");
    WriteModFile(folder / "Sample" / "Sample.lua",
                 "SampleMod = {} function SampleMod.Initialize() "
                 "LabelSetText('SampleModWindowText', towstring('Hello from a mod')) end");
    WriteModFile(folder / "Broken" / "Broken.mod",
                 R"(<ModuleFile><UiMod name="Broken" version="1.0"><Files><File name="Broken.lua"/></Files>
                    <OnInitialize><CallFunction name="BrokenMod.Start"/></OnInitialize></UiMod></ModuleFile>)");
    WriteModFile(folder / "Broken" / "Broken.lua",
                 "BrokenMod = {} function BrokenMod.Start() error('broken on purpose') end");

    StartShard();
    std::vector<Step> steps = {
        {"the sample mod's window",
         [] { return Showing("SampleModWindow") && LabelText("SampleModWindowText") == u"Hello from a mod"; },
         nullptr},
    };
    steps = Join(steps, LogInSteps("tester", "secret"));
    steps = Join(steps, EnterWorldSteps());
    steps.push_back({"the status bar", [] { return Showing("StatusWindow"); }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    // The failing mod is named in the log; nothing else failed.
    const std::vector<std::string> errors = UiLogErrors();
    EXPECT_FALSE(errors.empty()) << "the failing mod is reported";
    for (const std::string& line : errors)
        EXPECT_NE(line.find("roken"), std::string::npos) << line;
}
} // namespace
} // namespace defaultui
