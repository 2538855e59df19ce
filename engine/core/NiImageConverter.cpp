// The installed converter, platform file names, reading image files through the readers chosen
// by extension, the conversion sequence and the per-platform choice of target formats.
#include "engine/core/NiImageConverter.h"

#include "engine/core/NiFile.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNIFImageReader.h"
#include "engine/core/NiPalette.h"
#include "engine/core/NiPath.h"

#include <bit>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
std::mutex s_globalLock;
NiImageConverterBasePtr s_converter;
char* s_platformSubDirectory = nullptr;
NiImageConverter::AddReadersFunction s_addStandardReaders = nullptr;

using Prefs = NiTexture::FormatPrefs;

// Copies and standardises a path into a buffer of the engine's path length.
void CopyStandardized(char (&buffer)[NiImageConverterBase::kMaxPath], const char* path)
{
    std::strncpy(buffer, path != nullptr ? path : "", sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';
    NiPath::Standardize(buffer);
}

// Opens a file for a reader and runs the action on it; false when the file cannot be opened.
template <class Action> bool WithFile(const char* path, Action&& action)
{
    NiFile* file = NiFile::GetFile(path, NiFile::READ_ONLY);
    if (file == nullptr || !*file)
    {
        delete file;
        return false;
    }
    action(*file);
    delete file;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Module functions

void NiImageConverterBase::SetImageConverter(NiImageConverterBase* converter)
{
    NiImageConverterBasePtr old;
    std::lock_guard<std::mutex> lock(s_globalLock);
    old = s_converter;
    s_converter = converter;
}

NiImageConverterBase* NiImageConverterBase::GetImageConverter()
{
    std::lock_guard<std::mutex> lock(s_globalLock);
    return s_converter;
}

void NiImageConverterBase::SetPlatformSubDirectory(const char* name)
{
    std::lock_guard<std::mutex> lock(s_globalLock);
    NiFree(s_platformSubDirectory);
    s_platformSubDirectory = nullptr;
    if (name != nullptr)
    {
        s_platformSubDirectory = NiStrdup(name);
        NiPath::Standardize(s_platformSubDirectory);
    }
}

const char* NiImageConverterBase::GetPlatformSubDirectory()
{
    return s_platformSubDirectory;
}

bool NiImageConverterBase::ConvertFilenameToPlatformSpecific(const char* path, char* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
    {
        return false;
    }
    buffer[0] = '\0';
    const std::string source = path != nullptr ? path : "";
    std::string result;
    const char* sub = s_platformSubDirectory;
    if (sub == nullptr)
    {
        result = source;
    }
    else
    {
        std::string rest = source;
        std::string drive;
        if (rest.size() >= 2 && rest[1] == ':')
        {
            drive = rest.substr(0, 1);
            rest = rest.substr(2);
        }
        const size_t slash = rest.find_last_of("\\/");
        std::string dir = slash == std::string::npos ? std::string() : rest.substr(0, slash + 1);
        std::string name = slash == std::string::npos ? rest : rest.substr(slash + 1);
        std::string ext;
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos)
        {
            ext = name.substr(dot + 1);
            name = name.substr(0, dot);
        }
        if (drive.size() > 2 || dir.size() > 255 || name.size() > 255 || ext.size() > 255)
        {
            return false;
        }
        if (!drive.empty())
        {
            result += drive + ":";
        }
        result += dir;
        std::string folder = sub;
        if (!folder.empty() && folder.back() != '\\')
        {
            folder += '\\';
        }
        result += folder + name;
        if (!ext.empty())
        {
            result += "." + ext;
        }
    }
    if (result.size() + 1 > capacity || result.size() + 1 > kMaxPath)
    {
        return false;
    }
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return true;
}

char* NiImageConverterBase::MakePlatformFileName(const char* path)
{
    char* buffer = static_cast<char*>(NiMalloc(kMaxPath));
    if (buffer != nullptr)
    {
        ConvertFilenameToPlatformSpecific(path, buffer, kMaxPath);
    }
    return buffer;
}

const char* NiImageConverterBase::FindExtension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '\\');
    if (dot == nullptr || (slash != nullptr && dot < slash))
    {
        return "";
    }
    return dot;
}

// ---------------------------------------------------------------------------------------------
// The base converter

NiImageConverterBase::NiImageConverterBase() : m_pkNIFReader(std::make_unique<NiNIFImageReader>()) {}

NiImageConverterBase::~NiImageConverterBase()
{
    std::lock_guard<std::mutex> lock(s_globalLock);
    NiFree(s_platformSubDirectory);
    s_platformSubDirectory = nullptr;
}

bool NiImageConverterBase::ReadImageFileInfo(const char* path, NiPixelFormat& format, bool& mipmapped,
                                             uint32_t& width, uint32_t& height, uint32_t& faces)
{
    if (path == nullptr || !m_pkNIFReader->CanReadFile(FindExtension(path)))
    {
        return false;
    }
    bool result = false;
    WithFile(path, [&](NiFile& file)
             { result = m_pkNIFReader->ReadHeader(file, width, height, format, mipmapped, faces); });
    return result;
}

NiPixelDataPtr NiImageConverterBase::ReadImageFile(const char* path, NiPixelData* existing)
{
    if (path == nullptr || !m_pkNIFReader->CanReadFile(FindExtension(path)))
    {
        return nullptr;
    }
    NiPixelDataPtr result;
    WithFile(path, [&](NiFile& file) { result = m_pkNIFReader->ReadFile(file, existing); });
    return result;
}

bool NiImageConverterBase::CanConvertPixelData(const NiPixelFormat& source,
                                               const NiPixelFormat& destination) const
{
    return source == destination;
}

NiPixelDataPtr NiImageConverterBase::ConvertPixelData(NiPixelData& source, const NiPixelFormat& destination,
                                                      NiPixelData* existing, bool)
{
    if (source.GetPixelFormat() != destination)
    {
        return nullptr;
    }
    if (existing == &source)
    {
        return existing;
    }
    if (existing != nullptr && existing->GetPixelFormat() == destination &&
        existing->GetWidth() == source.GetWidth() && existing->GetHeight() == source.GetHeight() &&
        existing->GetNumMipmapLevels() <= source.GetNumMipmapLevels())
    {
        for (uint32_t level = 0; level < existing->GetNumMipmapLevels(); ++level)
        {
            std::memcpy(existing->GetPixels(level), source.GetPixels(level),
                        std::min(existing->GetSizeInBytes(level), source.GetSizeInBytes(level)));
        }
        if (source.GetPalette() != nullptr)
        {
            existing->SetPalette(new NiPalette(*source.GetPalette()));
        }
        return existing;
    }
    NiPixelDataPtr copy = new NiPixelData(source);
    return copy->IsValid() ? copy : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reading through the reader list

NiImageConverter::NiImageConverter()
{
    if (s_addStandardReaders != nullptr)
    {
        s_addStandardReaders(*this);
    }
    AddReader(new NiNIFImageReader);
}

void NiImageConverter::SetStandardReaders(AddReadersFunction addReaders)
{
    s_addStandardReaders = addReaders;
}

NiImageConverter::~NiImageConverter()
{
    while (!m_kReaders.empty())
    {
        m_kReaders.pop_front();
    }
}

void NiImageConverter::AddReader(NiImageReader* reader)
{
    if (reader != nullptr)
    {
        m_kReaders.emplace_front(reader);
    }
}

bool NiImageConverter::ReadImageFileInfo(const char* path, NiPixelFormat& format, bool& mipmapped,
                                         uint32_t& width, uint32_t& height, uint32_t& faces)
{
    char buffer[kMaxPath];
    CopyStandardized(buffer, path);
    const char* extension = FindExtension(buffer);
    for (const auto& reader : m_kReaders)
    {
        if (!reader->CanReadFile(extension))
        {
            continue;
        }
        bool result = false;
        if (!WithFile(buffer, [&](NiFile& file)
                      { result = reader->ReadHeader(file, width, height, format, mipmapped, faces); }))
        {
            return false;
        }
        if (result)
        {
            return true;
        }
    }
    return false;
}

NiPixelDataPtr NiImageConverter::ReadImageFile(const char* path, NiPixelData* existing)
{
    char buffer[kMaxPath];
    CopyStandardized(buffer, path);
    const char* extension = FindExtension(buffer);
    for (const auto& reader : m_kReaders)
    {
        if (!reader->CanReadFile(extension))
        {
            continue;
        }
        NiPixelDataPtr result;
        if (!WithFile(buffer, [&](NiFile& file) { result = reader->ReadFile(file, existing); }))
        {
            return nullptr;
        }
        if (result != nullptr)
        {
            return result;
        }
    }
    return nullptr;
}

bool NiImageConverter::IsImageFile(const char* path)
{
    char buffer[kMaxPath];
    CopyStandardized(buffer, path);
    const char* extension = FindExtension(buffer);
    for (const auto& reader : m_kReaders)
    {
        if (reader->CanReadFile(extension))
        {
            return WithFile(buffer, [](NiFile&) {});
        }
    }
    return false;
}

NiPixelDataPtr NiImageConverter::ReadMipmapFiles(const char* const* paths, uint32_t count, NiPixelData* first)
{
    if (paths == nullptr || count == 0 || count > NiPixelData::kMaxMipmapLevels || paths[0] == nullptr)
    {
        return nullptr;
    }
    NiPixelFormat format;
    bool mipmapped = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t faces = 0;
    if (!ReadImageFileInfo(paths[0], format, mipmapped, width, height, faces) || faces != 1)
    {
        return nullptr;
    }
    NiPixelDataPtr result = new NiPixelData(width, height, format, count, 1);
    if (!result->IsValid())
    {
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        NiPixelDataPtr image = (i == 0 && first != nullptr) ? NiPixelDataPtr(first)
                               : paths[i] != nullptr        ? ReadImageFile(paths[i], nullptr)
                                                            : nullptr;
        if (image == nullptr || image->GetSizeInBytes(0) != result->GetSizeInBytes(i))
        {
            return nullptr;
        }
        std::memcpy(result->GetPixels(i), image->GetPixels(0), result->GetSizeInBytes(i));
        if (i == 0 && format.IsPalettized() && image->GetPalette() != nullptr)
        {
            result->SetPalette(image->GetPalette());
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The conversion sequence

NiPixelDataPtr NiImageConverter::ConvertPixelData(NiPixelData& sourceData, const NiPixelFormat& destination,
                                                  NiPixelData* existing, bool generateMipmaps)
{
    NiPixelDataPtr source = &sourceData;
    if (!source->IsValid())
    {
        return nullptr;
    }
    if (source->GetPixelFormat().GetLittleEndian() != destination.GetLittleEndian())
    {
        if (!source->GetPixelFormat().IsEqualIgnoringByteOrder(destination))
        {
            return nullptr;
        }
        NiPixelDataPtr swapped = existing == source ? source : NiPixelDataPtr(new NiPixelData(*source));
        if (!swapped->IsValid() || !swapped->SwapEndian())
        {
            return nullptr;
        }
        source = swapped;
    }
    const uint32_t destType = destination.GetFormat();
    if (source->GetPixelFormat().IsCompressed() && destType != source->GetPixelFormat().GetFormat())
    {
        source = m_kDXTDecoder.Decompress(*source);
        if (source == nullptr)
        {
            return nullptr;
        }
    }
    if (generateMipmaps && source->GetNumMipmapLevels() <= 1 && std::has_single_bit(source->GetWidth()) &&
        std::has_single_bit(source->GetHeight()) &&
        (destType == NiPixelFormat::FORMAT_RGB || destType == NiPixelFormat::FORMAT_RGBA ||
         destType == NiPixelFormat::FORMAT_BUMP || destType == NiPixelFormat::FORMAT_BUMPLUMA))
    {
        if (NiPixelDataPtr mipmapped = GenerateMipmaps(*source, existing))
        {
            source = mipmapped;
        }
    }
    if (existing != nullptr && existing->GetPixelFormat() == destination &&
        (!generateMipmaps || existing->GetNumMipmapLevels() > 1))
    {
        if (existing == source)
        {
            return existing;
        }
        if (ConvertPixelDataInto(*existing, *source, -1))
        {
            return existing;
        }
    }
    if (destType == NiPixelFormat::FORMAT_BUMP || destType == NiPixelFormat::FORMAT_BUMPLUMA)
    {
        if (NiPixelDataPtr bump = ConvertHeightMapToBumpMap(*source, destination))
        {
            source = bump;
        }
    }
    NiPixelDataPtr result = new NiPixelData(source->GetWidth(), source->GetHeight(), destination,
                                            source->GetNumMipmapLevels(), source->GetNumFaces());
    if (!result->IsValid() || !ConvertPixelDataInto(*result, *source, -1))
    {
        return nullptr;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Target formats per platform

namespace
{
bool SourceHasAlpha(const NiPixelFormat& source)
{
    return source.GetFormat() == NiPixelFormat::FORMAT_PALALPHA || source.HasAlpha();
}

bool IsHalfOrFloatRGBA(const NiPixelFormat& source)
{
    NiPixelFormat little = source;
    little.SetLittleEndian(true);
    return little == NiPixelFormat::RGBA64F || little == NiPixelFormat::RGBA128F;
}
} // namespace

bool NiImageConverter::ChoosePlatformFormat(uint32_t platform, const Prefs& prefs,
                                            const NiPixelFormat& source, uint32_t, NiPixelFormat& result)
{
    switch (platform)
    {
    case 0:
        result = source;
        if ((source.IsPalettized() || source.GetBitsPerPixel() == 16) &&
            prefs.m_ePixelLayout == Prefs::BUMPMAP)
        {
            result = NiPixelFormat::RGBA32;
        }
        return true;
    case 4:
        return ChooseFormatPlatform4(prefs, source, result);
    case 5:
        return ChooseFormatPlatform5(prefs, source, result);
    case 6:
        return ChooseFormatPlatform6(prefs, source, result);
    default:
        return false;
    }
}

bool NiImageConverter::ChooseFormatPlatform6(const Prefs& prefs, const NiPixelFormat& source,
                                             NiPixelFormat& result)
{
    const uint32_t alpha = prefs.m_eAlphaFmt;
    const auto dxtBySmoothAlpha = [&]
    { return alpha == Prefs::SMOOTH ? NiPixelFormat::DXT5 : NiPixelFormat::DXT1; };
    switch (prefs.m_ePixelLayout)
    {
    case Prefs::PALETTIZED_8:
    case Prefs::PALETTIZED_4:
        result = dxtBySmoothAlpha();
        return true;
    case Prefs::HIGH_COLOR_16:
        result = alpha == Prefs::BINARY   ? NiPixelFormat::B5G5R5A1
                 : alpha == Prefs::SMOOTH ? NiPixelFormat::B4G4R4A4
                                          : NiPixelFormat::B5G6R5;
        return true;
    case Prefs::TRUE_COLOR_32:
        result = alpha == Prefs::NONE ? NiPixelFormat::BGRX32 : NiPixelFormat::BGRA32;
        return true;
    case Prefs::COMPRESSED:
        result = source.IsCompressed() ? source : dxtBySmoothAlpha();
        return true;
    case Prefs::BUMPMAP:
        result = NiPixelFormat::BUMPLUMA32;
        return true;
    case Prefs::PIX_DEFAULT:
        if (source.IsCompressed())
        {
            result = source;
        }
        else if (source.IsPalettized())
        {
            result = dxtBySmoothAlpha();
        }
        else if (source.GetBitsPerPixel() == 16)
        {
            if (alpha == Prefs::BINARY)
                result = NiPixelFormat::B5G5R5A1;
            else if (alpha == Prefs::SMOOTH)
                result = NiPixelFormat::B4G4R4A4;
            else if (alpha == Prefs::ALPHA_DEFAULT)
                result = SourceHasAlpha(source) ? NiPixelFormat::B4G4R4A4 : NiPixelFormat::B5G6R5;
            else
                result = NiPixelFormat::B5G6R5;
        }
        else if (source.GetBitsPerPixel() == 32)
        {
            if (alpha == Prefs::NONE)
                result = NiPixelFormat::BGRX32;
            else if (alpha == Prefs::BINARY || alpha == Prefs::SMOOTH)
                result = NiPixelFormat::BGRA32;
            else if (source.GetFormat() == NiPixelFormat::FORMAT_RGB)
                result = NiPixelFormat::BGRX32;
            else if (source.GetFormat() == NiPixelFormat::FORMAT_RGBA)
                result = NiPixelFormat::BGRA32;
            else
                result = source;
        }
        else
        {
            result = source;
        }
        return true;
    case Prefs::SINGLE_COLOR_8:
        result = alpha == Prefs::NONE ? NiPixelFormat::L8 : NiPixelFormat::A8;
        return true;
    case Prefs::SINGLE_COLOR_16:
        result = NiPixelFormat::R16F;
        return true;
    case Prefs::SINGLE_COLOR_32:
        result = NiPixelFormat::R32F;
        return true;
    case Prefs::DOUBLE_COLOR_32:
        result = NiPixelFormat::G16R16F;
        return true;
    case Prefs::DOUBLE_COLOR_64:
        result = NiPixelFormat::G32R32F;
        return true;
    case Prefs::FLOAT_COLOR_32:
    case Prefs::FLOAT_COLOR_64:
        result = NiPixelFormat::RGBA64F;
        return true;
    case Prefs::FLOAT_COLOR_128:
        result = NiPixelFormat::RGBA128F;
        return true;
    default:
        return false;
    }
}

bool NiImageConverter::ChooseFormatPlatform4(const Prefs& prefs, const NiPixelFormat& source,
                                             NiPixelFormat& result)
{
    const bool sourceAlpha = SourceHasAlpha(source) || source.IsCompressed();
    const auto layout3 = [&]
    { return source.IsCompressed() ? source : (sourceAlpha ? NiPixelFormat::DXT5 : NiPixelFormat::DXT1); };
    const auto layout1 = [&] { return sourceAlpha ? NiPixelFormat::B4G4R4A4 : NiPixelFormat::B5G6R5; };
    switch (prefs.m_ePixelLayout)
    {
    case Prefs::PALETTIZED_8:
    case Prefs::PALETTIZED_4:
        result = sourceAlpha ? NiPixelFormat::DXT5 : NiPixelFormat::DXT1;
        break;
    case Prefs::HIGH_COLOR_16:
        result = layout1();
        break;
    case Prefs::COMPRESSED:
        result = layout3();
        break;
    case Prefs::BUMPMAP:
        result = NiPixelFormat::BUMPLUMA32;
        break;
    case Prefs::PIX_DEFAULT:
        if (source.IsCompressed() || source.IsPalettized())
            result = layout3();
        else if (source.GetBitsPerPixel() == 16)
            result = layout1();
        else if (source.GetBitsPerPixel() == 64)
            result = NiPixelFormat::RGBA64F;
        else if (source.GetBitsPerPixel() == 128)
            result = NiPixelFormat::RGBA128F;
        else
            result = NiPixelFormat::BGRA32;
        break;
    case Prefs::FLOAT_COLOR_64:
        result = NiPixelFormat::RGBA64F;
        break;
    case Prefs::FLOAT_COLOR_128:
        result = NiPixelFormat::RGBA128F;
        break;
    default:
        result = NiPixelFormat::BGRA32;
        break;
    }
    return true;
}

bool NiImageConverter::ChooseFormatPlatform5(const Prefs& prefs, const NiPixelFormat& source,
                                             NiPixelFormat& result)
{
    const uint32_t alpha = prefs.m_eAlphaFmt;
    const bool sourceAlpha = SourceHasAlpha(source);
    const auto layout3 = [&]
    {
        return source.IsCompressed() ? source
                                     : (alpha == Prefs::SMOOTH ? NiPixelFormat::DXT5 : NiPixelFormat::DXT1);
    };
    switch (prefs.m_ePixelLayout)
    {
    case Prefs::PALETTIZED_8:
    case Prefs::PALETTIZED_4:
        result = alpha == Prefs::SMOOTH ? NiPixelFormat::DXT5 : NiPixelFormat::DXT1;
        break;
    case Prefs::HIGH_COLOR_16:
        result = sourceAlpha || source.IsCompressed() ? NiPixelFormat::B4G4R4A4 : NiPixelFormat::B5G6R5;
        break;
    case Prefs::COMPRESSED:
        result = layout3();
        break;
    case Prefs::BUMPMAP:
        result = NiPixelFormat::BUMPLUMA32;
        break;
    case Prefs::PIX_DEFAULT:
        if (source.IsCompressed() || source.IsPalettized())
            result = layout3();
        else if (source.GetBitsPerPixel() == 16)
        {
            if (alpha == Prefs::NONE)
                result = NiPixelFormat::B5G6R5;
            else if (alpha == Prefs::BINARY || alpha == Prefs::SMOOTH)
                result = NiPixelFormat::B4G4R4A4;
            else
                result = sourceAlpha ? NiPixelFormat::B4G4R4A4 : NiPixelFormat::B5G6R5;
        }
        else if (IsHalfOrFloatRGBA(source))
            result = source.GetBitsPerPixel() == 64 ? NiPixelFormat::RGBA64F_BE : NiPixelFormat::RGBA128F_BE;
        else
            result = NiPixelFormat::ARGB32;
        break;
    case Prefs::FLOAT_COLOR_32:
    case Prefs::FLOAT_COLOR_64:
        result = NiPixelFormat::RGBA64F_BE;
        break;
    case Prefs::FLOAT_COLOR_128:
        result = NiPixelFormat::RGBA128F_BE;
        break;
    default:
        result = NiPixelFormat::ARGB32;
        break;
    }
    return true;
}

NiPixelDataPtr NiImageConverter::ConvertToPlatformFormat(uint32_t platform, const Prefs& prefs,
                                                         NiPixelData& pixels, uint32_t flags)
{
    NiPixelFormat target;
    if (!ChoosePlatformFormat(platform, prefs, pixels.GetPixelFormat(), flags, target))
    {
        return nullptr;
    }
    if (target == pixels.GetPixelFormat())
    {
        return &pixels;
    }
    if (!CanConvertPixelData(pixels.GetPixelFormat(), target))
    {
        return nullptr;
    }
    NiPixelDataPtr result = new NiPixelData(pixels.GetWidth(), pixels.GetHeight(), target,
                                            pixels.GetNumMipmapLevels(), pixels.GetNumFaces());
    if (!result->IsValid() || !ConvertPixelDataInto(*result, pixels, -1))
    {
        return nullptr;
    }
    return result;
}
