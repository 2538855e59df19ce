// Reader/writer mutex over the thread library's mutex and two conditions.
#include "core/threads/QnRWMutex.h"

namespace QN::Thread
{
int RWMutex::Lock(int kind, uint32_t deadline)
{
    if (kind != kRead && kind != kWrite)
    {
        return kResultFailed;
    }
    if (m_mutex.Lock() < 0)
    {
        return kResultTimedOut;
    }
    int result = 0;
    if (kind == kRead)
    {
        while (m_hasWriter)
        {
            ++m_waitingReaders;
            const int waited = m_readCondition.Wait(&m_mutex, deadline);
            --m_waitingReaders;
            if (waited < 0)
            {
                m_mutex.Unlock();
                return kResultTimedOut;
            }
        }
        result = ++m_readLocks;
    }
    else
    {
        if (m_hasWriter && m_writer == std::this_thread::get_id())
        {
            m_mutex.Unlock();
            return kResultFailed;
        }
        while (m_readLocks > 0 || m_hasWriter)
        {
            ++m_waitingWriters;
            const int waited = m_writeCondition.Wait(&m_mutex, deadline);
            --m_waitingWriters;
            if (waited < 0)
            {
                m_mutex.Unlock();
                return kResultTimedOut;
            }
        }
        m_hasWriter = true;
        m_writer = std::this_thread::get_id();
        result = 1;
    }
    m_mutex.Unlock();
    return result;
}

int RWMutex::Unlock()
{
    m_mutex.Lock();
    int result = 0;
    if (m_hasWriter)
    {
        m_hasWriter = false;
        m_writer = std::thread::id{};
    }
    else if (m_readLocks > 0)
    {
        --m_readLocks;
        result = m_readLocks;
    }
    if (m_waitingWriters > 0)
    {
        m_writeCondition.Signal(false);
    }
    else if (m_waitingReaders > 0)
    {
        m_readCondition.Signal(true);
    }
    m_mutex.Unlock();
    return result;
}

int RWMutex::GetReadLockCount()
{
    m_mutex.Lock();
    const int n = m_readLocks;
    m_mutex.Unlock();
    return n;
}

bool RWMutex::IsWriteLocked()
{
    m_mutex.Lock();
    const bool w = m_hasWriter;
    m_mutex.Unlock();
    return w;
}
} // namespace QN::Thread
