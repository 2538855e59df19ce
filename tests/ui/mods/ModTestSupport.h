// A running UI host with the real resource factory and mod manager over a working folder, with
// helpers to write mod folders, run Lua and read the UI log's lines.
#pragma once

#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "script/LuaScriptHost.h"
#include "script/LuaTextConvert.h"
#include "tests/support/AssetTestData.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/CorvelInterface.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceResources.h"
#include "ui/mods/UiModule.h"
#include "ui/mods/UiModuleManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ModTest
{
class ModFixture : public ::testing::Test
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
        services.readFile = [](const std::string& path, std::string& contents)
        {
            const std::unique_ptr<CorvInputFile> file =
                FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupLooseThenArchives);
            if (!file)
                return false;
            contents.assign(file->GetSize(), '\0');
            if (!contents.empty())
                file->Read(contents.data(), 1, contents.size());
            return true;
        };
        ASSERT_TRUE(ui->Initialize(services));
        ui->SetScreenSize(800.0f, 600.0f);
        mods = CorvUi::UiModuleManager::Get();
        ASSERT_NE(mods, nullptr);
    }
    void TearDown() override
    {
        ui.reset();
        resources.reset();
        CorvUi::GetDefinitionRegistry().Clear();
    }

    void Loose(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(working.Folder().WriteFile(path, text));
    }
    // A descriptor file: the mod element with its attributes and children under a root element.
    void Descriptor(const std::string& path, const std::string& attributes, const std::string& body = "")
    {
        Loose(path, "<ModuleFile><UiMod " + attributes + ">" + body + "</UiMod></ModuleFile>");
    }
    std::string Read(const std::string& path) const
    {
        std::string text;
        const std::unique_ptr<CorvInputFile> file =
            FileSystem::OpenInputFile((working.Path() + "/" + path).c_str(), FileSystem::kLookupLoose);
        if (!file)
            return "(missing)";
        text.assign(file->GetSize(), '\0');
        if (!text.empty())
            file->Read(text.data(), 1, text.size());
        return text;
    }
    bool Exists(const std::string& path) const
    {
        return FileSystem::DiskFileExists((working.Path() + "/" + path).c_str());
    }

    bool Run(const std::string& lua) { return ui->GetLuaHost()->RunString(lua.c_str(), lua.size(), "test"); }
    // tostring of a Lua expression.
    std::string Global(const std::string& expression)
    {
        EXPECT_TRUE(Run("TestValue = tostring(" + expression + ")")) << expression;
        LuaScriptHost& host = *ui->GetLuaHost();
        LuaVariablePath path;
        host.MakeVariablePath(0, path, "TestValue");
        LuaData value;
        EXPECT_TRUE(host.ReadAtPath(path, LuaData::kString, value)) << expression;
        return std::string(value.GetString());
    }
    // The UI log's lines of one filter (3 errors, 6 loading), oldest first.
    std::vector<std::string> Lines(int filter) const
    {
        std::vector<std::string> lines;
        CorvUi::TextLog& log = ui->GetUiLog();
        for (size_t i = 0; i < log.GetEntryCount(); ++i)
        {
            if (log.GetEntry(i).filter == filter)
                lines.push_back(LuaWideToUtf8(log.GetEntry(i).text));
        }
        return lines;
    }
    std::vector<std::string> Errors() const { return Lines(3); }
    // The error lines that begin with the prefix.
    std::vector<std::string> Errors(const std::string& prefix) const
    {
        std::vector<std::string> kept;
        for (const std::string& line : Lines(3))
        {
            if (line.rfind(prefix, 0) == 0)
                kept.push_back(line);
        }
        return kept;
    }
    void ClearLog() { ui->GetUiLog().Clear(); }

    ScopedWorkingFolder working;
    InterfaceTest::TestBus bus;
    std::unique_ptr<CorvUi::InterfaceResources> resources;
    std::unique_ptr<CorvUi::CorvelInterface> ui;
    CorvUi::UiModuleManager* mods = nullptr;
};
} // namespace ModTest
