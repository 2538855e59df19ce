// Shared pieces of the UI host tests: an event bus with the application processor's rules, a
// window factory over hand-made definitions, and a fixture that starts a CorvelInterface with
// scripts held in memory.
#pragma once

#include "WindowTestSupport.h"

#include "core/events/BaseProcessorObj.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "ui/core/CorvelInterface.h"
#include "ui/definitions/SmallDefs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace InterfaceTest
{
class TestBus final : public CorvUi::IUiEventBus
{
public:
    bool AddHandler(const void* subscriber, uint32_t eventId, BaseProcessorObj* handler) override
    {
        auto& list = entries[eventId];
        for (const auto& entry : list)
        {
            if (entry.first == subscriber)
                return false;
        }
        list.emplace_back(subscriber, handler);
        return true;
    }
    bool RemoveHandler(uint32_t eventId, const void* subscriber) override
    {
        auto& list = entries[eventId];
        for (auto it = list.begin(); it != list.end(); ++it)
        {
            if (it->first == subscriber)
            {
                list.erase(it);
                return true;
            }
        }
        return false;
    }
    using CorvUi::IUiEventBus::Dispatch;
    void Dispatch(Event& event) override
    {
        dispatched.push_back(event.GetId());
        if (const auto* display = dynamic_cast<const CorvUi::WindowDisplayEvent*>(&event))
            displayEvents.emplace_back(display->GetId(), display->GetWindowName());
        const auto list = entries[event.GetId()];
        for (const auto& entry : list)
            entry.second->HandleEvent(event);
    }
    size_t SubscriberCount(uint32_t eventId) { return entries[eventId].size(); }

    std::map<uint32_t, std::vector<std::pair<const void*, BaseProcessorObj*>>> entries;
    std::vector<uint32_t> dispatched;
    std::vector<std::pair<uint32_t, std::string>> displayEvents;
};

class TestFactory final : public CorvUi::IUiWindowFactory
{
public:
    std::unique_ptr<CorvUi::Window> CreateTopLevelWindow(std::string_view name,
                                                         const CorvUi::WindowCreationInfo& info) override
    {
        const auto found = definitions.find(std::string(name));
        return found == definitions.end() ? nullptr : Build(*found->second, info);
    }
    std::unique_ptr<CorvUi::Window> CreateWindowFromTemplate(std::string_view newName,
                                                             std::string_view templateName,
                                                             const CorvUi::WindowCreationInfo& info) override
    {
        const auto found = templates.find(std::string(templateName));
        if (found == templates.end())
            return nullptr;
        // The real factory renames its shared template; a fresh definition stands for that here.
        auto copy = found->second(std::string(newName));
        made.push_back(copy);
        return Build(*copy, info);
    }
    bool LoadResources(std::string_view defaultDir, std::string_view, std::string_view) override
    {
        calls.push_back("load " + std::string(defaultDir));
        return true;
    }
    bool LoadStringTable(std::string_view name, std::string_view, std::string_view, std::string_view,
                         std::string_view) override
    {
        calls.push_back("table " + std::string(name));
        return true;
    }
    void ReloadStringTables() override { calls.push_back("reload tables"); }
    void Clear() override { calls.push_back("clear"); }

    // Names built as the base window class itself rather than as a test window.
    std::set<std::string> plainWindows;

    std::unique_ptr<CorvUi::Window> Build(const CorvUi::WindowDef& def,
                                          const CorvUi::WindowCreationInfo& info)
    {
        std::unique_ptr<CorvUi::Window> window = plainWindows.count(def.name) != 0
                                                     ? CorvUi::MakeWindow<CorvUi::Window>(def, info)
                                                     : CorvUi::MakeWindow<WindowTest::TestWindow>(def, info);
        if (window && def.windows)
        {
            for (const auto& child : def.windows->windows)
            {
                CorvUi::WindowCreationInfo childInfo = info;
                childInfo.parent = window.get();
                window->AttachChild(Build(*child, childInfo));
            }
        }
        return window;
    }

    std::map<std::string, std::shared_ptr<CorvUi::WindowDef>> definitions;
    // Template name -> a builder of its definition under a new name.
    std::map<std::string, std::function<std::shared_ptr<CorvUi::WindowDef>(const std::string&)>> templates;
    std::vector<std::shared_ptr<CorvUi::WindowDef>> made;
    std::vector<std::string> calls;
};

inline void AddHandlerDef(CorvUi::WindowDef& def, const std::string& event, const std::string& function)
{
    if (!def.eventHandlers)
        def.eventHandlers = std::make_shared<CorvUi::EventHandlersDef>();
    auto handler = std::make_shared<CorvUi::EventHandlerDef>();
    handler->event = event;
    handler->function = function;
    def.eventHandlers->handlers.push_back(handler);
}

class InterfaceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("qm_ui_host_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        ui = std::make_unique<CorvUi::CorvelInterface>(folder, [this] { return now; });
        CorvUi::InterfaceServices services;
        services.events = &bus;
        services.windowFactory = &factory;
        services.readFile = [this](const std::string& path, std::string& contents)
        {
            const auto found = files.find(path);
            if (found == files.end())
                return false;
            contents = found->second;
            return true;
        };
        ASSERT_TRUE(ui->Initialize(services));
        ui->SetScreenSize(800.0f, 600.0f);
    }
    void TearDown() override
    {
        ui.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    bool Run(const std::string& lua) { return ui->GetLuaHost()->RunString(lua.c_str(), lua.size(), "test"); }
    // Evaluates a Lua expression through a global.
    double Number(const std::string& expression)
    {
        EXPECT_TRUE(Run("TestValue = " + expression));
        LuaScriptHost& host = *ui->GetLuaHost();
        LuaVariablePath path;
        host.MakeVariablePath(0, path, "TestValue");
        LuaData value;
        EXPECT_TRUE(host.ReadAtPath(path, LuaData::kNumber, value)) << expression;
        return value.GetNumber();
    }
    std::string String(const std::string& expression)
    {
        EXPECT_TRUE(Run("TestValue = tostring(" + expression + ")"));
        LuaScriptHost& host = *ui->GetLuaHost();
        LuaVariablePath path;
        host.MakeVariablePath(0, path, "TestValue");
        LuaData value;
        EXPECT_TRUE(host.ReadAtPath(path, LuaData::kString, value)) << expression;
        return std::string(value.GetString());
    }
    // The texts of the UI log's entries, in order.
    std::vector<std::string> LogTexts()
    {
        std::vector<std::string> texts;
        CorvUi::TextLog& log = ui->GetUiLog();
        for (size_t i = 0; i < log.GetEntryCount(); ++i)
        {
            std::string narrow;
            for (char16_t c : log.GetEntry(i).text)
                narrow += static_cast<char>(c);
            texts.push_back(narrow);
        }
        return texts;
    }
    bool LogContains(const std::string& part)
    {
        for (const std::string& text : LogTexts())
        {
            if (text.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    // A top-level definition the factory knows.
    CorvUi::WindowDef& Define(const std::string& name)
    {
        auto def = WindowTest::MakeDef(name, 100, 50);
        factory.definitions[name] = def;
        return *def;
    }

    std::filesystem::path folder;
    CorvUi::UiWallTime now{2026, 1, 20, 9, 5, 7};
    TestBus bus;
    TestFactory factory;
    std::map<std::string, std::string> files;
    std::unique_ptr<CorvUi::CorvelInterface> ui;
};
} // namespace InterfaceTest
