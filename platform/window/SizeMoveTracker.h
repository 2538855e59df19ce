// Turns the resize events of a desktop without a modal size-move loop into a size-move span:
// the first user resize opens it and a quiet spell closes it, so that a drag applies once.
#pragma once

#include <cstdint>

namespace plat
{

class SizeMoveTracker
{
public:
    // How long the size must stay unchanged before the drag counts as finished.
    static constexpr uint64_t kQuietMs = 200;

    // A user resize at nowMs; true when it opens a new span (enter size-move is due).
    bool OnUserResize(uint64_t nowMs);
    // True once when an open span has been quiet long enough (exit size-move is due).
    bool Poll(uint64_t nowMs);
    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
    uint64_t m_lastResizeMs = 0;
};

} // namespace plat
