#include "ui/widgets/WidgetLuaFunctions.h"

#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
#include "ui/script/LuaScriptHost.h"
#include "ui/widgets/BarLuaFunctions.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/DisplayWidgetLuaFunctions.h"
#include "ui/widgets/DynamicImage.h"
#include "ui/widgets/ImageWidgets.h"
#include "ui/widgets/ListLuaFunctions.h"
#include "ui/widgets/TextEntryLuaFunctions.h"
#include "ui/widgets/WidgetLuaSupport.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace CorvUi
{
namespace ButtonLua
{
using Kind = LuaData::Type;

float Channel(const LuaData& value)
{
    const double number = std::trunc(value.GetNumber());
    return static_cast<float>(std::clamp(number == number ? number : 0.0, 0.0, 255.0)) / 255.0f;
}

// A state number (cut toward zero) inside 0 to 5, else -1.
int32_t StateOf(const LuaData& value)
{
    const double number = std::trunc(value.GetNumber());
    return number >= 0.0 && number < Button::kStateCount ? static_cast<int32_t>(number) : -1;
}

void PostOutOfRange(lua_State* state, const char* function, int argument)
{
    PostError(state, "Error in function call '%s': Argument %d is out of range", function, argument);
}

QM_WIDGET_FUNCTION(Button, "Button", ButtonSetText, true, LuaData::kWString)
{
    widget.SetText(a[1].GetWString());
    return 0;
}
QM_WIDGET_FUNCTION(Button, "Button", ButtonGetText, false)
{
    LuaData text;
    text.SetWString(widget.GetText());
    text.Push(state);
    return 1;
}
QM_WIDGET_FUNCTION(Button, "Button", ButtonSetPressedFlag, true, LuaData::kBoolean)
{
    widget.SetPressed(a[1].GetBoolean());
    return 0;
}
QM_WIDGET_FUNCTION(Button, "Button", ButtonGetPressedFlag, false)
{
    lua_pushboolean(state, widget.IsPressed() ? 1 : 0);
    return 1;
}
QM_WIDGET_FUNCTION(Button, "Button", ButtonSetStayDownFlag, true, LuaData::kBoolean)
{
    widget.SetStayDown(a[1].GetBoolean());
    return 0;
}
QM_WIDGET_FUNCTION(Button, "Button", ButtonSetDisabledFlag, true, LuaData::kBoolean)
{
    widget.SetDisabled(a[1].GetBoolean());
    return 0;
}
QM_WIDGET_FUNCTION(Button, "Button", ButtonGetDisabledFlag, false)
{
    lua_pushboolean(state, widget.IsDisabled() ? 1 : 0);
    return 1;
}
QM_WIDGET_FUNCTION(Button, "Button", ButtonSetTexture, true, LuaData::kNumber, LuaData::kString)
{
    const int32_t buttonState = StateOf(a[1]);
    if (buttonState < 0)
    {
        PostOutOfRange(state, "ButtonSetTexture", 2);
        return 0;
    }
    widget.SetTexture(buttonState, a[2].GetString());
    return 0;
}
QM_WIDGET_FUNCTION(Button, "Button", ButtonSetTextColor, true, LuaData::kNumber, LuaData::kNumber,
                   LuaData::kNumber, LuaData::kNumber)
{
    const int32_t buttonState = StateOf(a[1]);
    if (buttonState < 0)
    {
        PostOutOfRange(state, "ButtonSetTextColor", 2);
        return 0;
    }
    widget.SetTextColor(buttonState, Channel(a[2]), Channel(a[3]), Channel(a[4]));
    return 0;
}

constexpr WindowType DynamicImageType = WindowType::kDynamicImage;
constexpr const char* DynamicImageKind = "DynamicImage";
constexpr WindowType AnimatedImageType = WindowType::kAnimatedImage;
constexpr const char* AnimatedImageKind = "AnimatedImage";
constexpr WindowType CircleImageType = WindowType::kCircleImage;
constexpr const char* CircleImageKind = "CircleImage";

// The named widget of that kind, or null after posting why not.
template <class W>
W* FindWidget(lua_State* state, const char* function, const LuaData& name, WindowType type, const char* kind)
{
    CorvelInterface* ui = CorvelInterface::Get();
    const std::string text(name.GetString());
    Window* window = ui ? ui->FindWindow(text) : nullptr;
    if (!window)
    {
        PostError(state, "Error in function call '%s': Window %s does not exist", function, text.c_str());
        return nullptr;
    }
    if (window->GetTypeId() != type)
    {
        PostError(state, "Error in function call '%s': Window %s is not a %s", function, text.c_str(), kind);
        return nullptr;
    }
    if (window->IsLocked())
    {
        PostError(state, "Error in function call '%s': Window %s is locked", function, text.c_str());
        return nullptr;
    }
    return static_cast<W*>(window);
}

#define QM_IMAGE_FUNCTION(W, NAME, ...)                                                                      \
    int NAME(lua_State* state);                                                                              \
    int NAME##Body(lua_State* state, W& image, const LuaData* a);                                            \
    int NAME(lua_State* state)                                                                               \
    {                                                                                                        \
        LuaData a[5];                                                                                        \
        if (!ReadArguments(state, &NAME, {LuaData::kString __VA_OPT__(, ) __VA_ARGS__}, a))                  \
            return 0;                                                                                        \
        auto* image = FindWidget<W>(state, #NAME, a[0], W##Type, W##Kind);                                   \
        return image ? NAME##Body(state, *image, a) : 0;                                                     \
    }                                                                                                        \
    int NAME##Body([[maybe_unused]] lua_State* state, [[maybe_unused]] W& image,                             \
                   [[maybe_unused]] const LuaData* a)

QM_IMAGE_FUNCTION(DynamicImage, DynamicImageSetTexture, LuaData::kString, LuaData::kNumber, LuaData::kNumber)
{
    image.SetTexture(a[1].GetString(), static_cast<float>(a[2].GetNumber()),
                     static_cast<float>(a[3].GetNumber()));
    return 0;
}
QM_IMAGE_FUNCTION(DynamicImage, DynamicImageSetTextureDimensions, LuaData::kNumber, LuaData::kNumber)
{
    image.SetTextureDimensions(static_cast<float>(a[1].GetNumber()), static_cast<float>(a[2].GetNumber()));
    return 0;
}
QM_IMAGE_FUNCTION(DynamicImage, DynamicImageSetTextureScale, LuaData::kNumber)
{
    if (!image.SetTextureScale(static_cast<float>(a[1].GetNumber())))
        PostOutOfRange(state, "DynamicImageSetTextureScale", 2);
    return 0;
}
QM_IMAGE_FUNCTION(DynamicImage, DynamicImageSetTextureSlice, LuaData::kString)
{
    image.SetTextureSlice(a[1].GetString());
    return 0;
}
QM_IMAGE_FUNCTION(DynamicImage, DynamicImageSetCustomShader, LuaData::kString, LuaData::kNumber,
                  LuaData::kNumber, LuaData::kNumber)
{
    image.SetShader(a[1].GetString(),
                    {static_cast<float>(a[2].GetNumber()), static_cast<float>(a[3].GetNumber()),
                     static_cast<float>(a[4].GetNumber())});
    return 0;
}
QM_IMAGE_FUNCTION(AnimatedImage, AnimatedImageStartAnimation, LuaData::kNumber)
{
    const double type = std::trunc(a[1].GetNumber());
    if (!(type >= 0.0 && type <= 2.0))
    {
        PostOutOfRange(state, "AnimatedImageStartAnimation", 2);
        return 0;
    }
    image.StartAnimation(static_cast<AnimatedImage::Playback>(static_cast<int32_t>(type)));
    return 0;
}
QM_IMAGE_FUNCTION(AnimatedImage, AnimatedImageStopAnimation)
{
    image.StopAnimation();
    return 0;
}
QM_IMAGE_FUNCTION(CircleImage, CircleImageSetFillParams, LuaData::kNumber, LuaData::kNumber)
{
    image.SetFillParams(static_cast<float>(a[1].GetNumber()), static_cast<float>(a[2].GetNumber()));
    return 0;
}
#undef QM_IMAGE_FUNCTION

const WidgetLuaFunction kWidgetFunctions[] = {
    {"ButtonSetText", &ButtonSetText},
    {"ButtonGetText", &ButtonGetText},
    {"ButtonSetPressedFlag", &ButtonSetPressedFlag},
    {"ButtonGetPressedFlag", &ButtonGetPressedFlag},
    {"ButtonSetStayDownFlag", &ButtonSetStayDownFlag},
    {"ButtonSetDisabledFlag", &ButtonSetDisabledFlag},
    {"ButtonGetDisabledFlag", &ButtonGetDisabledFlag},
    {"ButtonSetTexture", &ButtonSetTexture},
    {"ButtonSetTextColor", &ButtonSetTextColor},
    {"DynamicImageSetTexture", &DynamicImageSetTexture},
    {"DynamicImageSetTextureDimensions", &DynamicImageSetTextureDimensions},
    {"DynamicImageSetTextureScale", &DynamicImageSetTextureScale},
    {"DynamicImageSetTextureSlice", &DynamicImageSetTextureSlice},
    {"DynamicImageSetCustomShader", &DynamicImageSetCustomShader},
    {"AnimatedImageStartAnimation", &AnimatedImageStartAnimation},
    {"AnimatedImageStopAnimation", &AnimatedImageStopAnimation},
    {"CircleImageSetFillParams", &CircleImageSetFillParams},
};
} // namespace ButtonLua

void RegisterWidgetLuaFunctions(LuaScriptHost& host)
{
    RegisterWidgetLuaFunctions(host, ButtonLua::kWidgetFunctions);
    RegisterBarLuaFunctions(host);
    RegisterDisplayWidgetLuaFunctions(host);
    RegisterListLuaFunctions(host);
    RegisterTextEntryLuaFunctions(host);
}
} // namespace CorvUi
