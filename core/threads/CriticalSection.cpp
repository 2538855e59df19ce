// Critical-section destruction waits for the holder, as the program's teardown expects.
#include "core/threads/CriticalSection.h"

CriticalSection::~CriticalSection()
{
    m_mutex.lock();
    m_mutex.unlock();
}
