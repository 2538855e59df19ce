// Fuzz target for saved user actions: the input is XML, and every "UserAction" element in it is
// rebuilt through the registry (every landed family's factory) and through the base reading of a
// plain factory; what was rebuilt is saved and read back (a speech text whole when it fits the
// saved bytes, the equipment lists whole and no longer than their elements). Saved actions come
// from the user's character file: nothing there may crash the reading or be lost on a save. A
// "Hotbars" element goes through the hotbars' reader, and what it read comes back from its saved form.
#include "core/text/TextConvert.h"
#include "fuzz/HotbarFuzz.h"
#include "game_ui/actions/EquipmentActions.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/QMUserActionSpeech.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <tinyxml.h>

namespace
{
// An action with nothing of its own: what the base reading makes of any element.
class PlainAction final : public qm_actions::QMUserAction
{
public:
    static constexpr int32_t kTypeId = qm_actions::kTypeSpell;
    bool HasTargetType() const override { return true; }
    int32_t GetType() const override { return kTypeId; }
    int32_t Execute(float, bool) override { return qm_actions::kExecuteFinished; }
};

qm_actions::QMUserActionRegistry& FuzzRegistry()
{
    static qm_actions::QMUserActionRegistry registry;
    static const bool initialised = (registry.Initialize(), true);
    (void)initialised;
    return registry;
}

qm_actions::UserActionPtr SaveAndReadBack(const qm_actions::QMUserActionFactory& factory,
                                          const qm_actions::QMUserAction& action)
{
    TiXmlElement saved("UserAction");
    action.Save(saved);
    return factory.CreateFromSettings(saved);
}

size_t CountChildren(const TiXmlElement& element, const char* name)
{
    size_t count = 0;
    for (const TiXmlElement* child = element.FirstChildElement(name); child != nullptr;
         child = child->NextSiblingElement(name))
        ++count;
    return count;
}

// The lists of the equipment actions hold no more than the elements that named them (and an equip
// set no more than one request carries), and come back whole from their saved form.
void CheckEquipmentLists(const TiXmlElement& element, const qm_actions::QMUserAction* action,
                         const qm_actions::QMUserAction* again)
{
    if (const auto* equip = dynamic_cast<const qm_actions::QMUserActionEquipItems*>(action))
    {
        const auto* equipAgain = dynamic_cast<const qm_actions::QMUserActionEquipItems*>(again);
        if (equip->GetItems().size() > CountChildren(element, "EquipItem") ||
            equip->GetItems().size() > qm_actions::kMaxEquipListItems || equipAgain == nullptr ||
            equipAgain->GetItems() != equip->GetItems())
            __builtin_trap();
    }
    if (const auto* unequip = dynamic_cast<const qm_actions::QMUserActionUnequipItems*>(action))
    {
        const auto* unequipAgain = dynamic_cast<const qm_actions::QMUserActionUnequipItems*>(again);
        if (unequip->GetSlots().size() != CountChildren(element, "UnEquipSlot") || unequipAgain == nullptr ||
            unequipAgain->GetSlots() != unequip->GetSlots())
            __builtin_trap();
    }
}

void Rebuild(const TiXmlElement& element)
{
    static const qm_actions::UserActionFactoryFor<PlainAction> plain;
    qm_actions::QMUserActionRegistry& registry = FuzzRegistry();
    // A family may refuse what it saved (a reference to a macro that is gone): only read back.
    if (const qm_actions::UserActionPtr action = registry.CreateFromSettings(element))
    {
        const qm_actions::UserActionPtr again =
            SaveAndReadBack(*registry.GetFactory(action->GetType()), *action);
        // A speech text whose UTF-8 form fits the saved 255 bytes comes back whole.
        const auto* speech = dynamic_cast<const qm_actions::QMUserActionSpeech*>(action.get());
        const auto* speechAgain = dynamic_cast<const qm_actions::QMUserActionSpeech*>(again.get());
        if (speech != nullptr)
        {
            const std::u16string& text = speech->GetText();
            const int bytes = Utf16ToUtf8(nullptr, 0, text.data(), static_cast<int>(text.size()));
            if (speechAgain == nullptr || (bytes <= 255 && speechAgain->GetText() != text))
                __builtin_trap();
        }
        CheckEquipmentLists(element, action.get(), again.get());
    }
    // The common fields survive a save and a load whatever was read.
    if (const qm_actions::UserActionPtr action = plain.CreateFromSettings(element))
    {
        const qm_actions::UserActionPtr again = SaveAndReadBack(plain, *action);
        if (again == nullptr || again->GetId() != action->GetId() ||
            again->GetIconId() != action->GetIconId() || again->GetTargetType() != action->GetTargetType() ||
            again->GetTargetId() != action->GetTargetId())
            __builtin_trap();
    }
}

void Walk(const TiXmlElement* element, int depth)
{
    for (; element != nullptr && depth < 64; element = element->NextSiblingElement())
    {
        if (element->ValueStr() == "UserAction")
            Rebuild(*element);
        if (element->ValueStr() == "Hotbars")
        {
            qm_hotbar::HotbarSystem& hotbars = FreshFuzzHotbars();
            hotbars.Load(*element);
            CheckHotbarsReadBack(hotbars);
        }
        Walk(element->FirstChildElement(), depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    document.Parse(text.c_str());
    Walk(document.FirstChildElement(), 0);
    return 0;
}
