// The skinned geometry block: a character scene turned into one self-contained little-endian
// block ('TSsg', version 4) of its bones, its meshes with vertices, triangles and bone weights,
// and its attachment bits. Every reference inside the block is an offset from the record that
// holds it, so the block can be copied or stored as a whole. Bone names go through the
// database's string pool.
#pragma once

#include <cstdint>
#include <memory>

class NiAVObject;

namespace CorvAssets
{
class Database;
}

namespace tessmor
{

constexpr uint32_t kSkinnedGeometryMagic = 0x54537367; // 'TSsg'
constexpr uint32_t kSkinnedGeometryVersion = 4;
constexpr uint32_t kSkinnedHeaderSize = 32;
constexpr uint32_t kSkinnedBoneSize = 108;
constexpr uint32_t kSkinnedMeshSize = 32;
constexpr uint32_t kSkinnedWeightListSize = 8;
constexpr uint32_t kSkinnedWeightEntrySize = 8;
constexpr uint32_t kSkinnedBitSize = 56;
constexpr uint32_t kSkinnedVertexSize = 32;

// Never null: an empty scene gives a block with no bones and no meshes. The block's size is its
// word at offset 8.
std::unique_ptr<uint8_t[]> BuildSkinnedGeometry(CorvAssets::Database* db, NiAVObject* root);

// Byte-order reversal of one record of each kind, in place.
void SwapSkinnedHeader(uint8_t* header);
void SwapSkinnedBone(uint8_t* bone);
void SwapSkinnedMesh(uint8_t* mesh);
void SwapSkinnedWeightList(uint8_t* list);
void SwapSkinnedWeightEntry(uint8_t* entry);
void SwapSkinnedVertex(uint8_t* vertex);
void SwapSkinnedBit(uint8_t* bit);

} // namespace tessmor
