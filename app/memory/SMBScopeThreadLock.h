// A scope object that holds a lock for its lifetime.
#pragma once

#include "core/heap/GeneralAllocator.h"

class SMBScopeThreadLock
{
public:
    explicit SMBScopeThreadLock(QN::Allocator::HeapLock* lock) : m_lock(lock) { m_lock->Lock(); }
    virtual ~SMBScopeThreadLock() { m_lock->Unlock(); }
    SMBScopeThreadLock(const SMBScopeThreadLock&) = delete;
    SMBScopeThreadLock& operator=(const SMBScopeThreadLock&) = delete;

private:
    QN::Allocator::HeapLock* m_lock;
};
