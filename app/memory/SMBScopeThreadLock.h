// A scope object that holds a lock for its lifetime.
#pragma once

#include <mutex>

class SMBScopeThreadLock
{
public:
    explicit SMBScopeThreadLock(std::recursive_mutex* lock) : m_lock(lock) { m_lock->lock(); }
    virtual ~SMBScopeThreadLock() { m_lock->unlock(); }
    SMBScopeThreadLock(const SMBScopeThreadLock&) = delete;
    SMBScopeThreadLock& operator=(const SMBScopeThreadLock&) = delete;

private:
    std::recursive_mutex* m_lock;
};
