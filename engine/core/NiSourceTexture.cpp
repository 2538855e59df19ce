// Source textures: creation, renderer data and release of the application's pixels, and the
// scene-file fields with the look-up of texture files through search path and texture palette.
#include "engine/core/NiSourceTexture.h"

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiPersistentSrcTextureRendererData.h"
#include "engine/core/NiSearchPath.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTexturePalette.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/core/NiViewerStrings.h"

#include <atomic>
#include <cstring>

NiImplementRTTI(NiSourceTexture, NiTexture);

namespace
{
constexpr uint32_t kVersionLoadDirect = 0x0A010067; // 10.1.0.103
constexpr uint32_t kVersionPersistent = 0x14020004; // 20.2.0.4

std::atomic<bool> s_preload{true};
std::atomic<bool> s_destroyAppData{true};
std::atomic<bool> s_loadDirectDefault{false};
std::atomic<bool> s_overrideLoadDirect{false};
NiCriticalSection s_sourceTextureLock;

// The name standardised into a buffer of the engine's path length.
void StandardizeInto(char (&buffer)[kNiMaxPath], const char* name)
{
    std::strncpy(buffer, name != nullptr ? name : "", kNiMaxPath - 1);
    buffer[kNiMaxPath - 1] = '\0';
    NiPath::Standardize(buffer);
}
} // namespace

NiSourceTexture::NiSourceTexture()
    : m_bLoadDirectToRendererHint(s_loadDirectDefault.load()), m_bDestroyAppData(s_destroyAppData.load())
{
}

NiSourceTexture::~NiSourceTexture() = default;

NiPointer<NiSourceTexture> NiSourceTexture::Create(const char* filename, const FormatPrefs& prefs,
                                                   bool loadDirect)
{
    NiPointer<NiSourceTexture> texture = new NiSourceTexture;
    texture->m_kFormatPrefs = prefs;
    texture->m_bLoadDirectToRendererHint = loadDirect;
    texture->SetFilename(filename);
    if (GetUsePreloading() && !texture->CreateRendererData())
    {
        return nullptr;
    }
    return texture;
}

NiPointer<NiSourceTexture> NiSourceTexture::Create(NiPixelData* pixels, const FormatPrefs& prefs)
{
    NiPointer<NiSourceTexture> texture = new NiSourceTexture;
    texture->m_kFormatPrefs = prefs;
    texture->m_spSrcPixelData = pixels;
    if (GetUsePreloading() && !texture->CreateRendererData())
    {
        return nullptr;
    }
    return texture;
}

void NiSourceTexture::SetFilename(const char* name)
{
    if (name == nullptr || name[0] == '\0')
    {
        m_kFilename = static_cast<const char*>(nullptr);
        m_kPlatformFilename = static_cast<const char*>(nullptr);
        return;
    }
    char buffer[kNiMaxPath];
    StandardizeInto(buffer, name);
    m_kFilename = buffer;
    UpdatePlatformFilename();
}

void NiSourceTexture::UpdatePlatformFilename()
{
    if (!m_kFilename.Exists())
    {
        m_kPlatformFilename = static_cast<const char*>(nullptr);
        return;
    }
    char buffer[kNiMaxPath];
    NiImageConverter::ConvertFilenameToPlatformSpecific(m_kFilename, buffer, sizeof(buffer));
    m_kPlatformFilename = buffer;
}

NiPersistentSrcTextureRendererData* NiSourceTexture::GetPersistentSourceRendererData() const
{
    return static_cast<NiPersistentSrcTextureRendererData*>(
        static_cast<NiObject*>(m_spPersistentSrcRendererData));
}

void NiSourceTexture::SetPersistentSourceRendererData(NiPersistentSrcTextureRendererData* data)
{
    m_spPersistentSrcRendererData = data;
}

uint32_t NiSourceTexture::GetWidth() const
{
    NiTextureRendererServices* renderer = ServiceSlot<NiTextureRendererServices>::GetInstalled();
    if (m_pkRendererData != nullptr && renderer != nullptr)
    {
        return renderer->GetRendererDataWidth(m_pkRendererData);
    }
    if (const NiPersistentSrcTextureRendererData* persistent = GetPersistentSourceRendererData())
    {
        return persistent->GetWidth();
    }
    return m_spSrcPixelData != nullptr ? m_spSrcPixelData->GetWidth() : 0;
}

uint32_t NiSourceTexture::GetHeight() const
{
    NiTextureRendererServices* renderer = ServiceSlot<NiTextureRendererServices>::GetInstalled();
    if (m_pkRendererData != nullptr && renderer != nullptr)
    {
        return renderer->GetRendererDataHeight(m_pkRendererData);
    }
    if (const NiPersistentSrcTextureRendererData* persistent = GetPersistentSourceRendererData())
    {
        return persistent->GetHeight();
    }
    return m_spSrcPixelData != nullptr ? m_spSrcPixelData->GetHeight() : 0;
}

void NiSourceTexture::LoadPixelDataFromFile()
{
    if (!m_kPlatformFilename.Exists() || m_spSrcPixelData != nullptr ||
        m_spPersistentSrcRendererData != nullptr)
    {
        return;
    }
    if (NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter())
    {
        m_spSrcPixelData = converter->ReadImageFile(m_kPlatformFilename, nullptr);
    }
}

void NiSourceTexture::DestroyAppPixelData()
{
    m_spSrcPixelData = nullptr;
}

bool NiSourceTexture::CreateRendererData()
{
    if (NiTextureRendererServices* renderer = ServiceSlot<NiTextureRendererServices>::GetInstalled())
    {
        if (!renderer->CreateSourceTextureRendererData(this))
        {
            return false;
        }
    }
    if (m_bDestroyAppData && m_pkRendererData != nullptr && m_bStatic)
    {
        DestroyAppPixelData();
    }
    return true;
}

bool NiSourceTexture::GetUsePreloading()
{
    return s_preload.load();
}

void NiSourceTexture::SetUsePreloading(bool value)
{
    s_preload = value;
}

bool NiSourceTexture::GetDestroyAppDataDefault()
{
    return s_destroyAppData.load();
}

void NiSourceTexture::SetDestroyAppDataDefault(bool value)
{
    s_destroyAppData = value;
}

bool NiSourceTexture::GetUseLoadDirectToRendererHint()
{
    return s_loadDirectDefault.load();
}

void NiSourceTexture::SetUseLoadDirectToRendererHint(bool value)
{
    s_loadDirectDefault = value;
}

bool NiSourceTexture::GetOverrideLoadDirectToRendererHint()
{
    return s_overrideLoadDirect.load();
}

void NiSourceTexture::SetOverrideLoadDirectToRendererHint(bool value)
{
    s_overrideLoadDirect = value;
}

void NiSourceTexture::LockSourceTextureCriticalSection()
{
    s_sourceTextureLock.Lock();
}

void NiSourceTexture::UnlockSourceTextureCriticalSection()
{
    s_sourceTextureLock.Unlock();
}

void NiSourceTexture::ResolveFile(NiStream& stream, bool external)
{
    NiTexturePalette* palette = stream.GetTexturePalette();
    if (!external)
    {
        if (palette == nullptr)
        {
            return;
        }
        if (NiTexture* found = palette->GetTexture(m_kPlatformFilename, this))
        {
            stream.ChangeObject(found, true, false);
        }
        else
        {
            palette->SetTexture(m_kPlatformFilename, this);
        }
        return;
    }
    NiSearchPath* searchPath = stream.GetSearchPath();
    if (searchPath == nullptr)
    {
        return;
    }
    char candidate[kNiMaxPath];
    StandardizeInto(candidate, m_kPlatformFilename);
    searchPath->SetFilePath(candidate);
    searchPath->Reset();
    if (palette != nullptr)
    {
        while (searchPath->GetNextSearchPath(candidate, sizeof(candidate)))
        {
            if (NiTexture* found = palette->GetTexture(candidate, this))
            {
                m_kPlatformFilename = candidate;
                stream.ChangeObject(found, true, false);
                return;
            }
        }
        searchPath->Reset();
    }
    while (searchPath->GetNextSearchPath(candidate, sizeof(candidate)))
    {
        if (NiFile::Access(candidate, NiFile::READ_ONLY))
        {
            m_kPlatformFilename = candidate;
            if (palette != nullptr)
            {
                palette->SetTexture(candidate, this);
            }
            return;
        }
    }
}

void NiSourceTexture::LoadBinary(NiStream& stream)
{
    // The palette may drop this texture in favour of one it already knows.
    NiPointer<NiSourceTexture> keepAlive(this);
    NiTexture::LoadBinary(stream);
    uint8_t external = 0;
    stream.Read(external);
    stream.LoadName(m_kFilename);
    stream.ReadLinkID();
    stream.Read(m_kFormatPrefs.m_ePixelLayout);
    stream.Read(m_kFormatPrefs.m_eMipMapped);
    stream.Read(m_kFormatPrefs.m_eAlphaFmt);
    uint8_t flag = 1;
    stream.Read(flag);
    m_bStatic = flag != 0;
    const uint32_t version = stream.GetFileVersion();
    if (version >= kVersionLoadDirect)
    {
        flag = 0;
        stream.Read(flag);
        m_bLoadDirectToRendererHint = flag != 0;
    }
    if (version >= kVersionPersistent)
    {
        flag = 0;
        stream.Read(flag);
        m_bSrcRendererDataIsPersistent = flag != 0;
    }
    if (m_kFilename.Exists() && m_kFilename.GetLength() != 0 && !stream.IsCorrupt())
    {
        char buffer[kNiMaxPath];
        StandardizeInto(buffer, m_kFilename);
        m_kFilename = buffer;
        UpdatePlatformFilename();
        ResolveFile(stream, external != 0);
    }
    if (GetOverrideLoadDirectToRendererHint())
    {
        m_bLoadDirectToRendererHint = GetUseLoadDirectToRendererHint();
    }
}

void NiSourceTexture::LinkObject(NiStream& stream)
{
    NiTexture::LinkObject(stream);
    NiObject* source = stream.GetObjectFromLinkID();
    if (stream.GetFileVersion() >= kVersionPersistent && m_bSrcRendererDataIsPersistent)
    {
        m_spPersistentSrcRendererData = NiDynamicCast(NiPersistentSrcTextureRendererData, source);
        m_spSrcPixelData = nullptr;
    }
    else
    {
        m_spSrcPixelData = NiDynamicCast(NiPixelData, source);
        m_spPersistentSrcRendererData = nullptr;
    }
}

void NiSourceTexture::PostLinkObject(NiStream& stream)
{
    NiTexture::PostLinkObject(stream);
    if (GetUsePreloading())
    {
        LockSourceTextureCriticalSection();
        CreateRendererData();
        UnlockSourceTextureCriticalSection();
    }
}

bool NiSourceTexture::RegisterStreamables(NiStream& stream)
{
    if (!NiTexture::RegisterStreamables(stream))
    {
        return false;
    }
    stream.RegisterFixedString(m_kFilename);
    if (m_spPersistentSrcRendererData != nullptr)
    {
        m_spPersistentSrcRendererData->RegisterStreamables(stream);
    }
    else if (m_spSrcPixelData != nullptr)
    {
        m_spSrcPixelData->RegisterStreamables(stream);
    }
    return true;
}

void NiSourceTexture::SaveBinary(NiStream& stream)
{
    NiTexture::SaveBinary(stream);
    const bool external = m_spPersistentSrcRendererData == nullptr && m_spSrcPixelData == nullptr;
    stream.Write(static_cast<uint8_t>(external ? 1 : 0));
    stream.SaveFixedString(m_kFilename);
    if (m_bSrcRendererDataIsPersistent)
    {
        stream.SaveLinkID(m_spPersistentSrcRendererData);
    }
    else
    {
        stream.SaveLinkID(m_spSrcPixelData);
    }
    stream.Write(m_kFormatPrefs.m_ePixelLayout);
    stream.Write(m_kFormatPrefs.m_eMipMapped);
    stream.Write(m_kFormatPrefs.m_eAlphaFmt);
    stream.Write(static_cast<uint8_t>(m_bStatic ? 1 : 0));
    stream.Write(static_cast<uint8_t>(m_bLoadDirectToRendererHint ? 1 : 0));
    stream.Write(static_cast<uint8_t>(m_bSrcRendererDataIsPersistent ? 1 : 0));
}

bool NiSourceTexture::IsEqual(NiObject* object)
{
    if (!NiTexture::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiSourceTexture*>(object);
    if (!(m_kFilename == other->m_kFilename))
    {
        return false;
    }
    const auto sameObject = [](NiObject* a, NiObject* b)
    { return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && a->IsEqual(b)); };
    return sameObject(m_spSrcPixelData, other->m_spSrcPixelData) &&
           sameObject(m_spPersistentSrcRendererData, other->m_spPersistentSrcRendererData) &&
           m_kFormatPrefs == other->m_kFormatPrefs && m_bStatic == other->m_bStatic &&
           m_bLoadDirectToRendererHint == other->m_bLoadDirectToRendererHint &&
           m_bSrcRendererDataIsPersistent == other->m_bSrcRendererDataIsPersistent;
}

void NiSourceTexture::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTexture::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiSourceTexture"));
}
