// A texture whose image the application supplies: an image file read through the image
// converter, pixel data in memory, or persistent renderer data from a scene file. It decides
// when the renderer's data is made and when the application's pixels may be dropped.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiTexture.h"

#include <cstdint>

class NiPersistentSrcTextureRendererData;

class NiSourceTexture : public NiTexture
{
    NiDeclareRTTI;

public:
    NiSourceTexture();
    ~NiSourceTexture() override;

    // Null when preloading is on and the renderer refuses the texture.
    static NiPointer<NiSourceTexture> Create(const char* filename, const FormatPrefs& prefs = FormatPrefs(),
                                             bool loadDirect = GetUseLoadDirectToRendererHint());
    static NiPointer<NiSourceTexture> Create(NiPixelData* pixels, const FormatPrefs& prefs = FormatPrefs());

    uint32_t GetWidth() const override;
    uint32_t GetHeight() const override;
    virtual void LoadPixelDataFromFile();
    virtual void DestroyAppPixelData();
    virtual bool CreateRendererData();

    void SetFilename(const char* name);
    const NiFixedString& GetFilename() const { return m_kFilename; }
    const NiFixedString& GetPlatformSpecificFilename() const { return m_kPlatformFilename; }
    NiPixelData* GetSourcePixelData() const { return m_spSrcPixelData; }
    void SetSourcePixelData(NiPixelData* pixels) { m_spSrcPixelData = pixels; }
    NiPersistentSrcTextureRendererData* GetPersistentSourceRendererData() const;
    void SetPersistentSourceRendererData(NiPersistentSrcTextureRendererData* data);
    bool GetStatic() const { return m_bStatic; }
    void SetStatic(bool value) { m_bStatic = value; }
    bool GetLoadDirectToRendererHint() const { return m_bLoadDirectToRendererHint; }
    void SetLoadDirectToRendererHint(bool value) { m_bLoadDirectToRendererHint = value; }
    bool GetPersistentSourceData() const { return m_bSrcRendererDataIsPersistent; }
    void SetPersistentSourceData(bool value) { m_bSrcRendererDataIsPersistent = value; }
    bool GetDestroyAppDataFlag() const { return m_bDestroyAppData; }
    void SetDestroyAppDataFlag(bool value) { m_bDestroyAppData = value; }

    // Class-level settings.
    static bool GetUsePreloading();
    static void SetUsePreloading(bool value);
    static bool GetDestroyAppDataDefault();
    static void SetDestroyAppDataDefault(bool value);
    static bool GetUseLoadDirectToRendererHint();
    static void SetUseLoadDirectToRendererHint(bool value);
    static bool GetOverrideLoadDirectToRendererHint();
    static void SetOverrideLoadDirectToRendererHint(bool value);
    // Serialises renderer-data creation during linking.
    static void LockSourceTextureCriticalSection();
    static void UnlockSourceTextureCriticalSection();

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    // Finds the file named in a scene through the stream's search path and texture palette.
    void ResolveFile(NiStream& stream, bool external);
    void UpdatePlatformFilename();

    NiFixedString m_kFilename;
    NiFixedString m_kPlatformFilename;
    NiPointer<NiObject> m_spPersistentSrcRendererData;
    NiPixelDataPtr m_spSrcPixelData;
    bool m_bStatic = true;
    bool m_bLoadDirectToRendererHint = false;
    bool m_bSrcRendererDataIsPersistent = false;
    bool m_bDestroyAppData = true;
};

NiSmartPointer(NiSourceTexture);
