// The OpenGL calls of the device's per-draw path, kept with copies of their arguments and sent in
// order in one loop once enough draws are waiting. The client's code for a run of draws then runs
// with its code and data still cached, and so does the driver's for the same run, instead of the
// two evicting each other at every draw.
// One queue fills at a time on a thread, while its context is current there. Every OpenGL call
// made outside a queue is preceded by FlushThread, so nothing reaches the driver out of order.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::d3d9
{

class GlCommandQueue
{
public:
    // Draws held before the queue sends itself.
    static constexpr uint32_t kDrawsPerFlush = 256;

    GlCommandQueue();
    ~GlCommandQueue();
    GlCommandQueue(const GlCommandQueue&) = delete;
    GlCommandQueue& operator=(const GlCommandQueue&) = delete;

    void BindTexture(uint32_t target, uint32_t name);
    void SetCapability(uint32_t capability, bool on);
    void DrawElements(uint32_t mode, int32_t count, uint32_t type, uintptr_t offset, int32_t baseVertex);
    void DrawArrays(uint32_t mode, int32_t first, int32_t count);

    bool IsEmpty() const { return m_commands.empty(); }
    uint32_t GetHeldDraws() const { return m_draws; }
    // Sends every held call to OpenGL (the queue's context must be current).
    void Flush();

    // Sends what the calling thread's filling queue holds, if any: called before any OpenGL call
    // made outside a queue, and before another context is made current.
    static void FlushThread()
    {
        if (s_filling != nullptr)
        {
            s_filling->Flush();
        }
    }

private:
    enum class Op : uint8_t
    {
        BindTexture,
        Enable,
        Disable,
        DrawElements,
        DrawArrays,
    };
    struct Command
    {
        Op op;
        uint32_t a;
        uint32_t b;
        int32_t c;
        int32_t d;
        uintptr_t offset;
    };

    void Push(const Command& command)
    {
        if (s_filling != this)
        {
            StartFilling();
        }
        m_commands.push_back(command);
    }
    void PushDraw(const Command& command);
    void StartFilling();

    std::vector<Command> m_commands;
    uint32_t m_draws = 0;
    static thread_local GlCommandQueue* s_filling;
};

} // namespace plat::d3d9
