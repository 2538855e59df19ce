// The chunk lock token and the draw-order insertion.
#include "world/data/WorldChunk.h"

void ChunkLockToken::Release()
{
    if (m_held == nullptr)
        return;
    if (m_heldExclusive)
        m_held->unlock();
    else
        m_held->unlock_shared();
    m_held = nullptr;
}

void ChunkLockToken::Lock(std::shared_mutex& lock, bool exclusive)
{
    if (m_held == nullptr)
    {
        if (exclusive)
            m_exclusive = true;
        m_held = &lock;
        m_heldExclusive = m_exclusive;
        if (m_exclusive)
            lock.lock();
        else
            lock.lock_shared();
        return;
    }
    if (m_heldExclusive || !exclusive)
        return;
    m_exclusive = true;
    m_held->unlock_shared();
    m_held->lock();
    m_heldExclusive = true;
}

void InsertSortedByDrawOrder(std::list<QMObjectPtr>& statics, const QMObjectPtr& object)
{
    const int32_t key = object->GetDrawOrderKey();
    auto position = statics.begin();
    while (position != statics.end() && (*position)->GetDrawOrderKey() <= key)
        ++position;
    statics.insert(position, object);
}
