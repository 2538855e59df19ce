// Macros and macro references: running the steps with repeats and pauses, editing the steps and
// the binding, and their saved form in the character settings.
#include "game_ui/actions/QMUserActionMacro.h"

#include "core/text/TextConvert.h"
#include "files/assets/XmlValues.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionRegistry.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace qm_actions
{
namespace
{
// The pause between two runs of a repeating macro.
constexpr float kMacroRepeatPauseSeconds = 1.0f;
// Saved name: at most 255 UTF-8 bytes; saved binding: at most 255 characters.
constexpr int kMacroNameBufferBytes = 256;
constexpr size_t kMacroSavedBindingMax = 255;

bool IsMacroKind(const QMUserAction& action)
{
    const int32_t type = action.GetType();
    return type == kTypeMacro || type == kTypeMacroReference;
}

// Only a text of decimal digits counts: "3x" leaves the default.
bool ParseMacroDigits(const char* text, uint64_t& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    uint64_t parsed = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        parsed = std::min<uint64_t>(parsed * 10 + static_cast<uint64_t>(*c - '0'), 1'000'000);
    }
    value = parsed;
    return true;
}
} // namespace

bool SameMacroKeyBinding(const MacroKeyBinding& a, const MacroKeyBinding& b)
{
    if (a.device != b.device || a.keyCount != b.keyCount)
        return false;
    const int count = std::min<int>(a.keyCount, MacroKeyBinding::kMaxKeys);
    return std::equal(a.keys, a.keys + count, b.keys);
}

bool QMUserActionMacro::IsEnabled() const
{
    return std::all_of(m_steps.begin(), m_steps.end(),
                       [](const UserActionPtr& step) { return step == nullptr || step->IsEnabled(); });
}

void QMUserActionMacro::SetIconId(uint32_t iconId)
{
    QMUserAction::SetIconId(iconId);
    if (MacroSystem* system = GetMacroSystem())
        system->NotifyMacroChanged(GetId());
}

const UserActionPtr& QMUserActionMacro::GetSubAction(int32_t stepIndex) const
{
    if (stepIndex < 1 || static_cast<size_t>(stepIndex) > m_steps.size())
        return NoUserAction();
    return m_steps[static_cast<size_t>(stepIndex) - 1];
}

void QMUserActionMacro::Reset()
{
    m_position = 1;
    m_pauseSeconds = 0.0f;
    m_repetitionsDone = 0;
    m_pausing = false;
}

int32_t QMUserActionMacro::Execute(float elapsedSeconds, bool interrupt)
{
    if (interrupt)
    {
        Reset();
        return kExecuteFinished;
    }
    if (m_pausing)
    {
        m_pauseSeconds += elapsedSeconds;
        if (m_pauseSeconds < kMacroRepeatPauseSeconds)
            return kExecuteRunning;
        m_pauseSeconds = 0.0f;
        m_pausing = false;
    }
    // Held by copy: a step may edit this macro through a script while it runs.
    const UserActionPtr step = GetSubAction(m_position);
    if (step == nullptr)
        return kExecuteFinished;
    const int32_t result = step->Execute(elapsedSeconds, false);
    if (result != kExecuteFinished && result != kExecuteNoEffect)
        return result;
    ++m_position;
    if (static_cast<size_t>(m_position) <= m_steps.size())
        return kExecuteRunning;
    if (m_repeatEnabled && m_repetitionsDone + 1 < m_repeatCount)
    {
        m_position = 1;
        m_pausing = true;
        ++m_repetitionsDone;
        return kExecuteRunning;
    }
    Reset();
    return kExecuteFinished;
}

UserActionPtr QMUserActionMacro::AddNewAction(int32_t typeId)
{
    if (typeId == kTypeMacro || typeId == kTypeMacroReference)
        return nullptr;
    QMUserActionRegistry* registry = GetUserActionRegistry();
    const UserActionFactoryPtr factory = registry != nullptr ? registry->GetFactory(typeId) : nullptr;
    UserActionPtr step = factory != nullptr ? factory->Create() : nullptr;
    if (step == nullptr || IsMacroKind(*step))
        return nullptr;
    m_steps.push_back(step);
    return step;
}

bool QMUserActionMacro::InsertAction(int32_t position, UserActionPtr action)
{
    if (action == nullptr || IsMacroKind(*action))
        return false;
    if (position <= 0 || static_cast<size_t>(position) > m_steps.size())
        m_steps.push_back(std::move(action));
    else
        m_steps.insert(m_steps.begin() + (position - 1), std::move(action));
    return true;
}

void QMUserActionMacro::RemoveAction(int32_t position)
{
    if (position < 1 || static_cast<size_t>(position) > m_steps.size())
        return;
    m_steps.erase(m_steps.begin() + (position - 1));
}

void QMUserActionMacro::SetBindingText(std::u16string_view text)
{
    const std::string narrow = NarrowString(text.substr(0, std::min(text.size(), kMacroBindingTextMax)));
    m_binding = GetService<IMacroKeyBindingText>().TextToBinding(narrow);
}

std::u16string QMUserActionMacro::GetBindingText() const
{
    return GetService<IMacroKeyBindingText>().BindingToText(m_binding);
}

void QMUserActionMacro::SetRepeatCount(int64_t count)
{
    m_repeatCount = static_cast<uint8_t>(std::clamp<int64_t>(count, kMacroRepeatMin, kMacroRepeatMax));
}

bool QMUserActionMacro::Save(TiXmlElement& element) const
{
    QMUserAction::Save(element);
    char name[kMacroNameBufferBytes] = {};
    Utf16ToUtf8(name, kMacroNameBufferBytes, m_name.data(), static_cast<int>(m_name.size()));
    element.SetAttribute("name", name);
    element.SetAttribute("repeatEnabled", m_repeatEnabled ? "true" : "false");
    element.SetAttribute("repeatCount", static_cast<int>(m_repeatCount));
    const std::u16string binding = GetBindingText();
    element.SetAttribute("binding", NarrowString(std::u16string_view(binding).substr(
                                        0, std::min(binding.size(), kMacroSavedBindingMax))));
    for (const UserActionPtr& step : m_steps)
    {
        TiXmlElement child("UserAction");
        if (step != nullptr && step->Save(child))
            element.InsertEndChild(child);
    }
    return true;
}

uint32_t QMUserActionMacroReference::GetIconId() const
{
    const UserActionPtr macro = FindListedMacroById(GetId());
    return macro != nullptr ? macro->GetIconId() : 0;
}

int32_t QMUserActionMacroReference::Execute(float elapsedSeconds, bool interrupt)
{
    const UserActionPtr macro = FindListedMacroById(GetId());
    return macro != nullptr ? macro->Execute(elapsedSeconds, interrupt) : kExecuteNoEffect;
}

UserActionPtr QMUserActionMacroFactory::Create() const
{
    return std::make_shared<QMUserActionMacro>();
}

const char* QMUserActionMacroFactory::GetName() const
{
    return GetUserActionFactoryName(kTypeMacro);
}

UserActionPtr QMUserActionMacroFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr action = QMUserActionFactory::CreateFromSettings(element);
    auto* macro = dynamic_cast<QMUserActionMacro*>(action.get());
    if (macro == nullptr)
        return nullptr;
    if (const char* name = element.Attribute("name"))
    {
        char16_t wide[kUtf8ToUtf16Capacity] = {};
        const int count = Utf8ToUtf16(wide, name, static_cast<int>(std::strlen(name)));
        macro->SetName(std::u16string(wide, static_cast<size_t>(std::max(count, 0))));
    }
    if (const char* binding = element.Attribute("binding"))
    {
        const std::string_view text(binding, std::min(std::strlen(binding), kMacroSavedBindingMax));
        macro->SetBindingText(WidenString(text));
    }
    bool repeatEnabled = false;
    if (ParseBoolText(element.Attribute("repeatEnabled"), repeatEnabled))
        macro->SetRepeatEnabled(repeatEnabled);
    uint64_t repeatCount = 0;
    if (ParseMacroDigits(element.Attribute("repeatCount"), repeatCount))
        macro->SetRepeatCount(static_cast<int64_t>(repeatCount));
    const QMUserActionRegistry* registry = GetUserActionRegistry();
    for (const TiXmlElement* child = element.FirstChildElement("UserAction");
         child != nullptr && registry != nullptr; child = child->NextSiblingElement("UserAction"))
    {
        if (UserActionPtr step = registry->CreateFromSettings(*child))
            macro->InsertAction(0, std::move(step));
    }
    return action;
}

UserActionPtr QMUserActionMacroReferenceFactory::Create() const
{
    return std::make_shared<QMUserActionMacroReference>();
}

const char* QMUserActionMacroReferenceFactory::GetName() const
{
    return GetUserActionFactoryName(kTypeMacroReference);
}

UserActionPtr QMUserActionMacroReferenceFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr reference = QMUserActionFactory::CreateFromSettings(element);
    if (reference == nullptr || FindListedMacroById(reference->GetId()) == nullptr)
        return nullptr;
    return reference;
}

UserActionPtr FindListedMacroById(uint32_t id)
{
    const MacroSystem* system = GetMacroSystem();
    return system != nullptr ? system->GetMacroById(id) : nullptr;
}
} // namespace qm_actions
