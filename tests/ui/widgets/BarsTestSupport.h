// A UI host whose window factory is the real resource factory, with templates read from loose
// files, for the tests of the widgets assembled from other templates (scrollbars, scroll windows,
// slider bars, status bars).
#pragma once

#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "tests/support/AssetTestData.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace BarsTest
{
// "<AbsPoint .../>" sizes and anchors in template text.
inline std::string Size(int width, int height)
{
    return "<Size><AbsPoint x=\"" + std::to_string(width) + "\" y=\"" + std::to_string(height) +
           "\"/></Size>";
}

inline std::string TopLeftAt(int x, int y)
{
    return R"(<Anchors><Anchor point="topleft" relativePoint="topleft"><AbsPoint x=")" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) + "\"/></Anchor></Anchors>";
}

class BarsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CorvUi::GetDefinitionRegistry().Clear();
        resources = std::make_unique<CorvUi::InterfaceResources>();
        ui = std::make_unique<CorvUi::CorvelInterface>(working.Folder() / "logs",
                                                       [] { return CorvUi::UiWallTime{}; });
        CorvUi::InterfaceServices services;
        services.events = &bus;
        resources->Install(services);
        services.readFile = [](const std::string&, std::string&) { return false; };
        ASSERT_TRUE(ui->Initialize(services));
        ui->SetScreenSize(800.0f, 600.0f);
        ui->SetTopLevelPassThrough(true);
    }
    void TearDown() override
    {
        ui.reset();
        resources.reset();
        CorvUi::GetDefinitionRegistry().Clear();
    }

    // Reads the windows (the text inside `Windows`) as one template file (each file is read once).
    void LoadTemplates(const std::string& windows, const std::string& file = "bars.xml")
    {
        ASSERT_TRUE(working.Folder().WriteFile("ui/" + file, "<I><Windows>" + windows + "</Windows></I>"));
        ASSERT_TRUE(resources->LoadResources("ui", "ui", file));
    }

    // A top-level window of the loaded templates, laid out.
    template <class W = CorvUi::Window> W& Create(const std::string& name)
    {
        CorvUi::Window* window = ui->CreateWindow(name, true);
        EXPECT_NE(window, nullptr) << name;
        if (window == nullptr)
            throw std::runtime_error("no window " + name);
        ui->GetRootWindow()->ProcessLayout();
        auto* typed = dynamic_cast<W*>(window);
        EXPECT_NE(typed, nullptr) << name;
        if (typed == nullptr)
            throw std::runtime_error("window of another class: " + name);
        return *typed;
    }

    CorvUi::Window* Find(const std::string& name) { return ui->FindWindow(name); }

    bool Run(const std::string& lua) { return ui->GetLuaHost()->RunString(lua.c_str(), lua.size(), "test"); }
    std::string Global(const std::string& expression)
    {
        EXPECT_TRUE(Run("TestValue = tostring(" + expression + ")"));
        LuaScriptHost& host = *ui->GetLuaHost();
        LuaVariablePath path;
        host.MakeVariablePath(0, path, "TestValue");
        LuaData value;
        EXPECT_TRUE(host.ReadAtPath(path, LuaData::kString, value)) << expression;
        return std::string(value.GetString());
    }
    double Number(const std::string& expression) { return std::stod(Global(expression)); }
    bool LogContains(const std::string& part)
    {
        CorvUi::TextLog& log = ui->GetUiLog();
        for (size_t i = 0; i < log.GetEntryCount(); ++i)
        {
            std::string narrow;
            for (char16_t c : log.GetEntry(i).text)
                narrow += static_cast<char>(c);
            if (narrow.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    ScopedWorkingFolder working;
    InterfaceTest::TestBus bus;
    std::unique_ptr<CorvUi::InterfaceResources> resources;
    std::unique_ptr<CorvUi::CorvelInterface> ui;
};
} // namespace BarsTest
