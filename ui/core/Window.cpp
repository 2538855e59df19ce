// Construction of a window from its definition, its place in the tree, its flags, showing state,
// alpha, tint, size and scale, and its event handlers. Layout is in WindowLayout.cpp.
#include "ui/core/Window.h"

#include "script/LuaData.h"
#include "ui/core/EventScript.h"
#include "ui/core/WindowRegistry.h"
#include "ui/core/WindowSounds.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/definitions/WindowDef.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace CorvUi
{
namespace
{
constexpr std::string_view kParentToken = "$parent";
constexpr std::string_view kUpdateEventName = "OnUpdate";

constexpr std::array<std::string_view, 26> kWindowEventNames = {
    "OnInitialize",
    "OnInitializeCustomSettings",
    "OnShutdown",
    "OnUpdate",
    "OnShown",
    "OnHidden",
    "OnLButtonDown",
    "OnLButtonUp",
    "OnLButtonDblClk",
    "OnRButtonDown",
    "OnRButtonUp",
    "OnRButtonDblClk",
    "OnMouseOver",
    "OnMouseOverEnd",
    "OnMouseDrag",
    "OnMouseWheel",
    "OnGainFocus",
    "OnLoseFocus",
    "OnKeyEnter",
    "OnKeyEscape",
    "OnKeyTab",
    "OnTextChanged",
    "OnHyperLinkClicked",
    "OnScrollPosChanged",
    "OnSlide",
    "OnSelChanged",
};

float ClampUnit(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The length the name would have once every "$parent" is replaced; checked before building it,
// because names nested in templates double at every level.
size_t ExpandedNameLength(std::string_view name, size_t parentLength)
{
    size_t length = 0;
    size_t at = 0;
    while (true)
    {
        const size_t found = name.find(kParentToken, at);
        if (found == std::string_view::npos)
            return length + (name.size() - at);
        length += (found - at) + parentLength;
        at = found + kParentToken.size();
    }
}

} // namespace

std::string ReplaceParentToken(std::string_view name, std::string_view parentName)
{
    std::string result;
    size_t at = 0;
    while (true)
    {
        const size_t found = name.find(kParentToken, at);
        if (found == std::string_view::npos)
        {
            result.append(name.substr(at));
            return result;
        }
        result.append(name.substr(at, found - at));
        result.append(parentName);
        at = found + kParentToken.size();
    }
}

Window::Window(const WindowDef& def, const WindowCreationInfo& info)
    : m_def(&def), m_info(info), m_definitionKind(def.GetTag())
{
    const Window* const parent = info.parent;
    const size_t parentLength = parent ? parent->GetName().size() : kParentToken.size();
    if (ExpandedNameLength(def.name, parentLength) > kMaxNameLength)
    {
        m_refused = true;
        WriteUiLog(LogSink(), kUiLogFilterError,
                   "CorvUi::Window::Window: the name of window %.64s under %.64s would be longer than %zu "
                   "characters; the window is not created",
                   def.name.c_str(), parent ? parent->GetName().c_str() : "(none)", kMaxNameLength);
        return;
    }
    m_name = parent ? ReplaceParentToken(def.name, parent->GetName()) : def.name;
    m_nameHash = HashWindowName(m_name);

    m_id = def.id.value;
    m_layer = LayerFromName(def.layer);
    if (def.savesettings == "true")
        m_saveSettings = SaveSettingsMode::kAlways;
    else if (def.savesettings == "false")
        m_saveSettings = SaveSettingsMode::kNever;
    m_tabOrder = def.taborder.value;
    m_movable = def.movable.value;
    m_popable = def.popable.value;
    SetHandleInput(def.handleinput.value);
    m_skipInput = def.skipinput.value;
    m_dragAndDrop = def.draganddrop.value;
    m_localScriptVars = def.localscriptvars.value;
    m_sticky = def.sticky.value ? 0 : (info.interfaceHost ? info.interfaceHost->GetDefaultSticky() : 1);
    m_gameActionButton = def.gameactionbutton == "right" ? kGameActionRight : kGameActionLeft;
    m_alpha = ClampUnit(def.alpha.value);
    if (def.tint)
    {
        SetTintColor(def.tint->r.value, def.tint->g.value, def.tint->b.value, 255);
    }
    if (std::isfinite(info.uiScale) && info.uiScale > 0.0f)
        m_creationScale = info.uiScale;
    if (def.size && def.size->absPoint)
    {
        m_width = std::max(0.0f, static_cast<float>(def.size->absPoint->x.value));
        m_height = std::max(0.0f, static_cast<float>(def.size->absPoint->y.value));
    }
    if (def.anchors)
    {
        for (const auto& anchor : def.anchors->anchors)
        {
            if (!anchor)
                continue;
            const float x = anchor->offset ? static_cast<float>(anchor->offset->x.value) : 0.0f;
            const float y = anchor->offset ? static_cast<float>(anchor->offset->y.value) : 0.0f;
            m_anchors.emplace_back(anchor->point, anchor->relativeTo, anchor->relativePoint, x, y);
        }
    }
    if (def.eventHandlers)
    {
        EventScriptFactory* const factory = EventScriptFactory::Get();
        for (const auto& handler : def.eventHandlers->handlers)
        {
            if (handler && factory)
                RegisterEventScript(factory->CreateEventScript(handler->event, handler->function, *this));
        }
    }
    const auto sounds = SoundScriptsByEvent(def.sounds.get());
    std::copy(sounds.begin(), sounds.end(), m_soundScripts.begin());

    m_owner = info.ownerMod;
    if (info.registerWindow && info.interfaceHost && !m_name.empty())
    {
        m_registered = info.interfaceHost->GetWindowRegistry().Register(*this);
        if (m_owner)
            m_owner->RegisterWindow(*this);
    }
}

Window::~Window()
{
    while (!m_children.empty())
        DestroyChild(*m_children.back());
    if (m_refused)
        return;
    if (m_info.interfaceHost)
        m_info.interfaceHost->OnWindowDestroying(*this);
    DetachAnchorsFromRelatives();
    // Windows anchored here lose their relative window and lay out again (against their parent).
    const std::vector<Window*> dependents = std::move(m_dependents);
    for (Window* dependent : dependents)
    {
        for (WindowAnchor& anchor : dependent->m_anchors)
        {
            if (anchor.m_relativeWindow == this)
            {
                anchor.m_relativeWindow = nullptr;
                anchor.m_resolved = false;
            }
        }
        dependent->MarkLayoutDirty();
    }
    if (m_registered && m_info.interfaceHost)
    {
        m_info.interfaceHost->GetWindowRegistry().Unregister(*this);
        if (m_owner)
            m_owner->UnregisterWindow(*this);
    }
}

// ---- Tree -------------------------------------------------------------------------------------

const std::vector<Window*>& Window::GetLayerChildren(int32_t layer) const
{
    static const std::vector<Window*> kNone;
    if (layer < 0 || layer >= kLayerCount)
        return kNone;
    return m_layers[static_cast<size_t>(layer)];
}

bool Window::IsAncestorOf(const Window& window) const
{
    for (const Window* at = window.m_parent; at; at = at->m_parent)
    {
        if (at == this)
            return true;
    }
    return false;
}

Window* Window::AttachChild(std::unique_ptr<Window> child)
{
    if (!child)
        return nullptr;
    Window* const attached = child.get();
    Window* const previousParent = child->m_parent ? child->m_parent : child->m_info.parent;
    if (child->m_parent)
    {
        // Not expected (a window with a parent is owned by it), but keep the tree consistent.
        child->RemoveFromLayerList();
        child->m_parent = nullptr;
    }
    AttachOwned(std::move(child), previousParent);
    return attached;
}

bool Window::AttachChild(Window& child)
{
    if (!child.m_parent || &child == this || child.IsAncestorOf(*this))
        return false;
    if (child.m_parent == this)
    {
        child.BringToFrontOfLayer();
        return true;
    }
    Window* const previousParent = child.m_parent;
    AttachOwned(previousParent->DetachChild(child), previousParent);
    return true;
}

void Window::AttachOwned(std::unique_ptr<Window> child, Window* previousParent)
{
    Window& attached = *child;
    attached.m_parent = this;
    m_layers[static_cast<size_t>(attached.m_layer)].push_back(&attached);
    m_children.push_back(std::move(child));
    // A window moved from another parent belongs to its new parent's mod.
    if (previousParent && previousParent != this)
        attached.ChangeOwner(m_owner);
    if (attached.m_ownScale != m_ownScale)
        attached.SetScale(m_ownScale, true);
    attached.MarkLayoutDirty();
    OnChildAdded(attached);
}

std::unique_ptr<Window> Window::DetachChild(Window& child)
{
    const auto found =
        std::find_if(m_children.begin(), m_children.end(),
                     [&child](const std::unique_ptr<Window>& entry) { return entry.get() == &child; });
    if (found == m_children.end())
        return nullptr;
    child.RemoveFromLayerList();
    std::unique_ptr<Window> owned = std::move(*found);
    m_children.erase(found);
    child.m_parent = nullptr;
    child.MarkLayoutDirty();
    return owned;
}

void Window::DestroyChild(Window& child)
{
    const auto found =
        std::find_if(m_children.begin(), m_children.end(),
                     [&child](const std::unique_ptr<Window>& entry) { return entry.get() == &child; });
    if (found == m_children.end())
        return;
    child.RemoveFromLayerList();
    std::unique_ptr<Window> owned = std::move(*found);
    m_children.erase(found);
    // The child still knows its parent while it is torn down (top-level windows report it).
    owned.reset();
}

void Window::RemoveFromLayerList()
{
    if (!m_parent)
        return;
    std::vector<Window*>& layer = m_parent->m_layers[static_cast<size_t>(m_layer)];
    layer.erase(std::remove(layer.begin(), layer.end(), this), layer.end());
}

bool Window::SetLayer(int32_t layer)
{
    if (layer < 0 || layer >= kLayerCount)
        return false;
    RemoveFromLayerList();
    m_layer = layer;
    if (m_parent)
        m_parent->m_layers[static_cast<size_t>(layer)].push_back(this);
    return true;
}

void Window::BringToFrontOfLayer()
{
    SetLayer(m_layer);
}

void Window::ChangeOwner(IWindowOwner* owner)
{
    if (owner == m_owner)
        return;
    if (m_registered && m_owner)
        m_owner->UnregisterWindow(*this);
    m_owner = owner;
    if (m_registered && m_owner)
        m_owner->RegisterWindow(*this);
}

// ---- State ------------------------------------------------------------------------------------

void Window::SetShowingState(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    OnShowingChanged(showing);
    RaiseEvent(showing ? "OnShown" : "OnHidden");
    if (m_info.interfaceHost)
        m_info.interfaceHost->OnWindowShowingChanged(*this, showing);
}

bool Window::IsVisible() const
{
    for (const Window* at = this; at; at = at->m_parent)
    {
        if (!at->m_showing)
            return false;
    }
    return true;
}

void Window::SetHandleInput(bool handle)
{
    if (handle)
        m_inputFlags |= kInputTakesInput;
    else
        m_inputFlags &= ~kInputTakesInput;
}

bool Window::SavesSettings() const
{
    switch (m_saveSettings)
    {
    case SaveSettingsMode::kAlways:
        return true;
    case SaveSettingsMode::kNever:
        return false;
    case SaveSettingsMode::kAutomatic:
        break;
    }
    return IsTopLevel();
}

void Window::SetAlpha(float alpha)
{
    m_alpha = ClampUnit(alpha);
}

void Window::SetFontAlpha(float alpha)
{
    m_fontAlpha = ClampUnit(alpha);
}

void Window::SetTintColor(int32_t r, int32_t g, int32_t b, int32_t a)
{
    const auto channel = [](int32_t value) { return static_cast<float>(std::clamp(value, 0, 255)) / 255.0f; };
    m_tint = UiColor{channel(r), channel(g), channel(b), channel(a)};
}

void Window::SetShader(std::string_view name, const std::array<float, 3>& constants)
{
    m_shaderName = name;
    m_shaderConstants = constants;
}

void Window::SetDimensions(float width, float height)
{
    const float newWidth = std::isfinite(width) ? std::max(width, m_minWidth) : m_minWidth;
    const float newHeight = std::isfinite(height) ? std::max(height, m_minHeight) : m_minHeight;
    if (newWidth == m_width && newHeight == m_height)
        return;
    m_width = newWidth;
    m_height = newHeight;
    MarkLayoutDirty();
}

void Window::SetMinimumSize(float width, float height)
{
    m_minWidth = std::isfinite(width) ? std::max(width, 0.0f) : 0.0f;
    m_minHeight = std::isfinite(height) ? std::max(height, 0.0f) : 0.0f;
    SetDimensions(m_width, m_height);
}

void Window::SetScale(float scale, bool propagate)
{
    if (!std::isfinite(scale) || scale <= 0.0f)
        return;
    if (scale != m_ownScale)
    {
        m_ownScale = scale;
        MarkLayoutDirty();
    }
    if (!propagate)
        return;
    for (const auto& child : m_children)
        child->SetScale(scale, true);
}

void Window::SetOffsetFromParent(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    m_offsetX = x;
    m_offsetY = y;
    MarkLayoutDirty();
}

UiRect Window::GetScreenRect() const
{
    return UiRect{m_screenX, m_screenY, m_screenX + GetScaledWidth(), m_screenY + GetScaledHeight()};
}

// ---- Events -----------------------------------------------------------------------------------

bool Window::IsWindowEvent(std::string_view event)
{
    return std::find(kWindowEventNames.begin(), kWindowEventNames.end(), event) != kWindowEventNames.end();
}

bool Window::RegisterEventScript(std::unique_ptr<EventScript> script)
{
    if (!script || !IsWindowEvent(script->GetEventName()))
        return false;
    if (script->GetEventName() == kUpdateEventName)
        m_updateScript = script.get();
    for (auto& existing : m_eventScripts)
    {
        if (existing->GetEventName() == script->GetEventName())
        {
            existing = std::move(script);
            return true;
        }
    }
    m_eventScripts.push_back(std::move(script));
    return true;
}

void Window::UnregisterEventScript(std::string_view event)
{
    if (event == kUpdateEventName)
        m_updateScript = nullptr;
    std::erase_if(m_eventScripts,
                  [event](const std::unique_ptr<EventScript>& s) { return s->GetEventName() == event; });
}

EventScript* Window::FindEventScript(std::string_view event) const
{
    for (const auto& script : m_eventScripts)
    {
        if (script->GetEventName() == event)
            return script.get();
    }
    return nullptr;
}

bool Window::RaiseEvent(std::string_view event, std::span<const LuaData> args)
{
    PlayEventSound(event);
    EventScript* const script = FindEventScript(event);
    return script && script->Call(args);
}

const std::string& Window::GetSoundScript(size_t soundEvent) const
{
    static const std::string kNone;
    return soundEvent < m_soundScripts.size() ? m_soundScripts[soundEvent] : kNone;
}

void Window::PlayEventSound(std::string_view event) const
{
    const int soundEvent = SoundEventFromName(event);
    if (soundEvent < 0)
        return;
    const std::string& script = m_soundScripts[static_cast<size_t>(soundEvent)];
    if (!script.empty())
        GetService<IWindowSounds>().PlaySoundScript(script);
}

void Window::Initialize()
{
    RaiseEvent("OnInitialize");
    const bool applied = m_owner && m_owner->ApplyWindowSettings(*this);
    if (!applied)
        RaiseEvent("OnInitializeCustomSettings");
}

void Window::Update(float elapsedSeconds)
{
    if (m_updateScript == nullptr)
        return;
    LuaData elapsed;
    elapsed.SetNumber(elapsedSeconds);
    m_updateScript->Call(std::span<const LuaData>(&elapsed, 1));
}

void Window::UpdateTree(float elapsedSeconds)
{
    Update(elapsedSeconds);
    // By index: an update may attach windows.
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->UpdateTree(elapsedSeconds);
}

void Window::TextureChangedTree(std::string_view textureName)
{
    TextureChanged(textureName);
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->TextureChangedTree(textureName);
}

IUiLogSink* Window::LogSink() const
{
    return m_info.interfaceHost ? m_info.interfaceHost->GetUiLogSink() : nullptr;
}
} // namespace CorvUi

namespace CorvUi
{
bool Window::TakesFocusOnPress() const
{
    // Edit boxes, by their class or by the tag of the definition they were built from.
    constexpr int32_t kEditBoxDefinitionTag = 29;
    return GetTypeId() == WindowType::kTextEditBox || m_definitionKind == kEditBoxDefinitionTag;
}
} // namespace CorvUi
