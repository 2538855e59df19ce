// The runner and the entry: exit codes for a normal quit and a failed Init, and the command
// line handed over from the process arguments.
#include "ShellTestFixture.h"

#include "app/engine/RendererGlue.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMApplication.h"
#include "app/shell/RunApplication.h"
#include "app/shell/StateManager.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/window/Window.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{

int g_adaptersMade = 0;

plat::d3d9::Direct3D* CountingOpenGlEntryPoint(uint32_t sdkVersion)
{
    ++g_adaptersMade;
    std::string error;
    return sdkVersion == plat::d3d9::kSdkVersion
               ? plat::d3d9::GlDirect3D::Create(plat::d3d9::GlContextOptions{}, error)
               : nullptr;
}

class FailingRunApplication : public QMApplication
{
public:
    void Shutdown() override
    {
        shutdownCalls++;
        QMApplication::Shutdown();
    }
    int shutdownCalls = 0;

protected:
    std::unique_ptr<StateManager> CreateStateManager() override { return nullptr; }
};

using RunApplicationTest = ShellTest;

} // namespace

TEST_F(RunApplicationTest, AQuitRequestEndsTheRunWithExitCodeZero)
{
    // The renderer starts on the OpenGL adapter (Mesa's software rasteriser here).
    qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
    g_adaptersMade = 0;
    NiDX9Renderer::SetDirect3DEntryPoint(&CountingOpenGlEntryPoint);
    ASSERT_TRUE(plat::InitVideo());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);

    EXPECT_EQ(RunApplication("gointernal"), kExitNormal);
    EXPECT_EQ(QMApplication::GetInstance(), nullptr) << "the runner destroys the application";
    EXPECT_EQ(GetMainWindow(), 0u);
    // The runner's user folders were set up under the test's roots.
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "logs"));
    EXPECT_EQ(g_adaptersMade, 1);
    EXPECT_EQ(GetGlueRenderer(), nullptr) << "the engine shutdown released the renderer";
    NiDX9Renderer::SetDirect3DEntryPoint(&plat::d3d9::Direct3DCreate9);
    plat::ShutdownVideo();
}

TEST_F(RunApplicationTest, FailedInitSkipsTheLoopStillShutsDownAndReportsFailure)
{
    FailingRunApplication app;
    EXPECT_EQ(RunApplication(""), kExitInitFailed);
    EXPECT_EQ(app.shutdownCalls, 1);
    EXPECT_EQ(GetMainWindow(), 0u);
}

TEST_F(RunApplicationTest, JoinCommandLineEnclosesArgumentsWithBlanks)
{
    const char* argv[] = {"client", "-gointernal", "two words", "", "last"};
    EXPECT_EQ(JoinCommandLine(5, argv), "-gointernal \"two words\" \"\" last");
    const char* only[] = {"client"};
    EXPECT_EQ(JoinCommandLine(1, only), "");
}

TEST_F(RunApplicationTest, StartUpWithoutAWindowEndsAtOnceWithAFailingExitCode)
{
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    const int exitCode = RunApplication("");
    if (previous != nullptr)
    {
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    }
    else
    {
        ::unsetenv("SDL_VIDEODRIVER");
    }
    EXPECT_EQ(exitCode, kExitStartUpFailed);
    EXPECT_EQ(GetMainWindow(), 0u);
}
