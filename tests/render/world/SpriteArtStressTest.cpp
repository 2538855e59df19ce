// Sprite art from many threads: eight build jobs missing one art id at the same moment keep one
// cached record, and every copy is whole; the shared properties are made once.
#include "render/world/SpriteArtInfo.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace
{
constexpr int kArtThreads = 8;
constexpr int kArtRounds = 40;

struct ArtThreadResult
{
    std::unique_ptr<SpriteArtInfo> copy;
    const SpriteArtInfo* cached = nullptr;
    NiAlphaProperty* alpha = nullptr;
    NiStencilProperty* stencil = nullptr;
};

TEST(SpriteArtCacheStressTest, EightThreadsMissingOneArtIdShareOneRecord)
{
    qm::test::SpriteArtEngine engine;
    // A ground tile needs no texture, so the threads meet in the cache itself.
    auto definition = std::make_shared<QMObjectDefinition>();
    definition->SetArtId(900);
    definition->SetTileFlags(kArtFlagTileArt | kArtFlagGround);
    definition->SetShader1(MakeQMShaderFilename("Data\\SpriteArt\\ground.tga"));
    definition->SetBlockA({0, 0, 40, 40, 0, 0});
    definition->SetSecondInt(1 | 4 << 8);
    for (int round = 0; round < kArtRounds; ++round)
    {
        ReleaseSpriteArt();
        std::vector<ArtThreadResult> results(kArtThreads);
        std::latch start(kArtThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kArtThreads; ++i)
        {
            threads.emplace_back(
                [&, i]
                {
                    start.arrive_and_wait();
                    results[i].copy = AcquireSpriteArtInfo(false, *definition);
                    results[i].cached = AcquireCachedSpriteArt(false, *definition);
                    results[i].alpha = GetSpriteCategoryAlphaProperty(static_cast<uint32_t>(i % 2) + 5);
                    results[i].stencil = GetSpriteStencilProperty(true, 0);
                });
        }
        for (std::thread& thread : threads)
            thread.join();

        ASSERT_EQ(GetSpriteArtCacheSize(), 1u);
        for (const ArtThreadResult& result : results)
        {
            EXPECT_EQ(result.cached, results[0].cached);
            EXPECT_EQ(result.alpha, GetSpriteCategoryAlphaProperty(result.alpha == results[0].alpha ? 5 : 6));
            EXPECT_EQ(result.stencil, results[0].stencil);
            ASSERT_NE(result.copy, nullptr);
            const SpriteArtInfo& copy = *result.copy;
            EXPECT_NE(&copy, result.cached);
            EXPECT_EQ(copy.artId, 900);
            EXPECT_EQ(copy.artKind, kArtKindTile);
            EXPECT_EQ(copy.listState, 9u);
            EXPECT_EQ(copy.shaderDefinition, definition->GetShader1());
            ASSERT_NE(copy.alternateExtents, nullptr);
            EXPECT_NE(copy.alternateExtents.get(), result.cached->alternateExtents.get());
            EXPECT_EQ(copy.alternateExtents->right, 44 - 4 - 22);
            EXPECT_EQ(copy.mainQuad.uv, result.cached->mainQuad.uv);
            EXPECT_FLOAT_EQ(copy.mainQuad.corners[0].y, 1.4742099f);
        }
    }
    EXPECT_NE(GetSpriteCategoryAlphaProperty(5), GetSpriteCategoryAlphaProperty(6));
}
} // namespace
