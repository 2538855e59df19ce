// World screenshots, whole or in tiles, and the drawing of the world into a frame that the render
// step shares.
#include "render/world/QMWorldScreenshot.h"

#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/math/NiFrustum.h"
#include "render/world/QMWorldPostProcess.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr uint32_t kClearAll = 7;
constexpr uint16_t kBitmapType = 19778; // "BM"
constexpr uint32_t kInfoHeaderSize = 40;

enum class WriteResult
{
    Written,
    NameTaken,
    Failed,
};

void PutLittle16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLittle32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

WriteResult WriteBitmapExclusive(uint32_t width, const char* path, uint8_t* rgb, uint32_t height)
{
    if (path == nullptr || rgb == nullptr)
    {
        return WriteResult::Failed;
    }
    const uint64_t rowBytes = uint64_t{width} * 3;
    const uint64_t paddedRow = (rowBytes + 3) & ~uint64_t{3};
    const uint64_t imageSize = paddedRow * height;
    // The header's sizes are 32-bit: a larger picture cannot be described.
    if (imageSize + kBitmapPixelOffset > std::numeric_limits<uint32_t>::max())
    {
        return WriteResult::Failed;
    }
    // Exclusive creation: an existing file is never overwritten.
    std::FILE* const file = std::fopen(path, "wbx");
    if (file == nullptr)
    {
        return errno == EEXIST ? WriteResult::NameTaken : WriteResult::Failed;
    }

    for (uint64_t i = 0; i < rowBytes * height; i += 3)
    {
        std::swap(rgb[i], rgb[i + 2]);
    }
    std::vector<uint8_t> swapRow(rowBytes);
    for (uint32_t row = 0; row < height / 2; ++row)
    {
        uint8_t* const top = rgb + row * rowBytes;
        uint8_t* const bottom = rgb + (height - 1 - row) * rowBytes;
        std::memcpy(swapRow.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, swapRow.data(), rowBytes);
    }

    std::vector<uint8_t> header;
    PutLittle16(header, kBitmapType);
    PutLittle32(header, static_cast<uint32_t>(kBitmapPixelOffset + imageSize));
    PutLittle16(header, 0);
    PutLittle16(header, 0);
    PutLittle32(header, kBitmapPixelOffset);
    PutLittle32(header, kInfoHeaderSize);
    PutLittle32(header, width);
    PutLittle32(header, height);
    PutLittle16(header, 1);
    PutLittle16(header, 24);
    PutLittle32(header, 0);
    PutLittle32(header, static_cast<uint32_t>(imageSize));
    PutLittle32(header, 0);
    PutLittle32(header, 0);
    PutLittle32(header, 0);
    PutLittle32(header, 0);
    PutLittle32(header, 0);

    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    if (ok && paddedRow == rowBytes)
    {
        ok = std::fwrite(rgb, 1, imageSize, file) == imageSize;
    }
    else
    {
        const uint8_t padding[3] = {0, 0, 0};
        const size_t padBytes = paddedRow - rowBytes;
        for (uint32_t row = 0; ok && row < height; ++row)
        {
            ok = std::fwrite(rgb + row * rowBytes, 1, rowBytes, file) == rowBytes &&
                 std::fwrite(padding, 1, padBytes, file) == padBytes;
        }
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
    {
        std::remove(path);
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

// Looked at, not opened: opening a FIFO of that name would wait for a writer.
bool FileExists(const char* path)
{
    struct stat info
    {
    };
    return ::lstat(path, &info) == 0 || errno != ENOENT;
}

// "%s/%s" of the folder and "%s_%03d.bmp"; false when it does not fit.
bool BuildPath(const std::string& folder, const char* baseName, int32_t index,
               char (&path)[kScreenshotPathSize])
{
    char name[kScreenshotPathSize];
    const int nameLength = std::snprintf(name, sizeof(name), "%s_%03d.bmp", baseName, index);
    if (nameLength < 0 || static_cast<size_t>(nameLength) >= sizeof(name))
    {
        return false;
    }
    const int pathLength = std::snprintf(path, sizeof(path), "%s/%s", folder.c_str(), name);
    return pathLength >= 0 && static_cast<size_t>(pathLength) < sizeof(path);
}
} // namespace

bool BeginDefaultRenderTarget(NiRenderer* renderer)
{
    if (renderer == nullptr)
    {
        return false;
    }
    const uint32_t state = renderer->GetFrameState();
    if (state != NiRenderer::FRAMESTATE_INSIDE_FRAME &&
        state != NiRenderer::FRAMESTATE_INSIDE_OFFSCREEN_FRAME &&
        state != NiRenderer::FRAMESTATE_INTERNAL_FRAME)
    {
        return false;
    }
    return renderer->BeginUsingRenderTargetGroup(renderer->GetDefaultRenderTargetGroup(), kClearAll);
}

bool DrawWorldIntoFrame(NiRenderer* renderer, QMWorldViewer& viewer)
{
    PostProcessEffectsManager* const chain = FindPostProcessChain();
    if (chain != nullptr && chain->IsEnabled())
    {
        chain->BeginFrame();
        if (!viewer.RenderWorld(viewer.GetCamera()))
        {
            return false;
        }
        chain->RenderEffects(viewer.GetCamera());
        return true;
    }
    BeginDefaultRenderTarget(renderer);
    return viewer.RenderWorld(viewer.GetCamera());
}

bool WriteBitmap24(uint32_t width, const char* path, uint8_t* rgb, uint32_t height)
{
    return WriteBitmapExclusive(width, path, rgb, height) == WriteResult::Written;
}

void SetTileFrustum(int32_t tile, int32_t tilesPerSide, NiCamera& camera, const NiFrustum& full)
{
    if (tile < 0 || tilesPerSide <= 0)
    {
        camera.SetViewFrustum(full);
        return;
    }
    const int32_t column = tile % tilesPerSide;
    const int32_t row = tile / tilesPerSide;
    const float stepX = (full.m_fRight - full.m_fLeft) / static_cast<float>(tilesPerSide);
    const float stepY = (full.m_fTop - full.m_fBottom) / static_cast<float>(tilesPerSide);
    NiFrustum narrowed = full;
    narrowed.m_fLeft = full.m_fLeft + static_cast<float>(column) * stepX;
    narrowed.m_fRight = narrowed.m_fLeft + stepX;
    narrowed.m_fBottom = full.m_fBottom + static_cast<float>(tilesPerSide - row - 1) * stepY;
    narrowed.m_fTop = narrowed.m_fBottom + stepY;
    camera.SetViewFrustum(narrowed);
}

bool CopyTileIntoPicture(uint32_t tileWidth, NiRenderer* renderer, int32_t tilesPerSide, uint8_t* picture,
                         uint32_t tileHeight, int32_t tile)
{
    if (renderer == nullptr || picture == nullptr || tilesPerSide <= 0 || tile < 0)
    {
        return false;
    }
    const NiPixelDataPtr shot = renderer->TakeScreenShot(nullptr, nullptr);
    if (shot == nullptr)
    {
        return false;
    }
    NiPixelDataPtr rgb = shot;
    if (!(shot->GetPixelFormat() == NiPixelFormat::RGB24))
    {
        // The conversion itself decides: the converter's narrower question refuses the
        // renderer's own back-buffer formats (X8R8G8B8), which it converts well.
        NiImageConverterBase* const converter = NiImageConverterBase::GetImageConverter();
        if (converter == nullptr)
        {
            return false;
        }
        rgb = converter->ConvertPixelData(*shot, NiPixelFormat::RGB24, nullptr, false);
        if (rgb == nullptr)
        {
            return false;
        }
    }
    // A frame of another size than the tile is cut to the tile.
    const uint32_t columns = std::min(tileWidth, rgb->GetWidth(0));
    const uint32_t rows = std::min(tileHeight, rgb->GetHeight(0));
    const uint64_t pictureRow = uint64_t{tileWidth} * static_cast<uint32_t>(tilesPerSide) * 3;
    const uint64_t sourceRow = uint64_t{rgb->GetWidth(0)} * 3;
    const auto column = static_cast<uint32_t>(tile % tilesPerSide);
    const auto row = static_cast<uint32_t>(tile / tilesPerSide);
    const uint8_t* const source = rgb->GetPixels(0);
    for (uint32_t y = 0; y < rows; ++y)
    {
        uint8_t* const destination =
            picture + (uint64_t{row} * tileHeight + y) * pictureRow + uint64_t{column} * tileWidth * 3;
        std::memcpy(destination, source + y * sourceRow, uint64_t{columns} * 3);
    }
    return true;
}

bool SaveWorldScreenshotTiles(const char* baseName, int32_t tilesPerSide)
{
    QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (baseName == nullptr || tilesPerSide <= 0 || viewer == nullptr || viewer->GetCamera() == nullptr ||
        renderer == nullptr || renderer->GetDefaultRenderTargetGroup() == nullptr)
    {
        return false;
    }
    const std::string folder = GetService<IWorldViewerShell>().GetUserFolder(kScreenshotFolder);
    if (folder.empty())
    {
        return false;
    }
    char path[kScreenshotPathSize];
    int32_t index = 0;
    for (; index < kScreenshotIndexLimit; ++index)
    {
        if (!BuildPath(folder, baseName, index, path))
        {
            return false;
        }
        if (!FileExists(path))
        {
            break;
        }
    }
    if (index >= kScreenshotIndexLimit)
    {
        return false;
    }

    NiCamera& camera = *viewer->GetCamera();
    const NiFrustum full = camera.GetViewFrustum();
    NiRenderTargetGroup* const target = renderer->GetDefaultRenderTargetGroup();
    const uint32_t width = target->GetWidth(0);
    const uint32_t height = target->GetHeight(0);
    const uint64_t side = static_cast<uint64_t>(tilesPerSide);
    std::vector<uint8_t> picture;
    try
    {
        picture.resize(uint64_t{width} * height * side * side * 3);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    const int32_t tiles = tilesPerSide * tilesPerSide;
    bool copied = true;
    for (int32_t tile = 0; tile < tiles; ++tile)
    {
        SetTileFrustum(tile, tilesPerSide, camera, full);
        bool openedFrame = false;
        if (renderer->GetFrameState() == NiRenderer::FRAMESTATE_OUTSIDE_FRAME)
        {
            openedFrame = renderer->BeginFrame();
        }
        const bool drawn = DrawWorldIntoFrame(renderer, *viewer);
        if (drawn && tilesPerSide == 1)
        {
            GetService<IWorldViewerShell>().RenderInterface();
        }
        if (renderer->IsRenderTargetGroupActive())
        {
            renderer->EndUsingRenderTargetGroup();
        }
        if (openedFrame)
        {
            renderer->EndFrame();
        }
        // Read back before the frame is presented: a presented back buffer may be discarded.
        copied = CopyTileIntoPicture(width, renderer, tilesPerSide, picture.data(), height, tile) && copied;
        if (openedFrame && renderer->GetFrameState() == NiRenderer::FRAMESTATE_WAITING_FOR_DISPLAY)
        {
            renderer->DisplayFrame();
        }
    }
    SetTileFrustum(-1, tilesPerSide, camera, full);
    // A tile that could not be read back would leave a black hole in a picture called written.
    if (!copied)
    {
        return false;
    }

    // A name taken since the search goes to the next free index.
    for (; index < kScreenshotIndexLimit; ++index)
    {
        if (!BuildPath(folder, baseName, index, path))
        {
            return false;
        }
        switch (WriteBitmapExclusive(width * static_cast<uint32_t>(tilesPerSide), path, picture.data(),
                                     height * static_cast<uint32_t>(tilesPerSide)))
        {
        case WriteResult::Written:
            return true;
        case WriteResult::Failed:
            return false;
        case WriteResult::NameTaken:
            break;
        }
    }
    return false;
}
