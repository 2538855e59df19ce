#include "tools/assetdb/zones/PriorityQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace
{
struct QueueItem
{
    float priority = 0.0f;
    int32_t position = -1;
    int tag = 0;
};

using ItemQueue = tessmor::PriorityQueue<QueueItem>;

// Every queued element knows its slot, no child beats its parent, the queued set is `expected`
// and every other element of `items` holds -1.
void ExpectQueueConsistent(const ItemQueue& queue, const std::vector<QueueItem>& items,
                           const std::set<const QueueItem*>& expected)
{
    ASSERT_EQ(queue.Count(), static_cast<int32_t>(expected.size()));
    ASSERT_LE(queue.Count(), queue.Capacity());
    for (int32_t slot = 0; slot < queue.Count(); ++slot)
    {
        const QueueItem* item = queue.At(slot);
        ASSERT_EQ(item->position, slot);
        ASSERT_TRUE(expected.count(item) == 1) << "slot " << slot << " holds an element that left";
        if (slot > 0)
        {
            ASSERT_FALSE(item->priority > queue.At((slot - 1) / 2)->priority) << "slot " << slot;
        }
    }
    for (const QueueItem& item : items)
    {
        if (expected.count(&item) == 0)
        {
            ASSERT_EQ(item.position, -1);
        }
    }
}

TEST(BackIndexQueue, ThirtyThreePushesGrowTheArrayOnceFrom32To49)
{
    std::vector<QueueItem> items(33);
    ItemQueue queue;
    EXPECT_EQ(queue.Capacity(), 32);
    int growths = 0;
    int32_t capacity = queue.Capacity();
    for (QueueItem& item : items)
    {
        queue.Push(&item);
        if (queue.Capacity() != capacity)
        {
            ++growths;
            capacity = queue.Capacity();
        }
    }
    EXPECT_EQ(growths, 1);
    EXPECT_EQ(queue.Capacity(), 49);
}

TEST(BackIndexQueue, GrowthSteps)
{
    std::vector<QueueItem> items(113);
    ItemQueue queue;
    std::vector<int32_t> capacities{queue.Capacity()};
    for (QueueItem& item : items)
    {
        queue.Push(&item);
        if (queue.Capacity() != capacities.back())
            capacities.push_back(queue.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{32, 49, 74, 112, 169}));
}

TEST(BackIndexQueue, ReserveNeverShrinks)
{
    ItemQueue queue;
    queue.Reserve(100);
    EXPECT_EQ(queue.Capacity(), 100);
    queue.Reserve(10);
    EXPECT_EQ(queue.Capacity(), 100);
    EXPECT_THROW(queue.Reserve(ItemQueue::kMaxCapacity + 1), std::bad_alloc);
    EXPECT_EQ(queue.Capacity(), 100);
}

TEST(BackIndexQueue, AnEqualPriorityStaysBelowItsParent)
{
    QueueItem first{5.0f};
    QueueItem second{5.0f};
    ItemQueue queue;
    EXPECT_EQ(queue.Push(&first), 0);
    EXPECT_EQ(queue.Push(&second), 1);
    EXPECT_EQ(queue.Top(), &first);
}

TEST(BackIndexQueue, RemovingTheLastSlotMovesNothingElse)
{
    std::vector<QueueItem> items{{9}, {7}, {8}, {3}};
    ItemQueue queue;
    for (QueueItem& item : items)
        queue.Push(&item);
    std::vector<const QueueItem*> before;
    for (int32_t slot = 0; slot < 3; ++slot)
        before.push_back(queue.At(slot));
    QueueItem* lastItem = queue.At(3);
    queue.RemoveAt(3);
    EXPECT_EQ(lastItem->position, -1);
    ASSERT_EQ(queue.Count(), 3);
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(queue.At(slot), before[slot]);
        EXPECT_EQ(queue.At(slot)->position, slot);
    }
}

TEST(BackIndexQueue, AReplacementGreaterThanTheHolesParentMovesUp)
{
    // Slots: 0:100, 1:50, 2:90, 3:40, 4:45, 5:80, 6:85; removing slot 3 brings 85 in below 50.
    std::vector<QueueItem> items{{100}, {50}, {90}, {40}, {45}, {80}, {85}};
    ItemQueue queue;
    for (QueueItem& item : items)
        queue.Push(&item);
    ASSERT_EQ(items[3].position, 3);
    ASSERT_EQ(items[6].position, 6);
    queue.Remove(&items[3]);
    EXPECT_EQ(items[3].position, -1);
    EXPECT_EQ(items[6].position, 1);
    EXPECT_EQ(items[1].position, 3);
    EXPECT_EQ(queue.Top(), &items[0]);
}

TEST(BackIndexQueue, OnEqualChildrenTheLeftOneMovesUp)
{
    std::vector<QueueItem> items{{10}, {6, -1, 1}, {6, -1, 2}};
    ItemQueue queue;
    for (QueueItem& item : items)
        queue.Push(&item);
    ASSERT_EQ(items[1].position, 1);
    ASSERT_EQ(items[2].position, 2);
    items[0].priority = 1.0f;
    queue.Update(0);
    EXPECT_EQ(queue.Top()->tag, 1);
    EXPECT_EQ(items[0].position, 1);
    EXPECT_EQ(items[2].position, 2);
}

TEST(BackIndexQueue, ANanPriorityNeverPassesAnother)
{
    QueueItem low{1.0f};
    QueueItem nan{std::nanf("")};
    ItemQueue queue;
    queue.Push(&low);
    EXPECT_EQ(queue.Push(&nan), 1);
    EXPECT_EQ(queue.Top(), &low);
}

TEST(BackIndexQueue, BackIndicesHoldAfterEveryStepOfARandomRun)
{
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> priority(-100.0f, 100.0f);
    std::uniform_int_distribution<int> operation(0, 9);
    std::vector<QueueItem> items(300);
    std::set<const QueueItem*> queued;
    ItemQueue queue;
    for (int step = 0; step < 6000; ++step)
    {
        const int op = operation(rng);
        QueueItem& item = items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(rng)];
        if (op < 4)
        {
            if (queued.count(&item) == 0)
            {
                // Coarse priorities so that ties happen.
                item.priority = std::round(priority(rng) / 10.0f);
                const int32_t slot = queue.Push(&item);
                ASSERT_EQ(item.position, slot);
                queued.insert(&item);
            }
        }
        else if (op < 6 && !queue.Empty())
        {
            // The top is one of the greatest.
            QueueItem* top = queue.Top();
            for (const QueueItem* other : queued)
                ASSERT_FALSE(other->priority > top->priority);
            queue.Remove(top);
            queued.erase(top);
        }
        else if (op < 8 && queued.count(&item) == 1)
        {
            queue.RemoveAt(item.position);
            queued.erase(&item);
        }
        else if (queued.count(&item) == 1)
        {
            item.priority = std::round(priority(rng) / 10.0f);
            queue.Update(item.position);
        }
        ExpectQueueConsistent(queue, items, queued);
        if (HasFatalFailure())
        {
            ADD_FAILURE() << "at step " << step;
            return;
        }
    }
    // Emptying by the top gives the priorities in falling order.
    float previous = INFINITY;
    while (!queue.Empty())
    {
        QueueItem* top = queue.Top();
        EXPECT_LE(top->priority, previous);
        previous = top->priority;
        queue.Remove(top);
        EXPECT_EQ(top->position, -1);
    }
}
} // namespace
