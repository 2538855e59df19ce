// A texture whose image the renderer draws into its buffer; once drawn it is used like any other
// texture.
#pragma once

#include "engine/core/Ni2DBuffer.h"
#include "engine/core/NiTexture.h"

class NiRenderer;

class NiRenderedTexture : public NiTexture
{
    NiDeclareRTTI;

public:
    // Creation option handed to the renderer for a texture around an existing buffer.
    static constexpr uint32_t kExistingBufferOption = 256;

    ~NiRenderedTexture() override;

    // Null without a renderer, for sizes that are 0 or not powers of two unless the renderer takes
    // such sizes, or when the renderer cannot make the texture's data.
    static NiRenderedTexture* Create(NiRenderer* renderer, uint32_t width, uint32_t height,
                                     const FormatPrefs& prefs, uint32_t option);
    static NiRenderedTexture* Create(NiRenderer* renderer, uint32_t width, uint32_t height, uint32_t option);
    static NiRenderedTexture* Create(Ni2DBuffer* buffer, NiRenderer* renderer);

    uint32_t GetWidth() const override;
    uint32_t GetHeight() const override;
    virtual Ni2DBuffer* GetBuffer() const { return m_spBuffer; }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream&) override {}
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream&) override {}
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiRenderedTexture() = default;

    // Whether the renderer accepts a texture of this size.
    static bool IsSizeAccepted(const NiRenderer& renderer, uint32_t width, uint32_t height);

    Ni2DBufferPtr m_spBuffer;
};

NiSmartPointer(NiRenderedTexture);
