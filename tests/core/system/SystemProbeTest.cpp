// The system probe over a test kit and a test compatibility layer, and the host's own facts.
#include "core/system/SystemProbe.h"

#include "tests/support/FakeProcessorKit.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
class FakeLayer final : public IHostLayer
{
public:
    explicit FakeLayer(const char* os) : m_os(os) {}
    const char* GetOsText() override { return m_os; }
    bool HasFullscreenEntryPoints() override
    {
        ++m_lookups;
        return true;
    }
    void StartFullscreen(bool flag) override { m_started = flag; }
    int SetFullscreen(bool flag) override
    {
        m_full = flag;
        return flag ? 1 : 0;
    }
    int IsFullscreen() override { return m_full ? 1 : 0; }

    const char* m_os;
    int m_lookups = 0;
    bool m_started = false;
    bool m_full = false;
};
} // namespace

TEST(SystemProbeTest, ProcessorCountProbesOnceOnFirstUse)
{
    ScopedProcessorCount processors(6);
    const uint32_t runsBefore = GetProbeRunCount();
    EXPECT_FALSE(IsSystemProbed());
    EXPECT_EQ(GetProcessorCount(), 6u);
    EXPECT_EQ(GetProcessorCount(), 6u);
    EXPECT_EQ(GetProbeRunCount(), runsBefore + 1);
    EXPECT_EQ(processors.Kit().m_identifyCalls, 1);
    EXPECT_EQ(processors.Kit().m_lastMeasureMs, 500u);
    EXPECT_EQ(GetProcessorRecord().clockKHz, 2400000u);
    EXPECT_STREQ(GetProcessorName(), "Test Processor");
}

TEST(SystemProbeTest, CompatibilityLayerNeedsTheExactText)
{
    struct Case
    {
        const char* os;
        bool layer;
        int lookups;
    };
    const Case cases[] = {
        {nullptr, false, 0}, {"MacOSX", true, 1}, {"MacOSX10", false, 0}, {"Mac", false, 0}};
    for (const Case& c : cases)
    {
        ScopedProcessorCount processors(1);
        FakeLayer layer(c.os);
        ScopedService<IHostLayer> scoped(&layer);
        ProbeSystem();
        EXPECT_EQ(IsCompatibilityLayer(), c.layer) << (c.os ? c.os : "(none)");
        EXPECT_EQ(layer.m_lookups, c.lookups);
    }
}

TEST(SystemProbeTest, WithoutTheLayerNoLayerIsConsulted)
{
    ScopedProcessorCount processors(1);
    ProbeSystem();
    EXPECT_FALSE(IsCompatibilityLayer());
    StartFullscreen(true);
    EXPECT_TRUE(IsFullscreen());
    EXPECT_FALSE(SetFullscreen(false));
    EXPECT_FALSE(IsFullscreen());
}

TEST(SystemProbeTest, FullscreenGoesThroughTheLayerWhenPresent)
{
    ScopedProcessorCount processors(1);
    FakeLayer layer("MacOSX");
    ScopedService<IHostLayer> scoped(&layer);
    ProbeSystem();
    StartFullscreen(true);
    EXPECT_TRUE(layer.m_started);
    EXPECT_TRUE(SetFullscreen(true));
    EXPECT_TRUE(IsFullscreen());
    EXPECT_TRUE(layer.m_full);
}

TEST(SystemProbeTest, TheHostReportsPlausibleFacts)
{
    ResetSystemProbe();
    EXPECT_GE(GetProcessorCount(), 1u);
    EXPECT_GT(GetTotalPhysicalMemoryMB(), 0u);
    uint32_t major = 0;
    uint32_t minor = 0;
    GetOsVersion(major, minor);
    EXPECT_GT(major, 0u);
    ResetSystemProbe();
}
