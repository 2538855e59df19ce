// Resize image definitions: full, vertical and horizontal.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

#include <array>

namespace CorvUi
{
inline constexpr const char* kFullResizeSizeNames[3] = {"TopLeft", "BottomRight", "Middle"};
inline constexpr const char* kFullResizePieceNames[9] = {"TopLeft",    "TopCenter",    "TopRight",
                                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                         "BottomLeft", "BottomCenter", "BottomRight"};
inline constexpr const char* kVerticalPieceNames[3] = {"Top", "Middle", "Bottom"};
inline constexpr const char* kHorizontalPieceNames[3] = {"Left", "Middle", "Right"};

class FullResizeImageDef : public DefClass<FullResizeImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 56;
    static constexpr const char* kElementName = "FullResizeImage";
    static constexpr const char* kCheckedTextures[] = {"texture"};
    FullResizeImageDef() { InitOwnFields(*this); }
    static FieldTable<FullResizeImageDef> Fields();

    std::string texture;
    std::string frameonly;
    std::array<DefPtr<AbsPointDef>, 3> sizes;     // kFullResizeSizeNames
    std::array<DefPtr<AbsPointDef>, 9> texCoords; // kFullResizePieceNames
    std::array<DefPtr<TextureSliceIDDef>, 9> texSlices;
};

class VerticalResizeImageDef : public DefClass<VerticalResizeImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 57;
    static constexpr const char* kElementName = "VerticalResizeImage";
    static constexpr const char* kCheckedTextures[] = {"texture"};
    VerticalResizeImageDef() { InitOwnFields(*this); }
    static FieldTable<VerticalResizeImageDef> Fields();

    std::string texture;
    OptionalFloat textureScale;
    OptionalBool reverseFill;
    // First, middle and last piece (top, middle, bottom or left, middle, right).
    std::array<OptionalInt, 3> sizes;
    std::array<DefPtr<AbsPointDef>, 3> texCoords;
    std::array<DefPtr<TextureSliceIDDef>, 3> texSlices;
};

class HorizontalResizeImageDef : public DefClass<HorizontalResizeImageDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 58;
    static constexpr const char* kElementName = "HorizontalResizeImage";
    static constexpr const char* kCheckedTextures[] = {"texture"};
    HorizontalResizeImageDef() { InitOwnFields(*this); }
    static FieldTable<HorizontalResizeImageDef> Fields();

    std::string texture;
    OptionalFloat textureScale;
    OptionalBool reverseFill;
    // First, middle and last piece (top, middle, bottom or left, middle, right).
    std::array<OptionalInt, 3> sizes;
    std::array<DefPtr<AbsPointDef>, 3> texCoords;
    std::array<DefPtr<TextureSliceIDDef>, 3> texSlices;
};
} // namespace CorvUi
