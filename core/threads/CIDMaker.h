// Hands out unique ids from a fixed inclusive range, one bit per id. Not locked: each user calls
// it from one thread.
#pragma once

#include <cstdint>

class CIDMaker
{
public:
    CIDMaker() = default;
    virtual ~CIDMaker();
    CIDMaker(const CIDMaker& other);
    CIDMaker& operator=(const CIDMaker& other);

    bool Init(uint32_t first, uint32_t last);
    bool IsReady() const { return m_ready; }
    bool Allocate(uint32_t& id);
    bool MarkUsed(uint32_t id);
    bool Release(uint32_t id);
    bool Reset();

    uint32_t GetWordCount() const { return m_wordCount; }

private:
    void CopyFrom(const CIDMaker& other);

    uint32_t* m_bits = nullptr;
    uint32_t m_wordCount = 0;
    uint32_t m_next = 0;
    uint32_t m_first = 0;
    uint32_t m_last = 0;
    bool m_ready = false;
};
