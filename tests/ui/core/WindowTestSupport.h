// Shared pieces of the window tree tests: a host that records what windows tell it, an owner mod
// and an event-script factory that record their calls, hand-made window definitions, and a small
// builder that makes a tree from definitions the way the window factory does.
#pragma once

#include "ui/core/EventScript.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRegistry.h"
#include "ui/core/WindowTree.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/definitions/WindowDef.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WindowTest
{
class RecordingLog final : public CorvUi::IUiLogSink
{
public:
    void Write(int filterType, const std::string& text) override { lines.emplace_back(filterType, text); }
    std::vector<std::pair<int, std::string>> lines;
};

class RecordingHost final : public CorvUi::IWindowHost
{
public:
    explicit RecordingHost(CorvUi::WindowRegistry::HashFunction hash = &CorvUi::HashWindowName)
        : registry(hash)
    {
    }

    CorvUi::WindowRegistry& GetWindowRegistry() override { return registry; }
    int32_t GetDefaultSticky() const override { return defaultSticky; }
    CorvUi::IUiLogSink* GetUiLogSink() override { return &log; }
    void OnWindowShowingChanged(CorvUi::Window& window, bool showing) override
    {
        showingChanges.emplace_back(window.GetName(), showing);
    }
    void OnWindowDestroying(CorvUi::Window& window) override { destroyed.push_back(window.GetName()); }

    CorvUi::WindowRegistry registry;
    RecordingLog log;
    int32_t defaultSticky = 1;
    std::vector<std::pair<std::string, bool>> showingChanges;
    std::vector<std::string> destroyed;
};

class RecordingOwner final : public CorvUi::IWindowOwner
{
public:
    void RegisterWindow(CorvUi::Window& window) override { calls.push_back("register " + window.GetName()); }
    void UnregisterWindow(CorvUi::Window& window) override
    {
        calls.push_back("unregister " + window.GetName());
    }
    bool ApplyWindowSettings(CorvUi::Window& window) override
    {
        calls.push_back("apply " + window.GetName());
        return applies;
    }
    std::vector<std::string> calls;
    bool applies = false;
};

// Scripts that record their calls into a shared list and count their deletions.
class RecordingScript final : public CorvUi::EventScript
{
public:
    RecordingScript(std::string event, std::string function, std::vector<std::string>* calls, int* deleted)
        : m_event(std::move(event)), m_function(std::move(function)), m_calls(calls), m_deleted(deleted)
    {
    }
    ~RecordingScript() override { ++*m_deleted; }
    const std::string& GetEventName() const override { return m_event; }
    bool Call(std::span<const LuaData> args) override
    {
        m_calls->push_back(m_function + "/" + std::to_string(args.size()));
        return true;
    }

private:
    std::string m_event;
    std::string m_function;
    std::vector<std::string>* m_calls;
    int* m_deleted;
};

class RecordingScriptFactory final : public CorvUi::EventScriptFactory
{
public:
    RecordingScriptFactory() { CorvUi::EventScriptFactory::Set(this); }
    ~RecordingScriptFactory() override { CorvUi::EventScriptFactory::Set(nullptr); }
    std::unique_ptr<CorvUi::EventScript>
    CreateEventScript(const std::string& event, const std::string& function, CorvUi::Window&) override
    {
        return std::make_unique<RecordingScript>(event, function, &calls, &deleted);
    }
    std::vector<std::string> calls;
    int deleted = 0;
};

// A window that can draw its children first or clip them, as some widgets do.
class TestWindow : public CorvUi::Window
{
public:
    TestWindow(const CorvUi::WindowDef& def, const CorvUi::WindowCreationInfo& info) : Window(def, info) {}
    bool DrawsChildrenFirst() const override { return drawChildrenFirst; }
    bool ClipsChildren() const override { return clips; }
    bool drawChildrenFirst = false;
    bool clips = false;
};

inline std::shared_ptr<CorvUi::WindowDef> MakeDef(const std::string& name, int width = 0, int height = 0)
{
    auto def = std::make_shared<CorvUi::WindowDef>();
    def->name = name;
    if (width || height)
    {
        def->size = std::make_shared<CorvUi::SizeDef>();
        def->size->absPoint = std::make_shared<CorvUi::AbsPointDef>();
        def->size->absPoint->x.Set(width);
        def->size->absPoint->y.Set(height);
    }
    return def;
}

inline void AddAnchorDef(CorvUi::WindowDef& def, const std::string& point, const std::string& relativeTo,
                         const std::string& relativePoint, int x, int y)
{
    if (!def.anchors)
        def.anchors = std::make_shared<CorvUi::AnchorsDef>();
    auto anchor = std::make_shared<CorvUi::AnchorDef>();
    anchor->point = point;
    anchor->relativeTo = relativeTo;
    anchor->relativePoint = relativePoint;
    anchor->offset = std::make_shared<CorvUi::AbsPointDef>();
    anchor->offset->x.Set(x);
    anchor->offset->y.Set(y);
    def.anchors->anchors.push_back(anchor);
}

inline void AddChildDef(CorvUi::WindowDef& def, std::shared_ptr<CorvUi::WindowDef> child)
{
    if (!def.windows)
        def.windows = std::make_shared<CorvUi::WindowsDef>();
    def.windows->windows.push_back(std::move(child));
}

// Builds the window and its child definitions under parent as the window factory does: the
// children are built and attached first, then the window is attached to the parent. Returns
// the new window (owned by parent), or null when a window refused itself.
inline CorvUi::Window* BuildUnder(CorvUi::Window& parent, const CorvUi::WindowDef& def,
                                  CorvUi::IWindowHost* host, float uiScale = 1.0f,
                                  CorvUi::IWindowOwner* owner = nullptr)
{
    CorvUi::WindowCreationInfo info;
    info.parent = &parent;
    info.interfaceHost = host;
    info.registerWindow = true;
    info.uiScale = uiScale;
    info.ownerMod = owner;
    std::unique_ptr<TestWindow> window = CorvUi::MakeWindow<TestWindow>(def, info);
    if (!window)
        return nullptr;
    if (def.windows)
    {
        for (const auto& child : def.windows->windows)
            BuildUnder(*window, *child, host, uiScale, owner);
    }
    return parent.AttachChild(std::move(window));
}

// A root window of the screen's size, registered with the host.
class WindowTreeTest : public ::testing::Test
{
protected:
    explicit WindowTreeTest(CorvUi::WindowRegistry::HashFunction hash = &CorvUi::HashWindowName)
        : m_host(hash)
    {
        m_rootDef = MakeDef("Root");
        CorvUi::WindowCreationInfo info;
        info.interfaceHost = &m_host;
        info.registerWindow = true;
        m_root = std::make_unique<TestWindow>(*m_rootDef, info);
        m_root->SetRoot(true);
        CorvUi::SetRootScreenSize(*m_root, 800.0f, 600.0f);
        m_root->ProcessLayout();
    }

    CorvUi::Window& Build(const CorvUi::WindowDef& def, float uiScale = 1.0f)
    {
        CorvUi::Window* window = BuildUnder(*m_root, def, &m_host, uiScale);
        EXPECT_NE(window, nullptr) << def.name;
        return window ? *window : *m_root;
    }

    CorvUi::Window& Find(const std::string& name)
    {
        CorvUi::Window* window = m_host.registry.FindWindow(name);
        EXPECT_NE(window, nullptr) << name;
        return window ? *window : *m_root;
    }

    RecordingHost m_host;
    std::shared_ptr<CorvUi::WindowDef> m_rootDef;
    std::unique_ptr<TestWindow> m_root;
};
} // namespace WindowTest
