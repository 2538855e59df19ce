// Icons of the demonstration's skills and abilities for the default interface: one picture per
// icon id, written as "Interface/Default/Textures/Icons/%06u.tga" below the client's "Data"
// folder, and "Interface/Default/Icons.xml" naming each as the interface's icon of that id.
#pragma once

#include "tools/datalib/InterfaceSkin.h"

#include <cstdint>
#include <vector>

constexpr uint32_t kActionIconSize = 32;

// The icon ids drawn: the skills' in skill order, then the abilities'.
std::vector<uint32_t> DemoActionIconIds();
// The picture of an icon id: a gold-rimmed tile in a colour of its own with a mark that tells
// skills (a diamond) from abilities (a star of four points).
ArtImage MakeActionIcon(uint32_t iconId);
// Every picture, then the icon list.
std::vector<InterfaceDataFile> MakeActionIcons();
