// Fixture records: one per fixture ".nif" source, holding the source's dependency entry, a
// 16-byte detail block and the fixture's bounding box, with names, derived-file paths, the
// loads of the prepared scene file and the two settings of fixture preparation. Scenes are
// streamed with a texture source that makes no textures and a search that reduces every texture
// path to its bare file name, so reading a fixture never touches texture files.
#pragma once

#include "assetdb/util/AxisBox.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiSearchPath.h"
#include "engine/core/NiTexturePalette.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CorvInputFile;
class FileLoadJobRequest;
class NiCamera;
class NiTransform;

namespace CorvAssets
{
class Database;
}

namespace tessmor
{

constexpr uint32_t kFixtureRecordSize = 56;
constexpr uint32_t kFixtureDetailsOffset = 16;
constexpr uint32_t kFixtureDetailsSize = 16;
constexpr uint32_t kFixtureBoxOffset = 32;
constexpr size_t kFixtureFileNameSize = 500;
// Scheduling values of a fixture file request.
constexpr int32_t kFixtureJobType = 6;
constexpr int32_t kFixtureJobPriority = 0x7fff;

// Answers no texture for every name and stores nothing.
class FixtureTextureSource : public NiTexturePalette
{
public:
    NiTexture* GetTexture(const char* name, NiTexture* excluded) const override;
    void SetTexture(const char* name, NiTexture* texture) override;
};

// Offers one candidate, once in its life: the bare file name of the path searched for.
class FixtureFileNameSearch : public NiSearchPath
{
public:
    bool GetNextSearchPath(char* buffer, size_t capacity) override;
    // The part after the last '/' (one in the first position does not count) or after the last
    // '\\' when that lies further right; the whole path without either.
    static const char* BareFileName(const char* path);

private:
    bool m_offered = false;
};

// Finds the record of a fixture source, making one when the source is known (or made, with
// `create`) and has none yet; -1 when there is no such source.
int32_t GetFixtureIndex(CorvAssets::Database* db, bool create, uint8_t kind, const char* name);
uint32_t GetFixtureCount(CorvAssets::Database* db);
const char* GetFixtureName(CorvAssets::Database* db, int32_t index);
// Empties the buffer (kFixtureFileNameSize characters); false when no name can be made.
bool GetFixtureFileName(CorvAssets::Database* db, int32_t index, char* buffer);
// The record's box; the empty box and false past the table or for a null entry.
bool GetFixtureBounds(CorvAssets::Database* db, AxisBox& box, int32_t index);
// The record's 16 detail bytes, or 16 zero bytes past the table or for a null entry.
const uint8_t* GetFixtureDetails(CorvAssets::Database* db, int32_t index);
void CopyFixtureRecord(uint8_t* destination, const uint8_t* source);
int32_t AppendFixture(CorvAssets::Database* db, uint8_t* record);

// Sets the request's file and submits it; a request with no file to load is completed at once.
void RequestFixtureFile(CorvAssets::Database* db, int32_t index, FileLoadJobRequest* request);
void RequestFixtureFileByName(CorvAssets::Database* db, FileLoadJobRequest* request, uint8_t kind,
                              const char* name);
// Loads the derived file, waiting for its disk job, and reads the scene from it; null when the
// file is missing or unreadable. A null texture source gets a FixtureTextureSource.
NiAVObjectPtr& LoadFixtureScene(CorvAssets::Database* db, NiAVObjectPtr& scene, int32_t index,
                                NiTexturePalette* textures);
NiAVObjectPtr& LoadFixtureSceneByName(CorvAssets::Database* db, NiAVObjectPtr& scene, uint8_t kind,
                                      const char* name, NiTexturePalette* textures);
NiAVObjectPtr& ReadFixtureScene(const CorvInputFile* file, NiAVObjectPtr& scene, NiTexturePalette* textures);
// Destroys the file and answers false.
bool DiscardFixtureFile(CorvAssets::Database* db, int32_t index, std::unique_ptr<CorvInputFile> file);
// This system never rebuilds fixtures: both answer false.
bool FixtureNeedsUpdating(CorvAssets::Database* db, int32_t index);
bool RebuildFixture(CorvAssets::Database* db, int32_t index);
// The other byte order: the dependency words and the box; the details stay as they are.
void SwapFixtureRecord(uint8_t* record);

void SetFixtureFlag(uint8_t flag);
uint8_t GetFixtureFlag();
// The level rank that level-of-detail reduction keeps.
void SetFixtureLodIndex(int32_t rank);
int32_t GetFixtureLodIndex();

// Box helpers of the fixture code.
void SetBox(AxisBox& box, float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
void MakeBoxEmpty(AxisBox& box);
void MakeBoxZero(AxisBox& box);
// Each maximum at least its minimum.
bool IsBoxValid(const AxisBox& box);
void CopyBox(AxisBox& destination, const AxisBox& source);
// The box operations on engine values.
AxisBox TransformBox(const AxisBox& box, const NiTransform& transform);
void BoxScreenSize(const AxisBox& box, const NiCamera& camera, float& width, float& height);

} // namespace tessmor
