// A post-process effect for the chain's tests: one target of the back buffer's size, made again
// on a device reset, and a record of where it was asked to draw and when it was destroyed.
#pragma once

#include "effects/postprocess/PostProcessEffect.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/scene/NiFloatsExtraData.h"

#include <string>
#include <utility>
#include <vector>

namespace effecttest
{
struct RenderCall
{
    std::string effect;
    NiRenderTargetGroup* destination;
    NiTexture* texture;
};

struct ChainRecord
{
    std::vector<RenderCall> renders;
    std::vector<std::string> destroyed;
};

class LoggingEffect final : public PostProcessEffect
{
public:
    LoggingEffect(std::string name, ChainRecord& record) : m_name(std::move(name)), m_record(record) {}
    ~LoggingEffect() override { m_record.destroyed.push_back(m_name); }

    bool Initialize() override
    {
        PostProcessEffect::Initialize();
        return CreateRenderTarget(m_width, m_height, NiTexture::FormatPrefs(), m_target, 0);
    }
    NiRenderTargetGroup* GetRenderTarget() override { return m_target.group; }
    NiTexture* GetRenderTexture() override { return m_target.textures[0]; }
    void Render(NiCamera*, NiRenderTargetGroup* destination, NiTexture* texture) override
    {
        m_record.renders.push_back({m_name, destination, texture});
    }
    void ReleaseResources() override
    {
        ++releases;
        ReleaseRenderTarget(m_target);
        ReleaseRenderTarget(m_output);
    }
    void OnDeviceReset() override
    {
        ++resets;
        ReleaseResources();
        Initialize();
    }
    void CreateDebugQuads() override {}

    // The output pass's quad, carrying the tweaks as they stand, as a pass makes it.
    void MakeOutputQuad()
    {
        m_output.quad = new NiScreenElements(new NiScreenElementsData(true, 1, 1, 1));
        float tweaks[kTweakCount];
        for (uint32_t i = 0; i < kTweakCount; ++i)
            tweaks[i] = GetTweak(i);
        m_output.quad->AddExtraData("Tweaks", new NiFloatsExtraData(kTweakCount, tweaks));
    }
    RenderTargetRecord& Target() { return m_target; }
    const std::string& Name() const { return m_name; }

    int releases = 0;
    int resets = 0;

private:
    std::string m_name;
    ChainRecord& m_record;
    RenderTargetRecord m_target;
};
} // namespace effecttest
