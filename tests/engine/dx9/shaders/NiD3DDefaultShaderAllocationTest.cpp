// Rebuilding the default shader's passes allocates nothing once the pools have grown: every
// allocation of the test binary goes through a counting operator new.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DDefaultShader.h"
#include "engine/scene/NiFogProperty.h"
#include "tests/engine/dx9/resources/DX9ResourceTestScope.h"
#include "tests/engine/dx9/shaders/D3DShaderTestScope.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

// The sanitizers bring their own allocator, which a replaced operator new would bypass.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QM_COUNTING_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QM_COUNTING_NEW 0
#else
#define QM_COUNTING_NEW 1
#endif
#else
#define QM_COUNTING_NEW 1
#endif

namespace
{
std::atomic<bool> s_counting{false};
std::atomic<size_t> s_allocations{0};

[[maybe_unused]] void* CountedAllocation(size_t size)
{
    if (s_counting.load(std::memory_order_relaxed))
    {
        s_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}
} // namespace

#if QM_COUNTING_NEW
void* operator new(size_t size)
{
    return CountedAllocation(size);
}
void* operator new[](size_t size)
{
    return CountedAllocation(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept
{
    std::free(memory);
}
#endif

namespace
{
using namespace dx9test;

class DefaultShaderAllocationTest : public D3DShaderTest
{
};

TEST_F(DefaultShaderAllocationTest, RebuildingThePipelineAllocatesNothingAfterWarmUp)
{
    if (!QM_COUNTING_NEW)
    {
        GTEST_SKIP() << "allocations are counted in the plain build only";
    }
    ASSERT_NE(CreateRenderer(), nullptr);
    NiPointer<NiD3DDefaultShader> shader = new NiD3DDefaultShader;
    ASSERT_TRUE(shader->Initialize());
    NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty;
    texturing->SetApplyMode(2);
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, new NiTexturingProperty::Map(Texture(8, 8), 0));
    texturing->SetMap(NiTexturingProperty::GLOW_INDEX, new NiTexturingProperty::Map(Texture(8, 8), 0));
    texturing->SetDecalMap(0, new NiTexturingProperty::Map(Texture(8, 8), 0));
    NiPointer<NiFogProperty> fog = new NiFogProperty;
    fog->SetFog(true);
    NiPointer<NiDynamicEffectState> effects = new NiDynamicEffectState;
    NiPointer<NiTextureEffect> light = new NiTextureEffect;
    light->SetEffectTexture(Texture(8, 8));
    light->SetTextureType(NiTextureEffect::PROJECTED_LIGHT);
    light->SetClippingPlaneEnable(true);
    effects->AddEffect(light);
    NiPointer<NiTriShape> shape = new NiTriShape(MakeData(FixtureTriangle()));
    auto state = std::make_unique<NiPropertyState>();
    state->SetProperty(texturing);
    state->SetProperty(fog);
    NiGeometryBufferData buffer;

    for (int i = 0; i < 4; ++i)
    {
        shader->ResetPasses();
        ASSERT_EQ(shader->ConstructPipeline(&buffer, shape, state.get(), effects), 0);
    }
    const uint32_t passes = shader->GetPassCount();
    EXPECT_GE(passes, 3u);
    s_allocations = 0;
    s_counting = true;
    for (int i = 0; i < 100; ++i)
    {
        shader->ResetPasses();
        shader->ConstructPipeline(&buffer, shape, state.get(), effects);
    }
    s_counting = false;
    EXPECT_EQ(s_allocations.load(), 0u);
    EXPECT_EQ(shader->GetPassCount(), passes);
    shader = nullptr;
    state.reset();
}
} // namespace
