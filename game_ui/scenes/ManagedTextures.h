// The managed textures: images of the interface listed by id in "ManagedTextures.xml", read at
// every interface start, and the target portrait, a UI texture named by the scripts that shows the
// managed image of a world object's type number, or a blank image. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class NiTexture;

namespace qm_scenes
{
constexpr const char* kManagedTexturesFile = "Data/Interface/InterfaceCore/Textures/ManagedTextures.xml";
constexpr const char* kPortraitTextureName = "target_portrait";

// The file listed for the id's low 16 bits; empty when none is.
std::string FindManagedTextureFile(uint32_t id);
// Reads a list's text: under the root, the children "Textures" and their children "Texture"
// (names in any letter case) with the attributes "id" (a decimal integer, not 0) and "file" (a
// name inside the textures' folder: not absolute, no ".." part). Each good entry is added under
// the id's low 16 bits, replacing an earlier one; the others are skipped. False, with nothing
// changed, when the text is no XML document.
bool ReadManagedTextures(std::string_view text);
// Forgets every listed file (the list otherwise lives for the whole run).
void ClearManagedTextures();

// Makes a new blank portrait texture (1 x 1, every byte 0), shows it as "target_portrait", and
// reads "ManagedTextures.xml" into the list when the file can be read.
void InitializeManagedTextures();
// Shows, under the UI texture name, the managed image of the object's type number when show is
// set and the object exists and its image loads, else the blank texture.
void UpdatePortrait(const std::string& textureName, bool show, uint64_t objectId);
// The blank texture of the last interface start; null before the first and after the release.
NiTexture* GetBlankPortraitTexture();
// Lets the blank texture go (at interface shutdown, before the engine stops).
void ReleasePortraitTexture();
} // namespace qm_scenes
