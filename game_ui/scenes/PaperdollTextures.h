// The paperdoll textures of the characters in the world, one per object id, and the one picture
// of character creation, with the two paperdoll frame sets they compose from and the art-style
// flag that chooses the legacy kind for textures made from then on. The module installs itself
// as the mini-models' and the character system's paperdoll texture cache. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class QMMobFrameSet;

namespace PaperdollTextures
{
class PaperdollTexture;
class LWPaperdollTexture;

// The asset ids of the two paperdoll frame sets (asset type 18).
constexpr uint32_t kPaperdollFrameSet0 = 64;
constexpr uint32_t kPaperdollFrameSet1 = 65;

// The cached texture of the object, made (legacy or enhanced, by the art-style flag) and
// created when missing.
std::shared_ptr<PaperdollTexture> GetTexture(uint64_t objectId);
// The cached texture of the object; null when none is cached.
std::shared_ptr<PaperdollTexture> FindTexture(uint64_t objectId);
std::shared_ptr<LWPaperdollTexture> GetCharacterCreationTexture();
// Drop the cache's entry when the cache holds the only reference.
void ReleaseTextureIfUnused(uint64_t objectId);
void ReleaseCharacterCreationTextureIfUnused();
// Empties the cache and drops the creation picture and both frame sets.
void Clear();
// The object exists and its type's definition has paperdoll art.
bool CanHavePaperdoll(uint64_t objectId);

// Loads frame sets 64 and 65 through the asset manager unless both are held; false when either
// asset or its frame table is missing.
bool LoadFrameSets();
// The held frame set of that asset id; null when not held.
std::shared_ptr<QMMobFrameSet> GetPaperdollFrameSet(uint32_t assetId);
// Holds the two frame sets as if loaded (data built in memory).
void SetFrameSets(std::shared_ptr<QMMobFrameSet> set64, std::shared_ptr<QMMobFrameSet> set65);

// Set: legacy art for the textures made from now on.
void SetArtStyleFlag(uint8_t flag);
uint8_t GetArtStyleFlag();

// The module in the mini-models' and the character system's texture-cache slots, and out.
void InstallPaperdollTextures();
void RemovePaperdollTextures();
} // namespace PaperdollTextures
