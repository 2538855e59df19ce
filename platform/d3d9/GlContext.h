// An OpenGL 3.3 core context over SDL2: on a window of the client, or on a hidden window of its
// own when the device has none. In debug mode the context reports every OpenGL error it sees.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;

namespace plat::d3d9
{

struct GlContextOptions
{
    // A debug context whose error messages are counted and kept.
    bool debug = false;
    // Mesa's software rasteriser (the "REF" device kind).
    bool software = false;
};

class GlContext
{
public:
    // Null with a reason when no 3.3 core context can be made. A null window gives the context a
    // hidden window of its own.
    static std::unique_ptr<GlContext> Create(SDL_Window* window, const GlContextOptions& options,
                                             std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    SDL_Window* GetWindow() const { return m_window; }
    void* GetNativeContext() const { return m_context; }
    // Makes the context current again when another device's context took the thread.
    void EnsureCurrent();
    // Whether the context is current on the calling thread on the window (its own when null), as
    // the contexts' record of what they made current says (no question to SDL: draws ask it).
    bool IsCurrent(SDL_Window* window = nullptr) const;
    // Drops the calling thread's record of the current context. Called before a window is
    // destroyed: SDL then unbinds a context current on it.
    static void ForgetCurrent();
    bool OwnsWindow() const { return m_ownWindow; }
    // Draws into another window with this context (swap chains), or back into its own.
    bool MakeCurrent(SDL_Window* window);
    // Makes the window the context's own and current (a context made on a hidden window of its
    // own, handed on to a device); the hidden window goes. Null keeps the window it has. False,
    // with the context as it was, when the window does not take the context.
    bool AdoptWindow(SDL_Window* window);
    bool IsContextThread() const { return std::this_thread::get_id() == m_thread; }
    std::string GetRenderer() const { return m_renderer; }
    bool IsDebug() const { return m_debug; }

    // OpenGL errors seen since the last call (debug contexts, plus glGetError checks).
    uint32_t GetErrorCount() const;
    std::vector<std::string> TakeMessages();
    // Polls glGetError and counts what it finds under the given place name.
    void CheckErrors(const char* where);
    void AddMessage(bool error, std::string message);

private:
    GlContext() = default;

    SDL_Window* m_window = nullptr;
    bool m_ownWindow = false;
    void* m_context = nullptr;
    bool m_videoStarted = false;
    bool m_debug = false;
    std::thread::id m_thread;
    std::string m_renderer;
    mutable std::mutex m_messageMutex;
    uint32_t m_errorCount = 0;
    std::vector<std::string> m_messages;
};

} // namespace plat::d3d9
