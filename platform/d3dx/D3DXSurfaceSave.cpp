// Surfaces saved as PNG (libpng) or JPEG (libjpeg): the locked texels are widened to 8-bit RGB or
// RGBA rows first, so every format the conversion knows can be written.
#include "platform/d3dx/D3DXTexture.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace plat::d3dx
{

namespace
{

// Closes a C file on every path out.
struct File
{
    std::FILE* handle = nullptr;
    explicit File(const char* path) : handle(std::fopen(path, "wb")) {}
    ~File()
    {
        if (handle != nullptr)
        {
            std::fclose(handle);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

uint8_t Widen(uint32_t value, uint32_t bits)
{
    const uint32_t top = (1u << bits) - 1;
    return static_cast<uint8_t>((value * 255 + top / 2) / top);
}

// One texel as RGBA bytes; false for formats not written.
bool ReadTexel(d3d9::Format format, const uint8_t* texel, uint8_t (&rgba)[4])
{
    rgba[3] = 255;
    switch (format)
    {
    case d3d9::FMT_A8R8G8B8:
        rgba[0] = texel[2], rgba[1] = texel[1], rgba[2] = texel[0], rgba[3] = texel[3];
        return true;
    case d3d9::FMT_X8R8G8B8:
    case d3d9::FMT_R8G8B8:
        rgba[0] = texel[2], rgba[1] = texel[1], rgba[2] = texel[0];
        return true;
    case d3d9::FMT_A8B8G8R8:
        std::memcpy(rgba, texel, 4);
        return true;
    case d3d9::FMT_L8:
        rgba[0] = rgba[1] = rgba[2] = texel[0];
        return true;
    case d3d9::FMT_A8:
        rgba[0] = rgba[1] = rgba[2] = 0;
        rgba[3] = texel[0];
        return true;
    default:
        break;
    }
    const uint32_t value = texel[0] | (texel[1] << 8);
    switch (format)
    {
    case d3d9::FMT_R5G6B5:
        rgba[0] = Widen(value >> 11, 5), rgba[1] = Widen((value >> 5) & 0x3F, 6),
        rgba[2] = Widen(value & 0x1F, 5);
        return true;
    case d3d9::FMT_X1R5G5B5:
    case d3d9::FMT_A1R5G5B5:
        rgba[0] = Widen((value >> 10) & 0x1F, 5), rgba[1] = Widen((value >> 5) & 0x1F, 5);
        rgba[2] = Widen(value & 0x1F, 5);
        rgba[3] = format == d3d9::FMT_A1R5G5B5 ? ((value & 0x8000) != 0 ? 255 : 0) : 255;
        return true;
    case d3d9::FMT_A4R4G4B4:
    case d3d9::FMT_X4R4G4B4:
        rgba[0] = Widen((value >> 8) & 0xF, 4), rgba[1] = Widen((value >> 4) & 0xF, 4),
        rgba[2] = Widen(value & 0xF, 4);
        rgba[3] = format == d3d9::FMT_A4R4G4B4 ? Widen(value >> 12, 4) : 255;
        return true;
    default:
        return false;
    }
}

bool HasAlpha(d3d9::Format format)
{
    return format == d3d9::FMT_A8R8G8B8 || format == d3d9::FMT_A8B8G8R8 || format == d3d9::FMT_A8 ||
           format == d3d9::FMT_A1R5G5B5 || format == d3d9::FMT_A4R4G4B4;
}

bool WritePng(const char* path, uint32_t width, uint32_t height, bool alpha, const std::vector<uint8_t>& rows)
{
    File file(path);
    if (file.handle == nullptr)
    {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * (alpha ? 4 : 3);
    std::vector<png_bytep> pointers(height);
    for (uint32_t y = 0; y < height; ++y)
    {
        pointers[y] = const_cast<png_bytep>(rows.data() + y * stride);
    }
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.handle);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.handle) == 0;
}

struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

bool WriteJpeg(const char* path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rows)
{
    File file(path);
    if (file.handle == nullptr)
    {
        return false;
    }
    jpeg_compress_struct jpeg{};
    JpegError error{};
    jpeg.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    if (setjmp(error.jump) != 0)
    {
        jpeg_destroy_compress(&jpeg);
        return false;
    }
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file.handle);
    jpeg.image_width = width;
    jpeg.image_height = height;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 95, TRUE);
    // Full-resolution colour: screenshots hold sharp interface text.
    for (int i = 0; i < jpeg.num_components; ++i)
    {
        jpeg.comp_info[i].h_samp_factor = 1;
        jpeg.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&jpeg, TRUE);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (jpeg.next_scanline < jpeg.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(rows.data() + jpeg.next_scanline * stride);
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    return std::fflush(file.handle) == 0;
}

} // namespace

Result D3DXSaveSurfaceToFileA(const char* path, ImageFileFormat format, d3d9::Surface* surface,
                              const void* palette, const d3d9::Rect* rect)
{
    if (path == nullptr || surface == nullptr || palette != nullptr ||
        (format != ImageFileFormat::Png && format != ImageFileFormat::Jpg))
    {
        return kErrorInvalidCall;
    }
    d3d9::SurfaceDesc desc;
    if (surface->GetDesc(desc) != kOk)
    {
        return kErrorInvalidCall;
    }
    d3d9::Rect area{0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
    if (rect != nullptr)
    {
        if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
            rect->left >= rect->right || rect->top >= rect->bottom)
        {
            return kErrorInvalidCall;
        }
        area = *rect;
    }
    const uint32_t width = static_cast<uint32_t>(area.right - area.left);
    const uint32_t height = static_cast<uint32_t>(area.bottom - area.top);
    uint8_t probe[4];
    const uint8_t zero[4] = {};
    if (d3d9::IsCompressedFormat(desc.format) || !ReadTexel(desc.format, zero, probe) || width == 0 ||
        height == 0)
    {
        return kErrorInvalidCall;
    }
    const uint32_t texelBytes = d3d9::GetBitsPerPixel(desc.format) / 8;
    const bool alpha = format == ImageFileFormat::Png && HasAlpha(desc.format);
    const uint32_t channels = alpha ? 4 : 3;

    d3d9::LockedRect locked;
    if (surface->LockRect(locked, &area, d3d9::LOCK_READONLY) != kOk || locked.bits == nullptr)
    {
        return kErrorInvalidCall;
    }
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * channels);
    for (uint32_t y = 0; y < height; ++y)
    {
        const auto* source = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t rgba[4];
            ReadTexel(desc.format, source + static_cast<size_t>(x) * texelBytes, rgba);
            std::memcpy(rows.data() + (static_cast<size_t>(y) * width + x) * channels, rgba, channels);
        }
    }
    surface->UnlockRect();

    const bool written = format == ImageFileFormat::Png ? WritePng(path, width, height, alpha, rows)
                                                        : WriteJpeg(path, width, height, rows);
    return written ? kOk : kErrorFail;
}

} // namespace plat::d3dx
