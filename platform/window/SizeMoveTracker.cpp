// Size-move span tracking over plain resize events.
#include "platform/window/SizeMoveTracker.h"

namespace plat
{

bool SizeMoveTracker::OnUserResize(uint64_t nowMs)
{
    m_lastResizeMs = nowMs;
    if (m_open)
    {
        return false;
    }
    m_open = true;
    return true;
}

bool SizeMoveTracker::Poll(uint64_t nowMs)
{
    if (!m_open || nowMs - m_lastResizeMs < kQuietMs)
    {
        return false;
    }
    m_open = false;
    return true;
}

} // namespace plat
