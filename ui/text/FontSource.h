// Where labels find their fonts: the resource factory's font table, installed while the UI
// runs. Lookups are by exact font asset name, or by face name among the loaded fonts.
#pragma once

#include "core/static/ServiceSlot.h"

#include <string_view>

namespace CorvUi
{
class FreeTypeScreenFont;

class IFontSource
{
public:
    virtual ~IFontSource() = default;
    virtual FreeTypeScreenFont* FindFont(std::string_view name) = 0;
    virtual FreeTypeScreenFont* FindFontByFace(std::string_view face) = 0;
};
} // namespace CorvUi

// The source is `ServiceSlot<CorvUi::IFontSource>::GetInstalled()`, main thread only like the rest
// of the UI; null (the start value) finds no font.
