// ModSettings.xml: the version gate on every element, booleans and floats, the order of the
// written layouts, and writing and reading back.
#include "ui/mods/UiModuleSettings.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
using CorvUi::UiModuleSettings;

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ModSettingsFile, ARootWithoutVersionOneChangesNothing)
{
    for (const char* root : {R"(<UiModuleSettings enabled="true" lastLoadedVersion="9"/>)",
                             R"(<UiModuleSettings xmlVersion="2.0" enabled="true" lastLoadedVersion="9"/>)"})
    {
        UiModuleSettings settings;
        EXPECT_TRUE(CorvUi::ReadSettingsText(settings, root));
        EXPECT_FALSE(settings.enabled) << root;
        EXPECT_EQ(settings.lastLoadedVersion, "") << root;
    }
}

TEST(ModSettingsFile, BooleansAreTrueOnlyForTheWordTrue)
{
    const std::pair<const char*, bool> cases[] = {
        {"TRUE", true}, {"true", true}, {"1", false}, {"yes", false}};
    for (const auto& [value, expected] : cases)
    {
        UiModuleSettings settings;
        settings.enabled = !expected;
        ASSERT_TRUE(CorvUi::ReadSettingsText(
            settings, std::string(R"(<UiModuleSettings XMLVERSION="1.0" Enabled=")") + value + "\"/>"));
        EXPECT_EQ(settings.enabled, expected) << value;
    }
}

TEST(ModSettingsFile, LayoutsWithoutVersionAreSkippedAndTheLaterOfTwoNamesWins)
{
    UiModuleSettings settings;
    settings.windows["Kept"].sizeX = 7.0f;
    ASSERT_TRUE(CorvUi::ReadSettingsText(settings, R"(<UiModuleSettings xmlVersion="1.0"><Windows>
        <WindowSettings name="Skipped" sizeX="1"/>
        <WindowSettings xmlVersion="1.0" name="Twice" sizeX="1" alpha="0.5"/>
        <WindowSettings xmlVersion="1.0" name="Twice" sizeX="2" sizeY="bad">
          <Anchors><WindowAnchor xmlVersion="1.0" point="top" relativeTo="Root" relativePoint="bottom" xOffset="3.5" yOffset="-2"/>
                   <WindowAnchor point="left"/></Anchors></WindowSettings>
        </Windows></UiModuleSettings>)"));
    EXPECT_EQ(settings.windows.count("Skipped"), 0u);
    ASSERT_EQ(settings.windows.count("Twice"), 1u);
    const CorvUi::WindowSettings& twice = settings.windows["Twice"];
    EXPECT_EQ(twice.sizeX, 2.0f);
    EXPECT_EQ(twice.sizeY, 0.0f);
    EXPECT_EQ(twice.alpha, 1.0f);
    // No scale attribute: 0.
    EXPECT_EQ(twice.scale, 0.0f);
    ASSERT_EQ(twice.anchors.size(), 2u);
    EXPECT_EQ(twice.anchors[0].point, "top");
    EXPECT_EQ(twice.anchors[0].relativeTo, "Root");
    EXPECT_EQ(twice.anchors[0].relativePoint, "bottom");
    EXPECT_EQ(twice.anchors[0].xOffset, 3.5f);
    EXPECT_EQ(twice.anchors[0].yOffset, -2.0f);
    // An anchor without a version keeps its defaults.
    EXPECT_EQ(twice.anchors[1].point, "");
    EXPECT_EQ(settings.windows["Kept"].sizeX, 7.0f);
}

TEST(ModSettingsFile, UnparsableTextLeavesTheRecordAsItWas)
{
    UiModuleSettings settings;
    settings.lastLoadedVersion = "keep";
    EXPECT_FALSE(
        CorvUi::ReadSettingsText(settings, R"(<UiModuleSettings xmlVersion="1.0" lastLoadedVersion="x")"));
    EXPECT_EQ(settings.lastLoadedVersion, "keep");
    EXPECT_FALSE(CorvUi::ReadSettingsFile(settings, "no/such/ModSettings.xml"));
}

TEST(ModSettingsFile, AnEmptyRecordWritesEmptyWindowsAndLayoutsGoInNameOrder)
{
    ScopedTempFolder folder;
    const std::string path = folder.Path() + "/deep/er/ModSettings.xml";
    UiModuleSettings settings;
    ASSERT_TRUE(CorvUi::WriteSettingsFile(settings, path.c_str()));
    const std::string empty = FileText(path);
    EXPECT_NE(empty.find(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)"), std::string::npos);
    EXPECT_NE(
        empty.find(
            R"(<UiModuleSettings xmlVersion="1.0" enabled="false" lastLoadedVersion="" messagingEnabled="false">)"),
        std::string::npos)
        << empty;
    EXPECT_NE(empty.find("<Windows />"), std::string::npos) << empty;

    settings.windows["Zeta"].name = "Zeta";
    settings.windows["Alpha"].name = "Alpha";
    ASSERT_TRUE(CorvUi::WriteSettingsFile(settings, path.c_str()));
    const std::string two = FileText(path);
    const size_t alpha = two.find(
        R"(<WindowSettings xmlVersion="1.0" name="Alpha" sizeX="0.000000" sizeY="0.000000" movable="false" alpha="1.000000" fontAlpha="1.000000" scale="0.000000" showing="true">)");
    const size_t zeta = two.find(R"(name="Zeta")");
    ASSERT_NE(alpha, std::string::npos) << two;
    ASSERT_NE(zeta, std::string::npos);
    EXPECT_LT(alpha, zeta);
    EXPECT_NE(two.find("<Anchors />"), std::string::npos);
}

TEST(ModSettingsFile, WritingAndReadingBackKeepsEverythingButTheTestAnchor)
{
    ScopedTempFolder folder;
    const std::string path = folder.Path() + "/ModSettings.xml";
    UiModuleSettings written;
    written.enabled = true;
    written.lastLoadedVersion = "1.2 beta";
    written.messagingEnabled = true;
    written.testAnchor.point = "center";
    CorvUi::WindowSettings& layout = written.windows["Win"];
    layout = {"Win", 120.5f, 80.0f,
              true,  0.25f,  0.75f,
              1.5f,  false,  {{"topleft", "bottomright", "Root", 10.0f, -4.25f}}};
    ASSERT_TRUE(CorvUi::WriteSettingsFile(written, path.c_str()));
    UiModuleSettings read;
    ASSERT_TRUE(CorvUi::ReadSettingsFile(read, path.c_str()));
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.lastLoadedVersion, "1.2 beta");
    EXPECT_TRUE(read.messagingEnabled);
    EXPECT_EQ(read.testAnchor.point, "");
    ASSERT_EQ(read.windows.count("Win"), 1u);
    const CorvUi::WindowSettings& back = read.windows["Win"];
    EXPECT_EQ(back.sizeX, 120.5f);
    EXPECT_EQ(back.sizeY, 80.0f);
    EXPECT_TRUE(back.movable);
    EXPECT_EQ(back.alpha, 0.25f);
    EXPECT_EQ(back.fontAlpha, 0.75f);
    EXPECT_EQ(back.scale, 1.5f);
    EXPECT_FALSE(back.showing);
    ASSERT_EQ(back.anchors.size(), 1u);
    EXPECT_EQ(back.anchors[0].point, "topleft");
    EXPECT_EQ(back.anchors[0].relativePoint, "bottomright");
    EXPECT_EQ(back.anchors[0].relativeTo, "Root");
    EXPECT_EQ(back.anchors[0].yOffset, -4.25f);
}

TEST(ModSettingsFile, AFailedSaveIsReportedAsAFailure)
{
    ScopedTempFolder folder;
    // A file stands where the folder would be.
    ASSERT_TRUE(folder.WriteFile("blocked", "x"));
    const std::string path = folder.Path() + "/blocked/ModSettings.xml";
    EXPECT_FALSE(CorvUi::WriteSettingsFile(UiModuleSettings{}, path.c_str()));
    EXPECT_FALSE(CorvUi::WriteSettingsFile(UiModuleSettings{}, ""));
    EXPECT_FALSE(CorvUi::WriteSettingsFile(UiModuleSettings{}, nullptr));
}
} // namespace
