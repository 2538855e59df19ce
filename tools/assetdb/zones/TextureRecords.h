// Texture records of the database: one per ".dds" art source (fixtures, items, skies), each holding
// the source's dependency entry, four fields that a texture build would fill and a preview of four
// DXT1 blocks. The derived ".stx" texture is read whole, in byte ranges, or opened at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CorvInputFile;
class FileLoadJobRequest;

namespace CorvAssets
{
class Database;
}

namespace tessmor
{

constexpr size_t kTextureRecordSize = 60;
constexpr size_t kTexturePreviewOffset = 28;
constexpr size_t kTexturePreviewBlocks = 4;
constexpr size_t kTextureFileNameCapacity = 500;
// Both 5:6:5 colours of a fresh preview block: red 16 of 31, green 32 of 63, blue 16 of 31.
constexpr uint16_t kTexturePreviewGrey = 0x8410;

// The texture record of the "dds" source (name, kind, zone), made when the source has none; the
// source itself is made only with `create`. -1 without a database or such a source.
int32_t GetTextureIndex(CorvAssets::Database* db, const char* name, bool create, uint8_t kind, uint16_t zone);
uint32_t GetTextureCount(const CorvAssets::Database* db);
// The record, or null past the table.
uint8_t* GetTexture(CorvAssets::Database* db, int32_t index);
// Appends a record (owned by the table from now on) and answers its index.
int32_t AppendTexture(CorvAssets::Database* db, uint8_t* record);
// The ".stx" path, truncated to the capacity; false with an empty text past the table, for a null
// entry or a record whose source gives no name.
bool GetTextureFileName(CorvAssets::Database* db, int32_t index, char* out,
                        size_t capacity = kTextureFileNameCapacity);

// Opens the derived file from the package archives; no file when it cannot be named or found.
std::unique_ptr<CorvInputFile>& OpenTextureFile(CorvAssets::Database* db, int32_t index,
                                                std::unique_ptr<CorvInputFile>& out);
// Submits the request for the whole derived file, or for [offset, offset + length) of it looked up
// in `mode`. A request with nothing to load is completed at once (its deleter, when it has one,
// takes it back) and never loads.
void RequestTextureFile(CorvAssets::Database* db, int32_t index, FileLoadJobRequest* request);
void RequestTextureFileRange(CorvAssets::Database* db, int32_t index, FileLoadJobRequest* request,
                             int32_t offset, int32_t length, int32_t mode);

// Textures are never out of date here, and nothing makes them again.
bool TextureNeedsUpdating(CorvAssets::Database* db, int32_t index);
bool RebuildTexture(CorvAssets::Database* db, int32_t index);

// The other byte order of the numeric fields; the preview blocks stay as they are.
void SwapTextureRecord(uint8_t* record);

} // namespace tessmor
