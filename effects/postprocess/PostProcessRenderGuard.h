// What a post-process effect holds while it draws its passes: the renderer's recursive lock from
// the first pass to the last draw and, for the effects whose passes clear to black, the
// background colour saved, set to black and put back (with its alpha) at the end.
#pragma once

#include "engine/core/NiRenderer.h"

class PostProcessRenderGuard
{
public:
    PostProcessRenderGuard(NiRenderer* renderer, bool blackBackground) : m_renderer(renderer)
    {
        if (m_renderer != nullptr && blackBackground)
        {
            m_renderer->GetBackgroundColor(m_background);
            m_renderer->SetBackgroundColor(NiColor(0.0f, 0.0f, 0.0f));
            m_restoreBackground = true;
        }
    }
    ~PostProcessRenderGuard()
    {
        if (m_locked)
        {
            m_renderer->LeaveRendererLock();
        }
        if (m_restoreBackground)
        {
            m_renderer->SetBackgroundColor(m_background);
        }
    }
    PostProcessRenderGuard(const PostProcessRenderGuard&) = delete;
    PostProcessRenderGuard& operator=(const PostProcessRenderGuard&) = delete;

    // Takes the lock, once, before the first pass.
    void Lock()
    {
        if (m_renderer != nullptr && !m_locked)
        {
            m_renderer->EnterRendererLock();
            m_locked = true;
        }
    }

private:
    NiRenderer* m_renderer;
    NiColorA m_background;
    bool m_restoreBackground = false;
    bool m_locked = false;
};
