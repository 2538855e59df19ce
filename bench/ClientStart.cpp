// The client's start and its entry into the world, as a user meets them, on SDL's offscreen
// driver and Mesa's software rasteriser (llvmpipe) at 800 x 600, in a data folder made as the run
// command makes it (the demonstration world, its shader caches, the staged interface).
// BM_FirstFrame: from fork and exec of the client program to the return of the first
// SDL_GL_SwapWindow (the login screen), reported by a preloaded probe that then ends the process;
// "cpu_s" is the process's CPU up to that point. Goal: under 100 ms, with no sleep before it.
// BM_WorldEntry: the whole client against the local test shard in a child process: log in, pick
// the shard and the character and press Enter; the time is the longest interval between two
// drawn frames from that press to one second into play (argument 1: the child on one core);
// "frames_over_50ms" counts the rest of the slow ones. Goal: no frame over 50 ms.
// "worst_cpu_ms" is the most main-thread CPU of one frame, which a loaded machine does not stretch.
// Figures of this machine (8 cores shared with other helpers' builds and tests; means of 5):
// - First frame: 1117 ms, 1.04 s CPU at load 9 to 15; 4202 ms, 1.21 s CPU at load 25 to 31 (the
//   wall time is mostly waiting for a core). Against checkout ce55a010 at load about 15 (4 starts
//   each through the same probe): 0.79 to 1.05 s CPU there, 0.78 to 0.89 s here; of the main
//   thread's samples to the first frame (785 there, 736 here) the adapter's probe context with the
//   driver's loading takes 28 %, the login screen's first frame (the world's post-process passes,
//   the interface, the present) 29 %, the world viewer's sprite program compile 10 to 18 %, the
//   interface's resources 6 %. Goal not met.
// - World entry, with the warm-up in the entering frame: that frame took 290 to 510 ms of
//   main-thread CPU (the warm-up 180 to 390 of it), 350 to 660 ms of wall time, at load 25 to 40.
//   With the warm-up a step a frame (15 to 25 ms each) at load 9 to 15: longest frame 308 ms (all
//   cores) and 238 ms (one core), worst 333 and 254 ms, worst CPU 325 and 227 ms; the slow frames
//   left are the first that draw the world (the sprite art's textures converted and uploaded at
//   their first draw, the software rasteriser's work on the main thread) and the entering frame
//   (the in-game window set's scripts, about 35 ms). Goal not met.
// - World entry with the hue texture (1024 x 1024) read and converted on a job thread from the
//   entering frame on, and the first use of a texture or an engine file no longer clearing or
//   copying fresh memory it overwrites (each fresh page costs a fault on this virtual machine), at
//   load 11 to 16, the previous and this build interleaved, twice 5 entries each: worst_cpu_ms 228
//   and 412 before, 157 and 230 after (all cores); 157 and 323 before, 248 and 212 after (one
//   core). Frame by frame (a log of the frames over 30 ms of CPU, not kept in the bench), the
//   slowest frame, the first that draws the world, took 206 ms (all cores) and 176 ms (one core)
//   of main-thread CPU on average before, 156 and 150 ms after; the entering frame 80 to 110 ms
//   in both; the frames after it 45 to 70 ms (the rasteriser draws on the main thread, so even
//   frames in play come near 50 ms here). Left in the slowest frame: the driver's first upload of
//   the hue texture (about 30 ms of clearing and copying fresh memory), the driver's programs
//   built for the draws' states, one warm-up step and the mobiles' first pictures. Goal not met.
#include "app/settings/UserSettings.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/LoginState.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PlayState.h"
#include "app/shell/QMApplication.h"
#include "app/shell/RunApplication.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/StateManager.h"
#include "app/shell/TitleState.h"
#include "core/static/ServiceSlot.h"
#include "platform/window/Window.h"
#include "tests/support/app/InjectedInput.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tools/shardlib/TestShard.h"
#include "ui/UiRenderHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/UiRect.h"
#include "ui/core/Window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kChildTimeoutMs = 120000;
constexpr double kSlowFrameMs = 50.0;

int64_t MonotonicNs(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Reads exactly `size` bytes from the descriptor within the child's time limit.
bool ReadAll(int descriptor, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    size_t done = 0;
    while (done < size)
    {
        pollfd wait{descriptor, POLLIN, 0};
        if (poll(&wait, 1, kChildTimeoutMs) <= 0)
            return false;
        const ssize_t got = read(descriptor, bytes + done, size - done);
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

void SetUserFolders(const fs::path& root)
{
    fs::create_directories(root / "documents");
    fs::create_directories(root / "data");
    setenv("XDG_DOCUMENTS_DIR", (root / "documents").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
}

// Starts the client program in the folder with the probe preloaded; its result is the child.
pid_t StartClientProgram(const fs::path& folder, int probeDescriptor)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    SetUserFolders(folder / "start-user");
    setenv("LD_PRELOAD", QM_BENCH_PRESENT_PROBE, 1);
    setenv("QM_PRESENT_PROBE_FD", std::to_string(probeDescriptor).c_str(), 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execl(QM_BENCH_CLIENT, QM_BENCH_CLIENT, static_cast<char*>(nullptr));
    _exit(127);
}

// One start to the first frame: wall seconds and the process's CPU seconds, or false.
bool StartOnce(const fs::path& folder, double& wallSeconds, double& cpuSeconds)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    const int64_t started = MonotonicNs();
    const pid_t child = StartClientProgram(folder, channel[1]);
    close(channel[1]);
    int64_t shown = 0;
    const bool read = child > 0 && ReadAll(channel[0], &shown, sizeof shown);
    close(channel[0]);
    if (child <= 0)
        return false;
    if (!read)
        kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    wallSeconds = static_cast<double>(shown - started) / 1e9;
    cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The data folder, made once as the run command makes it; the first start (the one that
// chooses the settings by hardware) is made here, untimed, so that the timed ones are later
// starts of an installed client.
const fs::path& RunFolder()
{
    static const fs::path folder = []
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        char pattern[] = "/tmp/qm-bench-start-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return fs::path();
        const fs::path root = pattern;
        std::atexit([] { fs::remove_all(RunFolder()); });
        fs::create_directories(root / "Data");
        fs::copy(qm::test::GoldenFolder("data/shaders"), root / "Data" / "Shaders",
                 fs::copy_options::recursive);
        fs::copy(fs::path(QM_STAGED_INTERFACE_ROOT) / "Data", root / "Data", fs::copy_options::recursive);
        const std::string world =
            "cd '" + root.string() + "' && '" + QM_BENCH_WORLDDATA + "' facet0.qmp > /dev/null 2>&1";
        if (std::system(world.c_str()) != 0)
            return fs::path();
        double wall = 0.0;
        double cpu = 0.0;
        if (!StartOnce(root, wall, cpu))
            return fs::path();
        return root;
    }();
    return folder;
}

void BM_FirstFrame(benchmark::State& state)
{
    const fs::path& folder = RunFolder();
    if (folder.empty())
    {
        state.SkipWithError("the data folder or the first start failed");
        return;
    }
    double cpuTotal = 0.0;
    for (auto _ : state)
    {
        double wall = 0.0;
        double cpu = 0.0;
        if (!StartOnce(folder, wall, cpu))
        {
            state.SkipWithError("the client showed no frame");
            return;
        }
        state.SetIterationTime(wall);
        cpuTotal += cpu;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpuTotal / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// --- Entering the world, in a child process that runs the whole client in-process. ---

using qm::test::ClickInterfaceWindow;
using qm::test::InterfaceWindowShowing;
using qm::test::PushText;

struct EntryResult
{
    double longestMs = 0.0;
    // The most CPU the main thread spent on one frame, which a loaded machine does not stretch.
    double longestCpuMs = 0.0;
    int32_t slowFrames = 0;
    int32_t frames = 0;
    int32_t reachedPlay = 0;
};

struct Step
{
    std::function<bool()> ready;
    std::function<void()> act;
};

// Drives the login road one step a frame, after the interface has drawn, and times the frames
// from the Enter press to a second into play.
class EntryDriver final : public IUiRenderHost
{
public:
    EntryDriver(IUiRenderHost* inner, QMApplication& app) : m_inner(inner), m_app(app)
    {
        m_steps = {
            {[] { return InterfaceWindowShowing("LoginWindowAccount"); },
             [] { ClickInterfaceWindow("LoginWindowAccount"); }},
            {[] { return true; }, [] { PushText("tester"); }},
            {[] { return true; }, [] { ClickInterfaceWindow("LoginWindowPassword"); }},
            {[] { return true; }, [] { PushText("secret"); }},
            {[] { return true; }, [] { ClickInterfaceWindow("LoginWindowLogIn"); }},
            {[] { return InterfaceWindowShowing("ShardWindowShard1"); },
             [] { ClickInterfaceWindow("ShardWindowShard1"); }},
            {[] { return InterfaceWindowShowing("CharacterWindowCharacter1"); },
             [] { ClickInterfaceWindow("CharacterWindowCharacter1"); }},
            {[] { return true; },
             [this]
             {
                 ClickInterfaceWindow("CharacterWindowEnter");
                 // The press is handled in the next pass, which may already enter the world.
                 m_timing = true;
                 m_last = Clock::now();
                 m_lastCpu = MonotonicNs(CLOCK_THREAD_CPUTIME_ID);
             }},
        };
    }

    void Render() override
    {
        if (m_inner != nullptr)
            m_inner->Render();
        const Clock::time_point now = Clock::now();
        const int64_t cpu = MonotonicNs(CLOCK_THREAD_CPUTIME_ID);
        if (m_timing)
        {
            {
                const double ms = std::chrono::duration<double, std::milli>(now - m_last).count();
                result.longestMs = std::max(result.longestMs, ms);
                result.slowFrames += ms > kSlowFrameMs ? 1 : 0;
                const double cpuMs = static_cast<double>(cpu - m_lastCpu) / 1e6;
                result.longestCpuMs = std::max(result.longestCpuMs, cpuMs);
                ++result.frames;
            }
            m_last = now;
            m_lastCpu = cpu;
            if (m_playSince == Clock::time_point() && m_app.IsInPlayState())
            {
                m_playSince = now;
                result.reachedPlay = 1;
            }
        }
        const bool done = m_playSince != Clock::time_point() && now - m_playSince > std::chrono::seconds(1);
        if (!m_closing && (done || now > m_deadline))
        {
            m_closing = true;
            plat::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
        }
        if (m_next < m_steps.size() && m_steps[m_next].ready())
            m_steps[m_next++].act();
    }

    EntryResult result;

private:
    IUiRenderHost* m_inner;
    QMApplication& m_app;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_timing = false;
    bool m_closing = false;
    Clock::time_point m_last;
    int64_t m_lastCpu = 0;
    Clock::time_point m_playSince;
    Clock::time_point m_deadline = Clock::now() + std::chrono::seconds(90);
};

EntryResult EnterWorldOnce(const fs::path& folder)
{
    EntryResult result;
    if (chdir(folder.c_str()) != 0)
        return result;
    SetUserFolders(folder / "entry-user");
    GetUserSettings() = UserSettings{};
    GetUserSettings().graphics.useFullScreen = false;
    GetUserSettings().graphics.windowed.width = 800;
    GetUserSettings().graphics.windowed.height = 600;
    ShardConfig config;
    config.loginPorts = {0};
    config.gamePort = 0;
    config.pingPort = 0;
    config.playerX = 1000;
    config.playerY = 1000;
    config.playerZ = 0;
    config.scriptedWorld = true;
    TestShard shard(config);
    std::string error;
    if (!shard.Open(error))
        return result;
    shard.Start();
    GetUserSettings().loginEndpoints.internalPort = shard.GetLoginPort();
    {
        QMApplication app;
        if (app.Init("gointernal"))
        {
            StateManager* const states = app.GetStateManager();
            AddClientStates(*states);
            SDL_SetWindowPosition(SDL_GetWindowFromID(GetMainWindow()), 0, 0);
            SDL_Event focus{};
            focus.type = SDL_WINDOWEVENT;
            focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            focus.window.windowID = GetMainWindow();
            SDL_PushEvent(&focus);
            EntryDriver driver(ServiceSlot<IUiRenderHost>::GetInstalled(), app);
            ServiceSlot<IUiRenderHost>::Install(&driver);
            app.Run();
            ServiceSlot<IUiRenderHost>::Install(nullptr);
            result = driver.result;
        }
        app.Shutdown();
    }
    shard.Stop();
    return result;
}

void BM_WorldEntry(benchmark::State& state)
{
    const fs::path& folder = RunFolder();
    if (folder.empty())
    {
        state.SkipWithError("the data folder or the first start failed");
        return;
    }
    const bool oneCore = state.range(0) == 1;
    double worst = 0.0;
    double worstCpu = 0.0;
    int64_t slow = 0;
    for (auto _ : state)
    {
        int channel[2];
        if (pipe(channel) != 0)
        {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0)
        {
            close(channel[0]);
            if (oneCore)
            {
                cpu_set_t allowed;
                CPU_ZERO(&allowed);
                sched_getaffinity(0, sizeof allowed, &allowed);
                cpu_set_t one;
                CPU_ZERO(&one);
                for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                {
                    if (CPU_ISSET(cpu, &allowed))
                    {
                        CPU_SET(cpu, &one);
                        break;
                    }
                }
                sched_setaffinity(0, sizeof one, &one);
            }
            const EntryResult entered = EnterWorldOnce(folder);
            const ssize_t written = write(channel[1], &entered, sizeof entered);
            _exit(written == static_cast<ssize_t>(sizeof entered) ? 0 : 1);
        }
        close(channel[1]);
        EntryResult entered;
        const bool read = child > 0 && ReadAll(channel[0], &entered, sizeof entered);
        close(channel[0]);
        if (child > 0)
        {
            if (!read)
                kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (!read || entered.reachedPlay == 0)
        {
            state.SkipWithError("the client did not reach the world");
            return;
        }
        state.SetIterationTime(entered.longestMs / 1000.0);
        worst = std::max(worst, entered.longestMs);
        worstCpu = std::max(worstCpu, entered.longestCpuMs);
        slow += entered.slowFrames;
    }
    state.counters["worst_ms"] = benchmark::Counter(worst);
    state.counters["worst_cpu_ms"] = benchmark::Counter(worstCpu);
    state.counters["frames_over_50ms"] =
        benchmark::Counter(static_cast<double>(slow) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WorldEntry)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
