// Resize image definitions: full, vertical and horizontal.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

namespace CorvUi
{
class FullResizeImageDef : public DefClass<FullResizeImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 56;
    static constexpr const char* kElementName = "FullResizeImage";
    FullResizeImageDef() { InitOwnFields(*this); }
    static FieldTable<FullResizeImageDef> Fields();
};

class VerticalResizeImageDef : public DefClass<VerticalResizeImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 57;
    static constexpr const char* kElementName = "VerticalResizeImage";
    VerticalResizeImageDef() { InitOwnFields(*this); }
    static FieldTable<VerticalResizeImageDef> Fields();
};

class HorizontalResizeImageDef : public DefClass<HorizontalResizeImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 58;
    static constexpr const char* kElementName = "HorizontalResizeImage";
    HorizontalResizeImageDef() { InitOwnFields(*this); }
    static FieldTable<HorizontalResizeImageDef> Fields();
};
} // namespace CorvUi
