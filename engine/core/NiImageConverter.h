// The engine's entry point for turning image files into pixel data and for converting pixel data
// between formats. The base converter reads only pixel data stored in scene files and copies
// identical formats; the full converter chooses a reader by file extension and adds format
// conversion, DXT decoding, mipmap generation, bump maps and per-platform target formats.
#pragma once

#include "engine/core/NiDXTDecoder.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTexture.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

class NiImageReader;
class NiNIFImageReader;

class NiImageConverterBase : public NiRefObject
{
public:
    static constexpr uint32_t kMaxPath = 260;
    static constexpr uint32_t kFileBufferSize = 32768;

    NiImageConverterBase();
    ~NiImageConverterBase() override;

    virtual bool ReadImageFileInfo(const char* path, NiPixelFormat& format, bool& mipmapped, uint32_t& width,
                                   uint32_t& height, uint32_t& faces);
    virtual NiPixelDataPtr ReadImageFile(const char* path, NiPixelData* existing);
    virtual bool CanConvertPixelData(const NiPixelFormat& source, const NiPixelFormat& destination) const;
    virtual NiPixelDataPtr ConvertPixelData(NiPixelData& source, const NiPixelFormat& destination,
                                            NiPixelData* existing, bool generateMipmaps);

    // The installed converter (counted); null clears it.
    static void SetImageConverter(NiImageConverterBase* converter);
    static NiImageConverterBase* GetImageConverter();
    // A folder inserted before the file name of every texture path; null sets none.
    static void SetPlatformSubDirectory(const char* name);
    static const char* GetPlatformSubDirectory();
    // A new 260-byte buffer (freed with NiFree) with the path and the platform folder inserted;
    // empty when the result does not fit.
    static char* MakePlatformFileName(const char* path);
    // The same into a caller's buffer; false (and an empty buffer) when it does not fit.
    static bool ConvertFilenameToPlatformSpecific(const char* path, char* buffer, size_t capacity);

protected:
    // The extension of a standardised path, with its '.'; empty when none.
    static const char* FindExtension(const char* path);

    std::unique_ptr<NiNIFImageReader> m_pkNIFReader;
};

class NiImageConverter : public NiImageConverterBase
{
public:
    // The readers of image files (BMP, DDS, SGI, TGA) belong to the scene library, which installs
    // the function that adds them when it is set up; a converter made before that reads only the
    // pixel data stored in scene files.
    using AddReadersFunction = void (*)(NiImageConverter& converter);
    static void SetStandardReaders(AddReadersFunction addReaders);

    NiImageConverter();
    ~NiImageConverter() override;

    bool ReadImageFileInfo(const char* path, NiPixelFormat& format, bool& mipmapped, uint32_t& width,
                           uint32_t& height, uint32_t& faces) override;
    NiPixelDataPtr ReadImageFile(const char* path, NiPixelData* existing) override;
    bool CanConvertPixelData(const NiPixelFormat& source, const NiPixelFormat& destination) const override;
    NiPixelDataPtr ConvertPixelData(NiPixelData& source, const NiPixelFormat& destination,
                                    NiPixelData* existing, bool generateMipmaps) override;

    virtual bool IsImageFile(const char* path);
    virtual bool CanGenerateMipmaps(const NiPixelFormat& format) const;
    virtual bool IsMipmapFormatRGBA32(const NiPixelFormat& format) const;
    virtual bool IsMipmapFormatRGB24(const NiPixelFormat& format) const;
    virtual NiPixelDataPtr GenerateMipmaps(NiPixelData& source, NiPixelData* existing);
    // One level from each file; the first image may be given already read.
    virtual NiPixelDataPtr ReadMipmapFiles(const char* const* paths, uint32_t count, NiPixelData* first);
    // Level -1 converts every level of the destination.
    virtual bool ConvertPixelDataInto(NiPixelData& destination, const NiPixelData& source, int32_t level);
    virtual NiPixelDataPtr ConvertHeightMapToBumpMap(const NiPixelData& source,
                                                     const NiPixelFormat& destination);
    // Takes ownership; the reader is tried first.
    virtual void AddReader(NiImageReader* reader);
    virtual bool ChoosePlatformFormat(uint32_t platform, const NiTexture::FormatPrefs& prefs,
                                      const NiPixelFormat& source, uint32_t flags, NiPixelFormat& result);
    virtual NiPixelDataPtr ConvertToPlatformFormat(uint32_t platform, const NiTexture::FormatPrefs& prefs,
                                                   NiPixelData& pixels, uint32_t flags);
    virtual const std::deque<std::unique_ptr<NiImageReader>>& GetReaderList() const { return m_kReaders; }
    virtual bool ChooseFormatPlatform6(const NiTexture::FormatPrefs& prefs, const NiPixelFormat& source,
                                       NiPixelFormat& result);
    virtual bool ChooseFormatPlatform4(const NiTexture::FormatPrefs& prefs, const NiPixelFormat& source,
                                       NiPixelFormat& result);
    virtual bool ChooseFormatPlatform5(const NiTexture::FormatPrefs& prefs, const NiPixelFormat& source,
                                       NiPixelFormat& result);

private:
    NiDXTDecoder m_kDXTDecoder;
    std::deque<std::unique_ptr<NiImageReader>> m_kReaders;
};

NiSmartPointer(NiImageConverterBase);
NiSmartPointer(NiImageConverter);
