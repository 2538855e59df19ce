// Character mesh records: one ".nif" model source that figures use, with its derived ".geom"
// file (a skinned geometry block), and the accessors into such a block.
#pragma once

#include "tools/assetdb/character/Decals.h"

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
constexpr uint32_t kCharacterMeshRecordSize = 20;
// Scheduling values of a mesh's file-load request (priority as for every derived file).
constexpr int32_t kCharacterMeshRequestJobType = 7;

// The mesh record of a source, made when the source has none; -1 for a source index outside the
// list or when the source's cached index names another source's mesh.
int32_t GetGeometryIndex(CorvAssets::Database& db, int32_t source);
int32_t GetGeometryIndexByName(CorvAssets::Database& db, const char* name, bool create);
uint8_t* GetCharacterMesh(CorvAssets::Database& db, int32_t index);
int32_t GetCharacterMeshSource(CorvAssets::Database& db, int32_t index);
// "<folder>charmesh/<stem>.geom" into 500 bytes; false with an empty name when it cannot be made.
bool GetCharacterMeshFileName(CorvAssets::Database& db, int32_t index, char* name);
// Sets the request's scheduling values and submits it for the derived file; an empty path
// when the name cannot be made, which finds nothing.
void RequestCharacterMeshFile(CorvAssets::Database& db, FileLoadJobRequest* request, int32_t index);
std::unique_ptr<CorvInputFile> OpenCharacterMeshFile(CorvAssets::Database& db, int32_t index);
bool DiscardCharacterMeshFile(CorvAssets::Database& db, int32_t index, std::unique_ptr<CorvInputFile> file,
                              int32_t a, int32_t b, int32_t c);
bool CharacterMeshNeedsUpdating(CorvAssets::Database& db, int32_t index);
bool RebuildCharacterMesh(CorvAssets::Database& db, int32_t index);
void SwapCharacterMeshRecord(uint8_t* record);
int32_t AppendCharacterMesh(CorvAssets::Database& db, uint8_t* record);

// Into a skinned geometry block: the bone table (108-byte records) and mesh table (32-byte
// records) from the header's offsets, and a mesh's or weight list's arrays from their
// record-relative offsets.
uint8_t* GetSkinnedGeometryBones(uint8_t* block);
uint8_t* GetSkinnedGeometryBone(uint8_t* block, int32_t bone);
uint8_t* GetSkinnedGeometryMeshes(uint8_t* block);
uint8_t* GetSkinnedGeometryMesh(uint8_t* block, int32_t mesh);
uint8_t* GetMeshVertices(uint8_t* mesh);
uint8_t* GetMeshIndices(uint8_t* mesh);
uint8_t* GetWeightListEntries(uint8_t* weightList);

// Texts of the mesh report and trace, which this program does not produce.
namespace mesh_texts
{
constexpr const char* kReportFile = "reports\\Character Meshes.csv";
constexpr const char* kReportHeader = "Index,SourceIndex,Name,Directory\r\n";
constexpr const char* kWillCreate = "tessmor::GetGeometryIndex( %d %s ) will create a new geometry index\n";
} // namespace mesh_texts
} // namespace tessmor
