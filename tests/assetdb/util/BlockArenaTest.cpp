#include "assetdb/util/BlockArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
using tessmor::BlockArena;
constexpr size_t kLink = BlockArena::kLinkSize;

TEST(BlockArenaTest, FirstChunkIsTheHintPlusTheLinkWord)
{
    BlockArena arena;
    arena.Init(1000);
    char* first = static_cast<char*>(arena.Allocate(10));
    EXPECT_EQ(arena.ChunkCount(), 1u);
    EXPECT_EQ(first, arena.Head() + kLink);
    EXPECT_EQ(arena.Total(), 1000 + kLink);
    EXPECT_EQ(static_cast<size_t>(arena.End() - arena.Head()), 1000 + kLink);
    // Ten bytes take sixteen so that the next result stays aligned.
    char* second = static_cast<char*>(arena.Allocate(1));
    EXPECT_EQ(second, first + 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % BlockArena::kAlignment, 0u);
}

TEST(BlockArenaTest, AFullChunkIsFollowedByOneHalfAgainAsLarge)
{
    BlockArena arena;
    arena.Init(1000);
    arena.Allocate(16);
    arena.Allocate(1000 - 16); // fills the chunk to the byte
    EXPECT_EQ(arena.Cursor(), arena.End());
    char* firstChunk = arena.Head();
    char* next = static_cast<char*>(arena.Allocate(8));
    EXPECT_EQ(arena.ChunkCount(), 2u);
    const size_t firstSize = 1000 + kLink;
    EXPECT_EQ(arena.ChunkSize(), firstSize + firstSize / 2);
    EXPECT_EQ(next, arena.Head() + kLink);
    char* link = nullptr;
    std::memcpy(&link, arena.Head(), sizeof(link));
    EXPECT_EQ(link, firstChunk);
    EXPECT_EQ(arena.Total(), firstSize + firstSize + firstSize / 2);
}

TEST(BlockArenaTest, ALargeRequestGetsAChunkOfItsOwnSize)
{
    BlockArena arena;
    arena.Init(1000);
    arena.Allocate(1000); // nothing free any more
    arena.Allocate(5000);
    EXPECT_EQ(arena.ChunkSize(), 5000 + kLink);
    EXPECT_EQ(arena.Cursor(), arena.End());
}

TEST(BlockArenaTest, AMostlyFreeHeadIsCutToItsUsedEndAndTheNextChunkDoesNotGrow)
{
    BlockArena arena;
    arena.Init(4000);
    arena.Allocate(16);
    char* first = arena.Head();
    // 3992 bytes do not fit the 3984 left; that much free space cuts the head to its used end
    // first, so the new chunk keeps the recorded size instead of growing by half.
    arena.Allocate(3990);
    EXPECT_EQ(arena.ChunkCount(), 2u);
    EXPECT_EQ(arena.ChunkSize(), 4000 + kLink);
    char* link = nullptr;
    std::memcpy(&link, arena.Head(), sizeof(link));
    EXPECT_EQ(link, first);
    // The new chunk is used up whole (8 bytes left, no cut): the one after it grows again.
    arena.Allocate(16);
    EXPECT_EQ(arena.ChunkSize(), (4000 + kLink) + (4000 + kLink) / 2);
}

TEST(BlockArenaTest, RecordsInACutChunkStayWhereTheyWere)
{
    BlockArena arena;
    arena.Init(4000);
    char* kept = static_cast<char*>(arena.Allocate(32));
    std::memset(kept, 0x5A, 32);
    arena.Allocate(8000); // cuts the first chunk to its used part
    arena.Allocate(8000);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(static_cast<unsigned char>(kept[i]), 0x5A);
}

TEST(BlockArenaTest, RewindKeepsOnlyTheNewestChunk)
{
    BlockArena arena;
    arena.Init(100);
    for (int i = 0; i < 50; ++i)
        arena.Allocate(24);
    ASSERT_GT(arena.ChunkCount(), 1u);
    char* head = arena.Head();
    const size_t headSize = static_cast<size_t>(arena.End() - head);
    arena.Rewind();
    EXPECT_EQ(arena.ChunkCount(), 1u);
    EXPECT_EQ(arena.Total(), headSize);
    EXPECT_EQ(arena.Allocate(8), head + kLink);
    EXPECT_EQ(arena.Allocate(8), head + kLink + 8);
    EXPECT_EQ(arena.Head(), head);
}

TEST(BlockArenaTest, FreeAllEmptiesTheArenaButKeepsTheChunkSize)
{
    BlockArena arena;
    arena.Init(100);
    arena.Allocate(200);
    const size_t size = arena.ChunkSize();
    arena.FreeAll();
    EXPECT_EQ(arena.Head(), nullptr);
    EXPECT_EQ(arena.Total(), 0u);
    EXPECT_EQ(arena.ChunkSize(), size);
    arena.Rewind(); // nothing to keep
    EXPECT_EQ(arena.Head(), nullptr);
    EXPECT_NE(arena.Allocate(8), nullptr);
}
} // namespace
