// The threaded loop of a CorvThread (wake or 250 ms, then one step) and the cooperative step.
#include "core/threads/CorvThread.h"

#include <chrono>
#include <cstdio>
#include <thread>

CorvThread::CorvThread(uint32_t id, const char* name, int32_t mode)
    : m_finished(true, false), m_wake(true, false), m_state(mode == 0 ? kStateRunning : kStateNotStarted),
      m_mode(mode), m_name(name ? name : ""), m_id(id)
{
    m_finished.Reset();
    m_wake.Reset();
}

CorvThread::~CorvThread()
{
    Stop();
    m_thread.Release();
}

void CorvThread::Stop()
{
    if (!IsThreadedMode())
    {
        return;
    }
    m_stop.store(true);
    if (!HasOsThread())
    {
        // Nothing would ever signal the finished event: the object is simply over.
        m_state.store(kStateFinished);
        m_finished.Set();
        return;
    }
    // Cut the 250 ms wait short; the loop sees the stop flag before it runs another step.
    m_wake.Set();
    m_finished.Wait();
    // The loop signals the finished event as its last act, but it is still inside that call:
    // wait for the thread itself to end before the object (and its events) can go.
    m_thread.WaitForEnd();
}

void CorvThread::Update()
{
    if (IsThreadedMode())
    {
        if (!m_started.load() && m_state.load() == kStateNotStarted && !m_stop.load())
        {
            m_started.store(true);
            QN::Thread::ThreadParameters params;
            params.name = m_name.c_str();
            params.preferredProcessor = m_preferredProcessor;
            if (m_thread.Begin(&CorvThread::ThreadEntry, this, &params) == nullptr)
            {
                std::fprintf(stderr, "CorvThread::Update: could not start thread %u \"%s\"\n", m_id,
                             m_name.c_str());
            }
        }
        return;
    }
    if (!m_paused.load() && m_state.load() != kStateFinished)
    {
        if (Run())
        {
            m_state.store(kStateFinished);
        }
    }
}

intptr_t CorvThread::ThreadEntry(void* self)
{
    static_cast<CorvThread*>(self)->ThreadMain();
    return 0;
}

void CorvThread::ThreadMain()
{
    m_state.store(kStateRunning);
    while (!m_stop.load())
    {
        m_wake.Wait(kWakeWaitMs);
        if (m_stop.load() || Run())
        {
            m_stop.store(true);
        }
    }
    m_state.store(kStateFinished);
    m_finished.Set();
}

void CorvThread::Pause()
{
    m_wake.Reset();
    m_paused.store(true);
}

void CorvThread::Resume()
{
    m_wake.Set();
    m_paused.store(false);
}

void CorvThread::Sleep(uint32_t ms)
{
    if (IsThreadedMode())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}
