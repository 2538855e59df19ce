// Process-wide language settings whose string tables hold the English folder names, or none.
#pragma once

#include "app/shell/UserFolderNames.h"
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"

#include <memory>

class ScopedFolderNames
{
public:
    explicit ScopedFolderNames(bool withTable = true)
    {
        auto table = std::make_shared<LocalizedStringTableAsset>();
        table->SetString(kFolderNameProduct, u"QM");
        table->SetString(kFolderNameClient, u"Client");
        table->SetString(kFolderNameSettings, u"Settings");
        table->SetString(kFolderNameShaderCache, u"Shader Cache");
        table->SetString(kFolderNameScreenshots, u"Screenshots");
        table->SetString(kFolderNameSharedFirst, u"Classic");
        table->SetString(kFolderNameSharedSecond, u"Client");
        CreateLanguageSettings()->SetTableLoader(
            [withTable, table](uint32_t language)
            { return withTable && language == 1 ? table : LanguageSettings::TablePtr(); });
    }
    ~ScopedFolderNames() { DestroyLanguageSettings(); }
    ScopedFolderNames(const ScopedFolderNames&) = delete;
    ScopedFolderNames& operator=(const ScopedFolderNames&) = delete;
};
