// A two-dimensional surface the renderer draws into or copies between: a size and the renderer's
// data for it. The depth/stencil kind is NiDepthStencilBuffer.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/NiRect.h"

#include <cstdint>

class NiPixelFormat;

class Ni2DBuffer : public NiObject
{
    NiDeclareRTTI;

public:
    // Multisample value of a buffer without renderer data.
    static constexpr uint32_t MULTISAMPLE_NONE = 256;

    // The renderer's data for a surface; the renderer derives it.
    class RendererData : public NiRefObject
    {
    public:
        RendererData() = default;
        explicit RendererData(const NiPixelFormat* format, uint32_t multisample = MULTISAMPLE_NONE)
            : m_pkPixelFormat(format), m_uiMultisample(multisample)
        {
        }

        const NiPixelFormat* GetPixelFormat() const { return m_pkPixelFormat; }
        void SetPixelFormat(const NiPixelFormat* format) { m_pkPixelFormat = format; }
        uint32_t GetMSAAPref() const { return m_uiMultisample; }
        void SetMSAAPref(uint32_t multisample) { m_uiMultisample = multisample; }
        // The buffer the data belongs to (not counted).
        Ni2DBuffer* GetBuffer() const { return m_pkBuffer; }
        void SetBuffer(Ni2DBuffer* buffer) { m_pkBuffer = buffer; }

    protected:
        const NiPixelFormat* m_pkPixelFormat = nullptr;
        uint32_t m_uiMultisample = MULTISAMPLE_NONE;
        Ni2DBuffer* m_pkBuffer = nullptr;
    };
    using RendererDataPtr = NiPointer<RendererData>;

    static Ni2DBuffer* Create(uint32_t width, uint32_t height);
    // Null when the data is null or has no pixel format.
    static Ni2DBuffer* Create(uint32_t width, uint32_t height, RendererData* data);

    // Copies go through the current renderer; false when either buffer has no renderer data.
    virtual bool FastCopy(Ni2DBuffer* destination, const NiRect<uint32_t>* sourceRect, uint32_t destinationX,
                          uint32_t destinationY) const;
    virtual bool Copy(Ni2DBuffer* destination, const NiRect<uint32_t>* sourceRect,
                      const NiRect<uint32_t>* destinationRect, uint32_t filter) const;
    virtual bool CreateRendererData(const NiPixelFormat* format, uint32_t multisample);

    uint32_t GetWidth() const { return m_uiWidth; }
    uint32_t GetHeight() const { return m_uiHeight; }
    void SetWidthHeight(uint32_t width, uint32_t height)
    {
        m_uiWidth = width;
        m_uiHeight = height;
    }
    RendererData* GetRendererData() const { return m_spRendererData; }
    void SetRendererData(RendererData* data) { m_spRendererData = data; }
    // Pixel format and multisample value of the renderer data (null and 256 without data).
    const NiPixelFormat* GetPixelFormat() const;
    uint32_t GetMSAAPref() const;

    void LinkObject(NiStream&) override {}
    void SaveBinary(NiStream&) override {}
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    RendererDataPtr m_spRendererData;
};

NiSmartPointer(Ni2DBuffer);
