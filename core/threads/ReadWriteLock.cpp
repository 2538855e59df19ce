// The gate event is held either by the first reader for all readers or by one writer.
#include "core/threads/ReadWriteLock.h"

ReadWriteLock::ReadWriteLock() : m_readersActive(true, false), m_gate(false, true) {}

ReadWriteLock::~ReadWriteLock()
{
    m_writerSection.Enter();
    m_writerSection.Leave();
}

void ReadWriteLock::LockRead()
{
    if (m_readerCount.fetch_add(1) + 1 == 0)
    {
        m_gate.Wait();
        m_readersActive.Set();
    }
    m_readersActive.Wait();
}

void ReadWriteLock::LockWrite()
{
    m_writerSection.Enter();
    m_gate.Wait();
    m_writerDepth.fetch_add(1);
}

void ReadWriteLock::Unlock()
{
    if (m_writerDepth.load() != 0)
    {
        m_writerDepth.fetch_sub(1);
        m_gate.Set();
        m_writerSection.Leave();
        return;
    }
    if (m_readerCount.fetch_sub(1) - 1 < 0)
    {
        m_readersActive.Reset();
        m_gate.Set();
    }
}
