// The managed-texture list, its reader, the blank portrait texture and the portrait's update.
#include "game_ui/scenes/ManagedTextures.h"

#include "game_ui/scenes/UITextureFileLocation.h"
#include "game_ui/scenes/UITextureRequests.h"
#include "game_ui/scenes/UiTexturePublisher.h"

#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

#include <tinyxml.h>

#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <strings.h>

namespace qm_scenes
{
namespace
{
struct ManagedTextureState
{
    std::map<uint16_t, std::string> files;
    NiPointer<NiSourceTexture> blankPortrait;
};

ManagedTextureState& State()
{
    static ManagedTextureState state;
    return state;
}

bool IsNamed(const TiXmlElement& element, const char* name)
{
    return strcasecmp(element.Value(), name) == 0;
}

// A decimal integer of 32 bits, with an optional sign and nothing else around it.
bool ParseDecimalId(const char* text, int64_t& value)
{
    if (text == nullptr)
        return false;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    if (*text == '\0')
        return false;
    int64_t number = 0;
    for (; *text != '\0'; ++text)
    {
        if (*text < '0' || *text > '9')
            return false;
        number = number * 10 + (*text - '0');
        if (number > std::numeric_limits<uint32_t>::max())
            return false;
    }
    value = negative ? -number : number;
    return true;
}

void ReadTextureEntry(const TiXmlElement& texture)
{
    int64_t id = 0;
    if (!ParseDecimalId(texture.Attribute("id"), id) || id == 0)
        return;
    const char* file = texture.Attribute("file");
    // The list lies beside the user's interface mods: a name that leaves the textures' folder is
    // refused.
    if (file == nullptr || file[0] == '\0' || !IsConfinedTexturePath(file))
        return;
    State().files[static_cast<uint16_t>(id)] = file;
}

bool ReadWholeFile(const char* name, std::string& text)
{
    // The interface's own files are looked for loose first, as its templates are.
    const std::unique_ptr<CorvInputFile> file =
        FileSystem::OpenInputFile(name, FileSystem::kLookupLooseThenArchives);
    if (!file)
        return false;
    text.resize(static_cast<size_t>(file->GetSize64()));
    if (!text.empty())
        file->Read(text.data(), 1, text.size());
    return true;
}

NiPointer<NiSourceTexture> MakeBlankTexture()
{
    NiPointer<NiPixelData> pixels = new NiPixelData(1, 1, NiPixelFormat::RGBA32, 1, 1);
    if (!pixels->IsValid())
        return nullptr;
    std::memset(pixels->GetPixels(), 0, pixels->GetSizeInBytes());
    return NiSourceTexture::Create(pixels);
}
} // namespace

std::string FindManagedTextureFile(uint32_t id)
{
    const auto found = State().files.find(static_cast<uint16_t>(id));
    return found != State().files.end() ? found->second : std::string();
}

bool ReadManagedTextures(std::string_view text)
{
    TiXmlDocument document;
    const std::string terminated(text);
    document.Parse(terminated.c_str());
    if (document.Error())
        return false;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr)
        return false;
    for (const TiXmlElement* group = root->FirstChildElement(); group != nullptr;
         group = group->NextSiblingElement())
    {
        if (!IsNamed(*group, "Textures"))
            continue;
        for (const TiXmlElement* texture = group->FirstChildElement(); texture != nullptr;
             texture = texture->NextSiblingElement())
        {
            if (IsNamed(*texture, "Texture"))
                ReadTextureEntry(*texture);
        }
    }
    return true;
}

void ClearManagedTextures()
{
    State().files.clear();
}

void InitializeManagedTextures()
{
    // The one made before goes once the UI holds the new one.
    NiPointer<NiSourceTexture> previous = State().blankPortrait;
    State().blankPortrait = MakeBlankTexture();
    GetUiTexturePublisher().SetTexture(kPortraitTextureName, State().blankPortrait);
    previous = nullptr;
    std::string text;
    if (ReadWholeFile(kManagedTexturesFile, text))
        ReadManagedTextures(text);
}

void UpdatePortrait(const std::string& textureName, bool show, uint64_t objectId)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
    NiTexture* texture = State().blankPortrait;
    std::shared_ptr<QMTextureData> image;
    if (show && object != nullptr)
    {
        image = LoadUiTexture(ManagedTextureFileLocation(*object), 0);
        if (image != nullptr)
            texture = image->GetTexture();
    }
    GetUiTexturePublisher().SetTexture(textureName, texture);
}

NiTexture* GetBlankPortraitTexture()
{
    return State().blankPortrait;
}

void ReleasePortraitTexture()
{
    State().blankPortrait = nullptr;
}
} // namespace qm_scenes
