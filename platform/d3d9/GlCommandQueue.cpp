// Replay of the device's held OpenGL calls.
#include "platform/d3d9/GlCommandQueue.h"

#include "platform/d3d9/GlHeaders.h"

namespace plat::d3d9
{

thread_local GlCommandQueue* GlCommandQueue::s_filling = nullptr;

GlCommandQueue::GlCommandQueue()
{
    m_commands.reserve(static_cast<size_t>(kDrawsPerFlush) * 4);
}

GlCommandQueue::~GlCommandQueue()
{
    // The owner flushes while its context lives; what is left here would name dead objects.
    if (s_filling == this)
    {
        s_filling = nullptr;
    }
}

void GlCommandQueue::StartFilling()
{
    // Another queue of this thread holding calls means its context was left without a flush:
    // its calls still come first.
    FlushThread();
    s_filling = this;
}

void GlCommandQueue::BindTexture(uint32_t target, uint32_t name)
{
    Push(Command{Op::BindTexture, target, name, 0, 0, 0});
}

void GlCommandQueue::SetCapability(uint32_t capability, bool on)
{
    Push(Command{on ? Op::Enable : Op::Disable, capability, 0, 0, 0, 0});
}

void GlCommandQueue::DrawElements(uint32_t mode, int32_t count, uint32_t type, uintptr_t offset,
                                  int32_t baseVertex)
{
    PushDraw(Command{Op::DrawElements, mode, type, count, baseVertex, offset});
}

void GlCommandQueue::DrawArrays(uint32_t mode, int32_t first, int32_t count)
{
    PushDraw(Command{Op::DrawArrays, mode, 0, first, count, 0});
}

void GlCommandQueue::PushDraw(const Command& command)
{
    Push(command);
    if (++m_draws >= kDrawsPerFlush)
    {
        Flush();
    }
}

void GlCommandQueue::Flush()
{
    if (s_filling == this)
    {
        s_filling = nullptr;
    }
    for (const Command& command : m_commands)
    {
        switch (command.op)
        {
        case Op::BindTexture:
            glBindTexture(command.a, command.b);
            break;
        case Op::Enable:
            glEnable(command.a);
            break;
        case Op::Disable:
            glDisable(command.a);
            break;
        case Op::DrawElements:
            glDrawElementsBaseVertex(command.a, command.c, command.b,
                                     reinterpret_cast<const void*>(command.offset), command.d);
            break;
        case Op::DrawArrays:
            glDrawArrays(command.a, command.c, command.d);
            break;
        }
    }
    m_commands.clear();
    m_draws = 0;
}

} // namespace plat::d3d9
