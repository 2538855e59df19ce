// Context creation and OpenGL error reporting for the Direct3D substitute.
#include "platform/d3d9/GlContext.h"

#include "platform/d3d9/GlCommandQueue.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/system/GlDrivers.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace plat::d3d9
{
namespace
{

// What SDL was last told to make current on this thread. Every call of the client's that changes
// it goes through these contexts (and window destruction drops the record), so a draw needs no
// lookup through SDL's thread storage to know whether its context is still current.
struct CurrentOnThread
{
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool known = false;
};
thread_local CurrentOnThread t_current;

// Makes a context current on the thread; the queue filling for the context it replaces is sent
// first, while that context still takes it.
int SwitchCurrent(SDL_Window* window, void* context)
{
    GlCommandQueue::FlushThread();
    return SDL_GL_MakeCurrent(window, context);
}

// Notes the outcome of SDL_GL_MakeCurrent: on failure nothing is known of what is current.
void NoteMakeCurrent(int result, SDL_Window* window, void* context)
{
    if (result == 0)
    {
        // SDL keeps no window with no context.
        t_current = CurrentOnThread{context != nullptr ? window : nullptr, context, true};
    }
    else
    {
        t_current.known = false;
    }
}

bool RecordedCurrent(const void* context, const SDL_Window* window)
{
    return t_current.known && t_current.context == context && t_current.window == window;
}

void APIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint, GLenum severity, GLsizei,
                             const GLchar* message, const void* user)
{
    auto* context = static_cast<GlContext*>(const_cast<void*>(user));
    // A program that does not compile is the caller's fault and is answered as such; it is not an
    // error of the device.
    const bool error = source != GL_DEBUG_SOURCE_SHADER_COMPILER &&
                       (type == GL_DEBUG_TYPE_ERROR || type == GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR);
    if (!error && severity == GL_DEBUG_SEVERITY_NOTIFICATION)
    {
        return;
    }
    context->AddMessage(error, message != nullptr ? message : "");
}

bool HasExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (ext != nullptr && std::strcmp(ext, name) == 0)
        {
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<GlContext> GlContext::Create(SDL_Window* window, const GlContextOptions& options,
                                             std::string& error)
{
    std::unique_ptr<GlContext> context(new GlContext());
    if (options.software)
    {
        // Mesa reads these when its driver loads; a process that made a hardware context first
        // keeps that driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    }
    if (!InitVideo())
    {
        error = std::string("video start failed: ") + SDL_GetError();
        return nullptr;
    }
    context->m_videoStarted = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, options.debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (window == nullptr)
    {
        window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr)
        {
            error = std::string("no OpenGL window: ") + SDL_GetError();
            return nullptr;
        }
        context->m_ownWindow = true;
    }
    context->m_window = window;
    // The new context becomes current: calls held for the one it replaces go first.
    GlCommandQueue::FlushThread();
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    // A new context is made current on its window.
    NoteMakeCurrent(gl != nullptr ? 0 : -1, window, gl);
    if (gl == nullptr)
    {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    context->m_context = gl;
    context->m_thread = std::this_thread::get_id();
    plat::KeepGlDriversLoaded();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    context->m_renderer = renderer != nullptr ? renderer : "";
    if (options.software && context->m_renderer.find("llvmpipe") == std::string::npos &&
        context->m_renderer.find("softpipe") == std::string::npos)
    {
        error = "the software rasteriser is not available (renderer: " + context->m_renderer + ")";
        return nullptr;
    }
    if (options.debug)
    {
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        if ((flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0 && HasExtension("GL_KHR_debug"))
        {
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            glDebugMessageCallback(OnDebugMessage, context.get());
        }
        context->m_debug = true;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return context;
}

GlContext::~GlContext()
{
    if (m_context != nullptr)
    {
        NoteMakeCurrent(SwitchCurrent(m_window, m_context), m_window, m_context);
        if (m_debug)
        {
            glDebugMessageCallback(nullptr, nullptr);
        }
        NoteMakeCurrent(SwitchCurrent(nullptr, nullptr), nullptr, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    if (m_ownWindow && m_window != nullptr)
    {
        ForgetCurrent();
        SDL_DestroyWindow(m_window);
    }
    if (m_videoStarted)
    {
        ShutdownVideo();
    }
}

bool GlContext::MakeCurrent(SDL_Window* window)
{
    SDL_Window* target = window != nullptr ? window : m_window;
    const int result = SwitchCurrent(target, m_context);
    NoteMakeCurrent(result, target, m_context);
    return result == 0;
}

bool GlContext::AdoptWindow(SDL_Window* window)
{
    if (window == nullptr || window == m_window)
    {
        return MakeCurrent(nullptr);
    }
    const int result = SwitchCurrent(window, m_context);
    NoteMakeCurrent(result, window, m_context);
    if (result != 0)
    {
        MakeCurrent(nullptr);
        return false;
    }
    if (m_ownWindow)
    {
        // Not current on it, so SDL unbinds nothing when it goes.
        SDL_DestroyWindow(m_window);
    }
    m_window = window;
    m_ownWindow = false;
    return true;
}

void GlContext::EnsureCurrent()
{
    if (!RecordedCurrent(m_context, m_window))
    {
        // With nothing known SDL is asked again; it leaves a context already current alone.
        NoteMakeCurrent(SwitchCurrent(m_window, m_context), m_window, m_context);
    }
}

bool GlContext::IsCurrent(SDL_Window* window) const
{
    return RecordedCurrent(m_context, window != nullptr ? window : m_window);
}

void GlContext::ForgetCurrent()
{
    // The window going may take the context with it.
    GlCommandQueue::FlushThread();
    t_current.known = false;
}

uint32_t GlContext::GetErrorCount() const
{
    std::lock_guard<std::mutex> lock(m_messageMutex);
    return m_errorCount;
}

std::vector<std::string> GlContext::TakeMessages()
{
    std::lock_guard<std::mutex> lock(m_messageMutex);
    std::vector<std::string> messages;
    messages.swap(m_messages);
    return messages;
}

void GlContext::AddMessage(bool error, std::string message)
{
    std::lock_guard<std::mutex> lock(m_messageMutex);
    if (error)
    {
        ++m_errorCount;
    }
    m_messages.push_back(std::move(message));
}

void GlContext::CheckErrors(const char* where)
{
    if (!m_debug)
    {
        return;
    }
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError())
    {
        char text[96];
        std::snprintf(text, sizeof(text), "glGetError 0x%04X after %s", code, where);
        AddMessage(true, text);
    }
}

} // namespace plat::d3d9
