// The script functions of the button, the dynamic image and the image widgets.
#include "ui/widgets/WidgetLuaFunctions.h"

#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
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
#include <optional>
#include <vector>

namespace CorvUi
{
namespace ButtonLua
{
using Kind = LuaData::Type;

float Channel(const LuaData& value)
{
    return static_cast<float>(ScriptNumberClamped<uint8_t>(value.GetNumber())) / 255.0f;
}

// A state number (cut toward zero) inside 0 to 5, else -1.
int32_t StateOf(const LuaData& value)
{
    const std::optional<int32_t> number = ScriptNumberTo<int32_t>(value.GetNumber());
    return number && *number >= 0 && *number < Button::kStateCount ? *number : -1;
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

QM_WIDGET_FUNCTION(DynamicImage, "DynamicImage", DynamicImageSetTexture, true, LuaData::kString,
                   LuaData::kNumber, LuaData::kNumber)
{
    widget.SetTexture(a[1].GetString(), static_cast<float>(a[2].GetNumber()),
                      static_cast<float>(a[3].GetNumber()));
    return 0;
}
QM_WIDGET_FUNCTION(DynamicImage, "DynamicImage", DynamicImageSetTextureDimensions, true, LuaData::kNumber,
                   LuaData::kNumber)
{
    widget.SetTextureDimensions(static_cast<float>(a[1].GetNumber()), static_cast<float>(a[2].GetNumber()));
    return 0;
}
QM_WIDGET_FUNCTION(DynamicImage, "DynamicImage", DynamicImageSetTextureScale, true, LuaData::kNumber)
{
    if (!widget.SetTextureScale(static_cast<float>(a[1].GetNumber())))
        PostOutOfRange(state, "DynamicImageSetTextureScale", 2);
    return 0;
}
QM_WIDGET_FUNCTION(DynamicImage, "DynamicImage", DynamicImageSetTextureSlice, true, LuaData::kString)
{
    widget.SetTextureSlice(a[1].GetString());
    return 0;
}
QM_WIDGET_FUNCTION(DynamicImage, "DynamicImage", DynamicImageSetCustomShader, true, LuaData::kString,
                   LuaData::kNumber, LuaData::kNumber, LuaData::kNumber)
{
    widget.SetShader(a[1].GetString(),
                     {static_cast<float>(a[2].GetNumber()), static_cast<float>(a[3].GetNumber()),
                      static_cast<float>(a[4].GetNumber())});
    return 0;
}
QM_WIDGET_FUNCTION(AnimatedImage, "AnimatedImage", AnimatedImageStartAnimation, true, LuaData::kNumber)
{
    const std::optional<int32_t> type = ScriptNumberTo<int32_t>(a[1].GetNumber());
    if (!type || *type < 0 || *type > 2)
    {
        PostOutOfRange(state, "AnimatedImageStartAnimation", 2);
        return 0;
    }
    widget.StartAnimation(static_cast<AnimatedImage::Playback>(*type));
    return 0;
}
QM_WIDGET_FUNCTION(AnimatedImage, "AnimatedImage", AnimatedImageStopAnimation, true)
{
    widget.StopAnimation();
    return 0;
}
QM_WIDGET_FUNCTION(CircleImage, "CircleImage", CircleImageSetFillParams, true, LuaData::kNumber,
                   LuaData::kNumber)
{
    widget.SetFillParams(static_cast<float>(a[1].GetNumber()), static_cast<float>(a[2].GetNumber()));
    return 0;
}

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
