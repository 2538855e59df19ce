// Where labels find their fonts: the resource factory's font table, installed while the UI
// runs. Lookups are by exact font asset name, or by face name among the loaded fonts.
#pragma once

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

// Null (the start value) finds no font.
void SetFontSource(IFontSource* source);
IFontSource* GetFontSource();
} // namespace CorvUi
