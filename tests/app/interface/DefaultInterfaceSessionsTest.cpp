// Logging in and out again and again: every play state's exit gives back what its session took,
// so that the client's heaps stay at their level however many sessions it runs.
#include "DefaultInterfaceFixture.h"

#include "app/memory/CorvelMemoryAllocator.h"
#include "app/memory/CorvelSMBAllocator.h"
#include "render/components/MobAnimTexture.h"
#include "ui/render/UiRenderer.h"

#include <cstddef>
#include <map>
#include <string>

namespace defaultui
{
namespace
{
// Bytes in use in every registered heap of the client (by the heap's name), each walked under
// its own lock.
std::map<std::string, size_t> ClientHeapBytesInUse()
{
    using QN::Allocator::GeneralAllocator;
    std::map<std::string, size_t> heaps;
    for (int index = 0; index < CorvelMemoryAllocator::kTableSize; ++index)
    {
        CorvelMemoryAllocator* const heap = GetRegisteredAllocator(index);
        if (heap == nullptr)
            continue;
        // The small-block heap keeps its items in pools of its own.
        if (auto* const pools = dynamic_cast<CorvelSMBAllocator*>(heap))
        {
            heaps[heap->GetAllocatorName()] = pools->GetBytesInUse();
            continue;
        }
        GeneralAllocator::SnapshotImage* const walk = heap->ReportBegin(GeneralAllocator::kWalkInUse, false);
        if (walk == nullptr)
            continue;
        size_t& total = heaps[heap->GetAllocatorName() != nullptr ? heap->GetAllocatorName() : "?"];
        while (const GeneralAllocator::BlockInfo* block =
                   heap->ReportNext(walk, GeneralAllocator::kWalkInUse))
            total += block->size;
        heap->ReportEnd(walk);
    }
    return heaps;
}

size_t Total(const std::map<std::string, size_t>& heaps)
{
    size_t total = 0;
    for (const auto& [name, bytes] : heaps)
        total += bytes;
    return total;
}

// Passes drawn at the login screen before its heaps are read: the interface renderer keeps a
// glyph page's texture for a while after its last drawing, so the last session's pages must have
// gone by then.
constexpr int kSettlePasses = static_cast<int>(CorvUi::Renderer::kCanvasTextureFrames) + 30;

// What the mobile texture cache holds: its pictures' pixels plus the device's copy of each.
size_t MobileTextureCacheBytes()
{
    const MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance();
    return cache != nullptr ? 2 * static_cast<size_t>(cache->GetBytesUsed()) : 0;
}

// The heaps at one login screen, less what the mobile texture cache holds: that cache lives from
// the first login to shutdown and fills up to its budget by design, and the pictures it keeps
// from an earlier session (other palettes) are never asked for again.
struct SessionLevel
{
    std::map<std::string, size_t> heaps;
    size_t mobileTextures = 0;

    size_t Counted() const { return Total(heaps) - mobileTextures; }
};

TEST_F(DefaultInterfaceTest, RepeatedSessionsKeepTheClientsHeapsLevel)
{
    constexpr int kSessions = 4;
    StartShard();
    std::vector<SessionLevel> levels;
    std::vector<Step> steps;
    for (int session = 0; session < kSessions; ++session)
    {
        steps = Join(steps, LogInSteps("tester", "secret"));
        steps = Join(steps, EnterWorldSteps());
        // One picture at most: what the cache keeps then does not depend on when it last evicted.
        steps.push_back({"the mobile texture cache at one picture", [] { return true; },
                         [] { MobAnimTextureCache::SetBudgetBytes(0); }});
        steps.push_back(
            {"the game screen", [] { return Showing("MenuBarLogOut"); }, [] { Click("MenuBarLogOut"); }});
        auto passes = std::make_shared<int>(0);
        steps.push_back({"the login screen again, settled",
                         [this, passes] {
                             return !InPlayState() && Showing("LoginWindowAccount") &&
                                    ++*passes >= kSettlePasses;
                         },
                         [&levels] {
                             levels.push_back({ClientHeapBytesInUse(), MobileTextureCacheBytes()});
                         }});
    }
    ASSERT_TRUE(RunClient(steps, 60 * kSessions)) << "stopped before " << missing;
    ASSERT_EQ(levels.size(), static_cast<size_t>(kSessions));
    // The first session fills caches that stay for the client's life (fonts, definitions, the
    // interface's textures); from the second on, a session adds nothing that stays but a few
    // lines of the interface's text logs.
    std::string trace;
    for (const auto& level : levels)
    {
        for (const auto& [name, bytes] : level.heaps)
            trace += name + " " + std::to_string(bytes) + ", ";
        trace += "mobile textures " + std::to_string(level.mobileTextures) + "\n";
    }
    EXPECT_LE(levels.back().Counted(), levels[1].Counted() + 64 * 1024)
        << "bytes in use after each session:\n"
        << trace;
}
} // namespace
} // namespace defaultui
