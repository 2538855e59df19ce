// Preloaded into the client by bench_ClientStart: the first SDL_GL_SwapWindow, which shows the
// first frame, writes the monotonic time of its return to the descriptor named by
// QM_PRESENT_PROBE_FD and ends the process, so that the parent reads the time to the first frame
// and the process's CPU up to it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace
{
using SwapFunction = void (*)(void*);
}

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(void* window)
{
    static const auto next = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (next != nullptr)
        next(window);
    const char* const descriptor = std::getenv("QM_PRESENT_PROBE_FD");
    if (descriptor == nullptr)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t nanoseconds = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    const ssize_t written = write(std::atoi(descriptor), &nanoseconds, sizeof nanoseconds);
    _exit(written == static_cast<ssize_t>(sizeof nanoseconds) ? 0 : 1);
}
