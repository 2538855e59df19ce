// The main window hook that hands an input method's composition to the focused edit box.
#include "ui/widgets/InputMethod.h"

#include "platform/input/TextInput.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/widgets/TextEditBox.h"

namespace CorvUi
{
bool DeliverComposition(std::u16string_view text, int32_t cursor)
{
    CorvelInterface* const ui = CorvelInterface::Get();
    Window* const focus = ui ? ui->GetFocusWindow() : nullptr;
    if (!focus || focus->GetTypeId() != WindowType::kTextEditBox)
        return false;
    static_cast<TextEditBox*>(focus)->SetComposition(text, cursor);
    return true;
}

void InputMethodWindowHook(WindowHandle /*window*/, uint32_t message, WParam /*wParam*/, LParam /*lParam*/,
                           LResult* result, uint8_t* handled)
{
    *handled = 0;
    if (message != plat::WM_IME_COMPOSITION)
        return;
    const plat::TextComposition& composition = plat::GetTextComposition();
    DeliverComposition(composition.text, composition.cursor);
    *result = 0;
    *handled = 1;
}
} // namespace CorvUi
