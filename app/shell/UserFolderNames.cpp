// Folder names from the system language's localized strings.
#include "app/shell/UserFolderNames.h"

#include "core/text/TextConvert.h"
#include "files/strings/LanguageSettings.h"

std::string GetFolderNameText(uint32_t stringId)
{
    LanguageSettings* const language = GetLanguageSettings();
    if (language == nullptr)
        return std::string();
    return Utf16ToUtf8String(language->GetSystemLanguageString(stringId));
}
