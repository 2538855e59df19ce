// The font, colours, background and text area shared by the edit box and the log display.
#include "ui/widgets/TextWidgetSupport.h"

#include "ui/definitions/ResourceFactory.h"
#include "ui/definitions/SmallDefs.h"
#include "ui/render/Texture.h"
#include "ui/render/UiDrawList.h"
#include "ui/text/FontSource.h"

#include <string>

namespace CorvUi
{
FreeTypeScreenFont* FindTextWidgetFont(std::string_view name)
{
    IFontSource* source = ServiceSlot<CorvUi::IFontSource>::GetInstalled();
    return source && !name.empty() ? source->FindFont(name) : nullptr;
}

UiColor TextWidgetColor(const ColorDef* color)
{
    if (!color)
        return UiColor{};
    return {static_cast<float>(color->r.value) / 255.0f, static_cast<float>(color->g.value) / 255.0f,
            static_cast<float>(color->b.value) / 255.0f, 1.0f};
}

UiColor EffectiveTextColor(const Window& window, const UiColor& color)
{
    UiColor result = color;
    for (const Window* at = &window; at; at = at->GetParent())
    {
        const UiColor& tint = at->GetTintColor();
        result.r *= tint.r;
        result.g *= tint.g;
        result.b *= tint.b;
        result.a *= at->GetAlpha() * at->GetFontAlpha();
    }
    return result;
}

void DrawTextWidgetBackground(const Window& window, DrawList& list, const std::string& texture, float texX,
                              float texY)
{
    ResourceFactory* factory = window.GetCreationInfo().factory;
    if (texture.empty() || factory == nullptr)
        return;
    Texture* image = factory->GetTexture(texture);
    if (image == nullptr)
        return;
    list.AddImage(*image, window.GetScreenRect(),
                  UiRect{texX, texY, texX + window.GetWidth(), texY + window.GetHeight()}, UiColor{});
}

float PointX(const AbsPointDef* point)
{
    return point ? static_cast<float>(point->x.value) : 0.0f;
}

float PointY(const AbsPointDef* point)
{
    return point ? static_cast<float>(point->y.value) : 0.0f;
}
} // namespace CorvUi
