// The UI's FreeType library and its cache of opened faces.
#include "ui/text/FreeTypeLibrary.h"

#include "ui/text/FreeTypeFace.h"

#include <unordered_map>

namespace CorvUi
{
namespace
{
// Main thread only, like the rest of the UI.
std::shared_ptr<FreeTypeLibraryHandle>& LibrarySlot()
{
    static std::shared_ptr<FreeTypeLibraryHandle> library;
    return library;
}

std::unordered_map<std::string, std::shared_ptr<FreeTypeFace>>& FaceCache()
{
    static std::unordered_map<std::string, std::shared_ptr<FreeTypeFace>> cache;
    return cache;
}
} // namespace

FreeTypeLibraryHandle::~FreeTypeLibraryHandle()
{
    if (library)
        FT_Done_FreeType(library);
}

FreeTypeFace::~FreeTypeFace()
{
    if (face)
        FT_Done_Face(face);
}

std::shared_ptr<FreeTypeLibraryHandle> GetFreeTypeLibraryHandle()
{
    return LibrarySlot();
}

bool InitFreeTypeLibrary()
{
    if (LibrarySlot())
        return true;
    auto handle = std::make_shared<FreeTypeLibraryHandle>();
    if (FT_Init_FreeType(&handle->library) != 0)
    {
        handle->library = nullptr;
        return false;
    }
    LibrarySlot() = std::move(handle);
    return true;
}

void CloseFreeTypeLibrary()
{
    LibrarySlot().reset();
}

bool IsFreeTypeLibraryOpen()
{
    return LibrarySlot() != nullptr;
}

std::shared_ptr<FreeTypeFace> FindCachedFace(const std::string& key)
{
    auto found = FaceCache().find(key);
    return found != FaceCache().end() ? found->second : nullptr;
}

std::shared_ptr<FreeTypeFace> OpenCachedFace(const std::string& key, std::vector<uint8_t> bytes)
{
    if (auto cached = FindCachedFace(key))
        return cached;
    std::shared_ptr<FreeTypeLibraryHandle> library = LibrarySlot();
    if (!library || bytes.empty())
        return nullptr;
    auto face = std::make_shared<FreeTypeFace>();
    face->library = library;
    face->bytes = std::move(bytes);
    if (FT_New_Memory_Face(library->library, face->bytes.data(), static_cast<FT_Long>(face->bytes.size()), 0,
                           &face->face) != 0)
    {
        face->face = nullptr;
        return nullptr;
    }
    FaceCache()[key] = face;
    return face;
}

void ClearFaceCache()
{
    FaceCache().clear();
}

size_t GetFaceCacheSize()
{
    return FaceCache().size();
}
} // namespace CorvUi
