// Bitmap id allocator: searches from the last id handed out, then wraps to the first.
#include "core/threads/CIDMaker.h"

#include <cstring>
#include <new>

CIDMaker::~CIDMaker()
{
    delete[] m_bits;
}

CIDMaker::CIDMaker(const CIDMaker& other)
{
    CopyFrom(other);
}

CIDMaker& CIDMaker::operator=(const CIDMaker& other)
{
    if (this != &other)
    {
        delete[] m_bits;
        m_bits = nullptr;
        CopyFrom(other);
    }
    return *this;
}

void CIDMaker::CopyFrom(const CIDMaker& other)
{
    m_wordCount = other.m_wordCount;
    m_next = other.m_next;
    m_first = other.m_first;
    m_last = other.m_last;
    m_ready = other.m_ready;
    if (other.m_bits && m_wordCount)
    {
        m_bits = new (std::nothrow) uint32_t[m_wordCount];
        if (m_bits)
        {
            std::memcpy(m_bits, other.m_bits, m_wordCount * sizeof(uint32_t));
        }
        else
        {
            m_wordCount = 0;
            m_ready = false;
        }
    }
}

bool CIDMaker::Init(uint32_t first, uint32_t last)
{
    m_ready = false;
    if (first >= last)
    {
        return false;
    }
    delete[] m_bits;
    m_first = first;
    m_last = last;
    m_next = first;
    m_wordCount = (last - first) / 32 + 1;
    m_bits = new (std::nothrow) uint32_t[m_wordCount]();
    if (m_bits == nullptr)
    {
        m_wordCount = 0;
        return false;
    }
    m_ready = true;
    return true;
}

bool CIDMaker::Allocate(uint32_t& id)
{
    if (m_bits == nullptr)
    {
        return false;
    }
    const auto tryRange = [this, &id](uint64_t from, uint64_t to)
    {
        for (uint64_t candidate = from; candidate <= to; ++candidate)
        {
            const uint64_t offset = candidate - m_first;
            uint32_t& word = m_bits[offset / 32];
            const uint32_t bit = 1u << (offset % 32);
            if ((word & bit) == 0)
            {
                word |= bit;
                id = static_cast<uint32_t>(candidate);
                m_next = static_cast<uint32_t>(candidate + 1);
                return true;
            }
        }
        return false;
    };
    // `next` runs one past the last id after the top id is handed out; the wrap covers it.
    return tryRange(m_next, m_last) || tryRange(m_first, m_last);
}

bool CIDMaker::MarkUsed(uint32_t id)
{
    if (m_bits == nullptr || id < m_first || id > m_last)
    {
        return false;
    }
    const uint32_t offset = id - m_first;
    m_bits[offset / 32] |= 1u << (offset % 32);
    return true;
}

bool CIDMaker::Release(uint32_t id)
{
    if (m_bits == nullptr || id < m_first || id > m_last)
    {
        return false;
    }
    const uint32_t offset = id - m_first;
    m_bits[offset / 32] &= ~(1u << (offset % 32));
    return true;
}

bool CIDMaker::Reset()
{
    if (m_first >= m_last || m_bits == nullptr)
    {
        return false;
    }
    std::memset(m_bits, 0, m_wordCount * sizeof(uint32_t));
    m_next = m_first;
    return true;
}
