// A render-target group: up to eight colour buffers drawn to together and an optional
// depth/stencil buffer, with the renderer's data for the combination.
#pragma once

#include "engine/core/NiDepthStencilBuffer.h"

class NiRenderer;

class NiRenderTargetGroup : public NiObject
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t MAX_RENDER_TARGETS = 8;

    // The renderer's data for a group; owned by the group.
    class RendererData : public NiMemObject
    {
    public:
        RendererData() = default;
        virtual ~RendererData() = default;
        RendererData(const RendererData&) = delete;
        RendererData& operator=(const RendererData&) = delete;
    };

    ~NiRenderTargetGroup() override;

    // An empty group of `count` buffers; null without a renderer or above its maximum or 8.
    static NiRenderTargetGroup* Create(NiRenderer* renderer, uint32_t count);
    // A one-buffer group; null without renderer or buffer, or with a depth buffer that does not fit.
    static NiRenderTargetGroup* Create(NiRenderer* renderer, NiDepthStencilBuffer* depthBuffer,
                                       Ni2DBuffer* buffer);
    // A one-buffer group with the renderer's default depth buffer when it fits, else a new
    // compatible one when asked.
    static NiRenderTargetGroup* Create(NiRenderer* renderer, Ni2DBuffer* buffer, bool useDefaultDepth,
                                       bool createDepth);

    virtual uint32_t GetWidth(uint32_t index) const;
    virtual uint32_t GetHeight(uint32_t index) const;
    virtual uint32_t GetDepthStencilWidth() const;
    virtual uint32_t GetDepthStencilHeight() const;
    virtual const NiPixelFormat* GetPixelFormat(uint32_t index) const;
    virtual const NiPixelFormat* GetDepthStencilPixelFormat() const;
    virtual uint32_t GetBufferCount() const;
    virtual bool AttachBuffer(Ni2DBuffer* buffer, uint32_t index);
    virtual bool AttachDepthStencilBuffer(NiDepthStencilBuffer* depthBuffer);
    virtual Ni2DBuffer* GetBuffer(uint32_t index) const;
    virtual NiDepthStencilBuffer* GetDepthStencilBuffer() const;
    virtual RendererData* GetRendererData() const;
    virtual void SetRendererData(RendererData* data);
    virtual Ni2DBuffer::RendererData* GetBufferRendererData(uint32_t index) const;
    virtual Ni2DBuffer::RendererData* GetDepthStencilBufferRendererData() const;

    bool IsValid() const;
    bool HaveMatchingMultisampling() const;

    void LinkObject(NiStream&) override {}
    void SaveBinary(NiStream&) override {}
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiRenderTargetGroup() = default;

    Ni2DBufferPtr m_aspBuffers[MAX_RENDER_TARGETS];
    uint32_t m_uiNumBuffers = 0;
    NiDepthStencilBufferPtr m_spDepthStencilBuffer;
    RendererData* m_pkRendererData = nullptr;
};

NiSmartPointer(NiRenderTargetGroup);
