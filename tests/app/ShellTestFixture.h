// A fixture for shell tests: a private working folder and user-folder roots, default display
// settings, and no window hooks or size-move flags left over from another test.
#pragma once

#include "app/engine/DisplayModeControl.h"
#include "app/engine/EngineGlue.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ProcessServices.h"
#include "audio/events/AudioEventHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qm-shell-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
        ::setenv("XDG_DOCUMENTS_DIR", (m_root / "documents").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        std::filesystem::create_directories(m_root / "documents");
        std::filesystem::create_directories(m_root / "data");
        GetUserSettings() = UserSettings{};
        GetWindowHooks().Clear();
        ResetSizeMoveFlags();
    }

    void TearDown() override
    {
        RemoveProcessServices();
        GetUserSettings() = UserSettings{};
        ShutdownEngine();               // a test whose shutdown state is a stand-in leaves the engine running
        AudioEventHandler::Terminate(); // and the audio
        ServiceSlot<IDisplayModeControl>::Install(nullptr);
        GetWindowHooks().Clear();
        ResetSizeMoveFlags();
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

// Records the display modes asked for; answers with a fixed result.
class RecordingDisplayModeControl : public IDisplayModeControl
{
public:
    struct Mode
    {
        uint32_t width;
        uint32_t height;
        uint32_t depth;
        bool fullScreen;
    };

    bool SetDisplayMode(uint32_t width, uint32_t height, uint32_t depth, bool fullScreen) override
    {
        modes.push_back(Mode{width, height, depth, fullScreen});
        return result;
    }

    bool AdjustDisplayMode(uint32_t&, uint32_t&, uint32_t&, bool, bool) override { return false; }

    bool result = true;
    std::vector<Mode> modes;
};
