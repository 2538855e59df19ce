// Pixel data read from a scene file through a stream of its own.
#include "engine/core/NiNIFImageReader.h"

#include "engine/core/NiStream.h"

bool NiNIFImageReader::CanReadFile(const char* extension) const
{
    return ExtensionIs(extension, ".nif");
}

NiPixelDataPtr NiNIFImageReader::ReadFile(NiBinaryStream& stream, NiPixelData*)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    NiStream scene;
    if (!scene.Load(&stream) || scene.GetObjectCount() != 1)
    {
        return nullptr;
    }
    NiPixelData* pixels = NiDynamicCast(NiPixelData, scene.GetObjectAt(0));
    return pixels != nullptr && pixels->IsValid() ? pixels : nullptr;
}

bool NiNIFImageReader::ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height,
                                  NiPixelFormat& format, bool& mipmapped, uint32_t& faces)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    NiPixelDataPtr pixels = ReadFile(stream, nullptr);
    if (pixels == nullptr)
    {
        return false;
    }
    width = pixels->GetWidth();
    height = pixels->GetHeight();
    format = pixels->GetPixelFormat();
    mipmapped = pixels->GetNumMipmapLevels() > 1;
    faces = pixels->GetNumFaces();
    return true;
}
