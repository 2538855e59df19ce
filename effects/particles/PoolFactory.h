// A pool that hands out records in blocks of 1000 and takes them back, never returning memory
// before it is destroyed. Each block finds free slots through a bitmap of ids with a moving
// cursor; a record given back is reset by a flat copy of a default-made prototype but keeps its
// id. Not locked: the particle manager's users call it on the main thread.
#pragma once

#include "core/threads/CIDMaker.h"

#include <cstdint>
#include <memory>
#include <vector>

template <class T> class PoolFactory
{
public:
    static constexpr uint32_t kBlockSize = 1000;

    // A pooled record: id 0 means it is not from a pool, pooled ones count from 1.
    class PoolObject : public T
    {
    public:
        uint32_t poolId = 0;
    };

    // Block n holds the ids 1000 n + 1 to 1000 n + 1000; slot = id - 1 - 1000 n.
    struct Block
    {
        uint32_t capacity = kBlockSize;
        uint32_t freeCount = 0;
        uint32_t index = 0;
        std::unique_ptr<PoolObject[]> objects;
        CIDMaker ids;
    };

    PoolFactory() = default;
    PoolFactory(const PoolFactory&) = delete;
    PoolFactory& operator=(const PoolFactory&) = delete;

    // A record as the last Free (or its construction) left it, with its pool id set. Grows the
    // pool when every block is full; never null.
    T* Allocate()
    {
        for (;;)
        {
            uint32_t id = 0;
            if (m_current != nullptr && m_current->freeCount > 0 && m_current->ids.Allocate(id))
            {
                PoolObject& object = m_current->objects[id - 1 - kBlockSize * m_current->index];
                --m_current->freeCount;
                object.poolId = id;
                return &object;
            }
            Block* open = nullptr;
            for (const std::unique_ptr<Block>& block : m_blocks)
            {
                if (block->freeCount > 0 && block.get() != m_current)
                {
                    open = block.get();
                    break;
                }
            }
            if (open != nullptr)
            {
                m_current = open;
            }
            else
            {
                Grow();
            }
        }
    }

    // Resets the record from the prototype, keeping its id, and frees the id. Null is ignored.
    void Free(T* record)
    {
        if (record == nullptr)
        {
            return;
        }
        auto* const object = static_cast<PoolObject*>(record);
        static_cast<T&>(*object) = m_prototype;
        const uint32_t id = object->poolId;
        if (id == 0)
        {
            return;
        }
        const uint32_t blockIndex = (id - 1) / kBlockSize;
        if (blockIndex < m_blocks.size() && m_blocks[blockIndex]->ids.Release(id))
        {
            ++m_blocks[blockIndex]->freeCount;
        }
    }

    static uint32_t GetPoolId(const T* record) { return static_cast<const PoolObject*>(record)->poolId; }
    uint32_t GetBlockCount() const { return m_blockCount; }
    const Block& GetBlock(uint32_t index) const { return *m_blocks[index]; }
    const T& GetPrototype() const { return m_prototype; }

private:
    void Grow()
    {
        auto block = std::make_unique<Block>();
        const uint32_t first = kBlockSize * m_blockCount + 1;
        block->ids.Init(first, first + kBlockSize - 1);
        block->objects = std::make_unique<PoolObject[]>(kBlockSize);
        block->capacity = kBlockSize;
        block->freeCount = kBlockSize;
        block->index = m_blockCount;
        ++m_blockCount;
        m_current = block.get();
        m_blocks.push_back(std::move(block));
    }

    std::vector<std::unique_ptr<Block>> m_blocks;
    uint32_t m_blockCount = 0;
    const T m_prototype{};
    Block* m_current = nullptr;
};
