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
// BM_PlayFrame: the whole client two seconds into play with the frame limiter off, over 90 frames:
// the time of a frame, "cpu_ms" the process's CPU per frame (the software rasteriser's threads
// included), "main_cpu_ms" the main thread's, "ui_draws" the interface's draws per frame,
// "ui_cpu_ms" the main thread's CPU in the interface's draw call (its pixel work comes later, when
// the frame is sent) and "faults" the process's page faults per frame. Argument 0 draws the
// default interface over the world, 1 the world alone: the difference is what drawing the
// interface costs. Goal: the interface's part at or below that of checkout ce55a010 (2.1 ms of
// 44 ms a frame, 20 draws).
// Figures of this machine (8 cores shared with other helpers' builds and tests; means of 5):
// - First frame, before and after the sprite programs came from their compiled-program cache
//   (made at their first draw), the device took over the adapter's context and the sound system
//   made its file records as they are used, the two builds interleaved (the machine is never
//   quiet now): at load 7 to 13, 993 to 1258 ms and 0.82 to 0.95 s CPU before, 964 to 1117 ms and
//   0.67 to 0.84 s after (four runs each); at load 11 to 12, medians of 10 starts through the same
//   probe, 528 and 543 ms with 0.51 and 0.54 s CPU before, 458 and 463 ms with 0.45 s after.
//   Earlier, at load 9 to 15: 1117 ms, 1.04 s CPU; 4202 ms, 1.21 s at load 25 to 31; checkout
//   ce55a010 used 0.79 to 1.05 s CPU at load 15. Where the main thread's time went at load 12
//   (perf, about 590 ms to the first frame, before the sound records were made lazily): loading
//   the program and its libraries 50 ms; the job and disk threads 25 ms; the driver's loading with
//   the adapter's context 150 ms; the interface's resources 50 ms; the sound system's table of
//   25,000 file records 27 ms (the first touch of its 7.5 MB, now gone); the first frame 190 ms,
//   mostly the software rasteriser's work at its first draws (compiling its shader variants 50 ms,
//   allocating and clearing its targets 60 ms), for four clears and two full-screen quads of the
//   world's lighting pass (which the login screen's backdrop then covers) and twelve interface
//   batches. No HLSL compile and no sleep on the main thread before the first frame. Goal not met.
// - World entry, with the warm-up in the entering frame: that frame took 290 to 510 ms of
//   main-thread CPU (the warm-up 180 to 390 of it), 350 to 660 ms of wall time, at load 25 to 40.
//   With the warm-up a step a frame (15 to 25 ms each) at load 9 to 15: longest frame 308 ms (all
//   cores) and 238 ms (one core), worst 333 and 254 ms, worst CPU 325 and 227 ms; the slow frames
//   left are the first that draw the world (the sprite art's textures converted and uploaded at
//   their first draw, the software rasteriser's work on the main thread) and the entering frame
//   (the in-game window set's scripts, about 35 ms). Goal not met.
// - Play frame (no quiet machine to be had): at load 9 to 12 (4 repetitions of 3 runs, interleaved,
//   means), before batches of one state shared draws: 46.9 ms of process CPU with the interface,
//   40.1 without (the interface 6.9 ms), 64 draws, 3.2 ms in the interface's draw call, 200 page
//   faults a frame; after: 46.9 and 43.5 ms (3.3 ms), 8 draws, 0.42 ms in the draw call, 0.6 page
//   faults. At load 5: 47.3 and 42.2 ms before (5.1 ms), 40.3 and 38.4 after (1.9 ms). Each draw
//   made the software driver copy its whole state into freshly taken memory; with the C library
//   keeping 16 MiB of freed heap (MALLOC_TRIM_THRESHOLD_) the draw call took 0.9 ms before and no
//   less than without it after (0.44 to 0.54 ms), so the client leaves that setting alone. What the
//   interface still costs is mostly its pixels: about 200,000 of the 480,000 are covered by windows
//   (the chat window alone 80,000), blended on the main thread. Goal met at load 5, not at load 9
//   to 12, where the figures of one run vary by 3 ms.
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
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tools/shardlib/TestShard.h"
#include "ui/UiRenderHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/UiRect.h"
#include "ui/core/Window.h"
#include "ui/render/UiRenderer.h"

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

// The login road one step a frame, after the interface has drawn: the account, the shard, the
// character and Enter, after whose click `entered` runs.
std::vector<Step> LoginRoad(std::function<void()> entered)
{
    return {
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
         [entered = std::move(entered)]
         {
             ClickInterfaceWindow("CharacterWindowEnter");
             entered();
         }},
    };
}

// Drives the login road one step a frame, after the interface has drawn, and times the frames
// from the Enter press to a second into play.
class EntryDriver final : public IUiRenderHost
{
public:
    using Result = EntryResult;

    EntryDriver(IUiRenderHost* inner, QMApplication& app) : m_inner(inner), m_app(app)
    {
        m_steps = LoginRoad(
            [this]
            {
                // The press is handled in the next pass, which may already enter the world.
                m_timing = true;
                m_last = Clock::now();
                m_lastCpu = MonotonicNs(CLOCK_THREAD_CPUTIME_ID);
            });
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

// Runs the whole client against a local test shard in this process, with `driver` (made from the
// interface's own host and the application) in the host's place, until the client closes.
template <typename Driver>
typename Driver::Result RunClient(const fs::path& folder, const char* user, uint32_t framerateMax)
{
    typename Driver::Result result;
    if (chdir(folder.c_str()) != 0)
        return result;
    SetUserFolders(folder / user);
    GetUserSettings() = UserSettings{};
    GetUserSettings().graphics.useFullScreen = false;
    GetUserSettings().graphics.windowed.width = 800;
    GetUserSettings().graphics.windowed.height = 600;
    GetUserSettings().graphics.framerateMax = framerateMax;
    ShardConfig config = ScopedLoopbackClient::ScriptedWorldConfig();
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
            Driver driver(ServiceSlot<IUiRenderHost>::GetInstalled(), app);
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

// Runs `run` in a child process (on one core when asked) and reads its plain result back;
// false when the child gave none.
template <typename Result> bool RunInChild(bool oneCore, Result (*run)(), Result& out)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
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
        const Result result = run();
        const ssize_t written = write(channel[1], &result, sizeof result);
        _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
    }
    close(channel[1]);
    const bool read = child > 0 && ReadAll(channel[0], &out, sizeof out);
    close(channel[0]);
    if (child > 0)
    {
        if (!read)
            kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return read;
}

EntryResult EnterWorldOnce()
{
    return RunClient<EntryDriver>(RunFolder(), "entry-user", UserSettings{}.graphics.framerateMax);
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
        EntryResult entered;
        if (!RunInChild(oneCore, &EnterWorldOnce, entered) || entered.reachedPlay == 0)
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

// --- Play frames, in a child process that runs the whole client in-process. ---

constexpr auto kPlaySettle = std::chrono::seconds(2);
constexpr int32_t kPlayFrames = 90;

struct PlayResult
{
    double wallMs = 0.0;
    // The whole process's CPU: the software rasteriser's threads do the pixel work.
    double processCpuMs = 0.0;
    double mainCpuMs = 0.0;
    double interfaceDraws = 0.0;
    // The main thread's CPU in the interface's draw: building and submitting its draws (the
    // rasteriser's pixel work comes later, when the frame is sent).
    double interfaceCpuMs = 0.0;
    // Pages the process touched for the first time (the C library taking memory back from the
    // system that it had given back).
    double pageFaults = 0.0;
    int32_t frames = 0;
};

// Enters the world, lets it settle, then measures kPlayFrames frames, with the interface drawn
// or (the driver leaving its host out) not drawn; the frame limiter is off.
template <bool kDrawInterface> class PlayDriver final : public IUiRenderHost
{
public:
    using Result = PlayResult;

    PlayDriver(IUiRenderHost* inner, QMApplication& app)
        : m_inner(inner), m_app(app), m_steps(LoginRoad([] {}))
    {
    }

    void Render() override
    {
        const bool playing = m_app.IsInPlayState();
        const int64_t before = MonotonicNs(CLOCK_THREAD_CPUTIME_ID);
        if (m_inner != nullptr && (kDrawInterface || !playing))
            m_inner->Render();
        const int64_t interfaceCpu = MonotonicNs(CLOCK_THREAD_CPUTIME_ID) - before;
        const Clock::time_point now = Clock::now();
        if (playing && m_playSince == Clock::time_point())
            m_playSince = now;
        if (m_playSince != Clock::time_point() && now - m_playSince > kPlaySettle)
        {
            const int64_t process = MonotonicNs(CLOCK_PROCESS_CPUTIME_ID);
            const int64_t main = MonotonicNs(CLOCK_THREAD_CPUTIME_ID);
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            if (m_measured == 0)
            {
                m_first = now;
                m_firstProcess = process;
                m_firstMain = main;
                m_firstFaults = usage.ru_minflt;
            }
            else if (kDrawInterface)
            {
                m_draws += CorvUi::CorvelInterface::Get()->GetUiRenderer().GetLastDrawCount();
                m_interfaceCpu += interfaceCpu;
            }
            if (m_measured++ == kPlayFrames)
            {
                result.frames = kPlayFrames;
                result.wallMs =
                    std::chrono::duration<double, std::milli>(now - m_first).count() / kPlayFrames;
                result.processCpuMs = static_cast<double>(process - m_firstProcess) / 1e6 / kPlayFrames;
                result.mainCpuMs = static_cast<double>(main - m_firstMain) / 1e6 / kPlayFrames;
                result.interfaceDraws = static_cast<double>(m_draws) / kPlayFrames;
                result.interfaceCpuMs = static_cast<double>(m_interfaceCpu) / 1e6 / kPlayFrames;
                result.pageFaults = static_cast<double>(usage.ru_minflt - m_firstFaults) / kPlayFrames;
                m_deadline = now;
            }
        }
        if (!m_closing && now >= m_deadline)
        {
            m_closing = true;
            plat::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
        }
        if (m_next < m_steps.size() && m_steps[m_next].ready())
            m_steps[m_next++].act();
    }

    PlayResult result;

private:
    IUiRenderHost* m_inner;
    QMApplication& m_app;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_closing = false;
    Clock::time_point m_playSince;
    Clock::time_point m_first;
    int64_t m_firstProcess = 0;
    int64_t m_firstMain = 0;
    int64_t m_draws = 0;
    int64_t m_interfaceCpu = 0;
    long m_firstFaults = 0;
    int32_t m_measured = 0;
    Clock::time_point m_deadline = Clock::now() + std::chrono::seconds(120);
};

template <bool kDrawInterface> PlayResult PlayOnce()
{
    return RunClient<PlayDriver<kDrawInterface>>(RunFolder(), "play-user", 0);
}

// Argument 0: the interface drawn over the world; 1: the world alone.
void BM_PlayFrame(benchmark::State& state)
{
    const fs::path& folder = RunFolder();
    if (folder.empty())
    {
        state.SkipWithError("the data folder or the first start failed");
        return;
    }
    PlayResult (*const run)() = state.range(0) == 0 ? &PlayOnce<true> : &PlayOnce<false>;
    PlayResult total;
    for (auto _ : state)
    {
        PlayResult played;
        if (!RunInChild(false, run, played) || played.frames == 0)
        {
            state.SkipWithError("the client did not play");
            return;
        }
        state.SetIterationTime(played.wallMs / 1000.0);
        total.processCpuMs += played.processCpuMs;
        total.mainCpuMs += played.mainCpuMs;
        total.interfaceDraws += played.interfaceDraws;
        total.interfaceCpuMs += played.interfaceCpuMs;
        total.pageFaults += played.pageFaults;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = benchmark::Counter(total.processCpuMs / runs);
    state.counters["main_cpu_ms"] = benchmark::Counter(total.mainCpuMs / runs);
    state.counters["ui_draws"] = benchmark::Counter(total.interfaceDraws / runs);
    state.counters["ui_cpu_ms"] = benchmark::Counter(total.interfaceCpuMs / runs);
    state.counters["faults"] = benchmark::Counter(total.pageFaults / runs);
}
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
