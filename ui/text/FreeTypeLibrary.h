// The UI's FreeType library and its global cache of opened faces. The resource factory starts
// the library when it is made; when it is destroyed it empties the face cache and then closes the
// library. A face still held by a font keeps its bytes and the library alive until that font
// goes, so the order of destruction can never leave a font with a closed face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CorvUi
{
struct FreeTypeFace;

// Starts the library (nothing when it runs already); false when FreeType cannot start.
bool InitFreeTypeLibrary();
// Drops the process's reference to the library; it closes when the last face is gone.
void CloseFreeTypeLibrary();
bool IsFreeTypeLibraryOpen();

// The face cached under key (a resolved path), or a face opened from bytes and cached under it;
// null when the library is not open or FreeType refuses the bytes.
std::shared_ptr<FreeTypeFace> OpenCachedFace(const std::string& key, std::vector<uint8_t> bytes);
std::shared_ptr<FreeTypeFace> FindCachedFace(const std::string& key);
// Closes every cached face that no font holds and forgets the others.
void ClearFaceCache();
size_t GetFaceCacheSize();
} // namespace CorvUi
