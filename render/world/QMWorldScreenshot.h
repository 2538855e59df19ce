// Pictures of the world: one frame at the screen's size, or a x a tiles, each drawn with the
// camera's frustum narrowed to the tile, read back and placed into one picture that is written
// as an uncompressed 24-bit bitmap with the first free numbered name in the screenshot folder.
// Also the frame's drawing of the world that the render step shares. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>

class NiCamera;
class NiFrustum;
class NiRenderer;
class QMWorldViewer;

// The user folder of the screenshots.
constexpr int32_t kScreenshotFolder = 5;
// The file names "%s_%03d.bmp" use indices 0..998.
constexpr int32_t kScreenshotIndexLimit = 999;
constexpr size_t kScreenshotPathSize = 256;
// Bytes before the pixels: file header, information header and four zero bytes.
constexpr uint32_t kBitmapPixelOffset = 58;

// Begins the default render-target group with clear mode 7 when the frame state allows it
// (inside a frame, an off-screen frame or an internal frame); false otherwise.
bool BeginDefaultRenderTarget(NiRenderer* renderer);

// Inside an open frame: the world through the post-process chain while the effects manager has
// one and it is enabled, else into the default target. False when the world was not drawn (no
// renderer, lost device).
bool DrawWorldIntoFrame(NiRenderer* renderer, QMWorldViewer& viewer);

// Writes a width x height picture of RGB rows (top row first) as a 24-bit bitmap, creating the
// file exclusively. The buffer is changed in place (red and blue swapped, rows flipped). False,
// with no file left behind, when the file cannot be created or a write fails.
bool WriteBitmap24(uint32_t width, const char* path, uint8_t* rgb, uint32_t height);

// Narrows the camera's frustum to one tile of a x a (tile 0 top-left, row by row); tile -1
// restores the full frustum.
void SetTileFrustum(int32_t tile, int32_t tilesPerSide, NiCamera& camera, const NiFrustum& full);

// Reads the back buffer back as 24-bit RGB and copies it into its tile of the picture (a x W
// pixels wide); false when the frame could not be read or converted.
bool CopyTileIntoPicture(uint32_t tileWidth, NiRenderer* renderer, int32_t tilesPerSide, uint8_t* picture,
                         uint32_t tileHeight, int32_t tile);

// Takes the shot: true when a file was written; false, writing nothing, when a tile could not be
// read back.
bool SaveWorldScreenshotTiles(const char* baseName, int32_t tilesPerSide);
