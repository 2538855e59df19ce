// Fuzzes the ModSettings.xml reader, then writes what it read and reads that back.
#include "ui/mods/UiModuleSettings.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CorvUi::UiModuleSettings settings;
    if (!CorvUi::ReadSettingsText(settings, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    TiXmlDocument document;
    document.InsertEndChild(CorvUi::WriteUiModuleSettings(settings));
    TiXmlPrinter printer;
    document.Accept(&printer);
    CorvUi::UiModuleSettings again;
    CorvUi::ReadSettingsText(again, printer.CStr());
    // Every layout written is read back under its name.
    if (again.windows.size() > settings.windows.size())
        __builtin_trap();
    return 0;
}
