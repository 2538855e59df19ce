// The default interface's skin: panels, a nine-piece frame, button states, edit-box fields, bar
// fills and scroll-bar parts, drawn from formulas and written as 32-bit Targa files for the
// interface's templates; and the interface's data beside it: the missing-texture image and the
// managed textures with their list "ManagedTextures.xml".
#pragma once

#include "tools/datalib/ProceduralArt.h"

#include <filesystem>
#include <string>
#include <vector>

struct SkinTexture
{
    const char* file; // relative to the skin folder
    ArtImage image;
};

// Every texture of the skin, in a fixed order.
std::vector<SkinTexture> MakeInterfaceSkin();
// Writes them under folder (made when missing); false with a reason on the first failure.
bool WriteInterfaceSkin(const std::filesystem::path& folder, std::string& error);

// One file of the interface's data, by its path below the client's "Data" folder.
struct InterfaceDataFile
{
    std::string file;
    std::vector<uint8_t> bytes;
};

// The managed textures' ids as the list gives them.
constexpr uint32_t kManagedPortraitMale = 400;
constexpr uint32_t kManagedPortraitFemale = 401;
constexpr uint32_t kManagedEmblem = 1000;
// The demo world's waypoint icons (the icon ids of its waypoint table): the landmarks' and the
// player's marks'.
constexpr uint32_t kManagedWaypointLandmark = 1;
constexpr uint32_t kManagedWaypointMark = 2;

// "SystemTextures/missing.tga", the managed images and "Interface/InterfaceCore/Textures/
// ManagedTextures.xml" listing them, then the gump art (GumpArtSkin.h) and the skill and ability
// icons with their list (ActionIconArt.h), in a fixed order.
std::vector<InterfaceDataFile> MakeInterfaceData();
// Writes the skin under dataFolder/Interface/Default/Textures and MakeInterfaceData's files under
// dataFolder; false with a reason on the first failure.
bool WriteInterfaceData(const std::filesystem::path& dataFolder, std::string& error);
