// The UI host's resources: its one resource factory and the string tables its scripts load,
// behind the window-factory interface through which the host asks for them. Made by the program
// before the host is initialised and installed in its services with Install.
#pragma once

#include "ui/core/InterfaceServices.h"
#include "ui/definitions/ResourceFactory.h"

#include <map>
#include <memory>
#include <string>

class IStringTableFiles;
class UIStringTable;

namespace CorvUi
{
class InterfaceResources final : public IUiWindowFactory
{
public:
    // files: where string tables are read and their caches written (not owned); null uses the
    // file system (loose files, then the package archives).
    explicit InterfaceResources(IStringTableFiles* files = nullptr, IUiLogSink* log = nullptr);
    ~InterfaceResources() override;
    InterfaceResources(const InterfaceResources&) = delete;
    InterfaceResources& operator=(const InterfaceResources&) = delete;

    // Puts this object in the services as their window factory (before CorvelInterface::Initialize).
    void Install(InterfaceServices& services) { services.windowFactory = this; }

    ResourceFactory& GetFactory() { return m_factory; }

    std::unique_ptr<Window> CreateTopLevelWindow(std::string_view name,
                                                 const WindowCreationInfo& info) override;
    std::unique_ptr<Window> CreateWindowFromTemplate(std::string_view newName, std::string_view templateName,
                                                     const WindowCreationInfo& info) override;
    bool LoadResources(std::string_view defaultDir, std::string_view overrideDir,
                       std::string_view templateFile) override;
    // Loads "folder/file" with the cache "cacheFolder/name.cache" and keeps it under the lower-cased
    // name, replacing a table of that name. With a Lua table path the strings are also written
    // there as wide strings keyed by their ids (numbers for ids of digits only). The files are
    // read only inside the interface's folders and the cache written only in the user's (the UI
    // host's path policy); a refused table is posted and not kept.
    bool LoadStringTable(std::string_view name, std::string_view folder, std::string_view fileName,
                         std::string_view cacheFolder, std::string_view luaTablePath) override;
    // A table whose language codes differ from the current ones is made again from its templates;
    // the others are unloaded and loaded again.
    void ReloadStringTables() override;
    void Clear() override;

    // The codes put in place of "<LANG>" (empty: the token is removed).
    void SetLanguageCodes(std::string language, std::string fallbackLanguage);
    const UIStringTable* FindStringTable(std::string_view name) const;

private:
    // Normalises the templates and checks every path they make with the language codes; false
    // (posted) when one is refused. looseFiles: whether the table files may be loose files.
    bool CheckStringTablePaths(std::string& fileTemplate, std::string& cacheTemplate, bool& looseFiles) const;

    IStringTableFiles* m_files;
    std::unique_ptr<IStringTableFiles> m_ownFiles;
    ResourceFactory m_factory;
    std::string m_language;
    std::string m_fallbackLanguage;
    std::map<std::string, std::unique_ptr<UIStringTable>, std::less<>> m_stringTables;
};
} // namespace CorvUi
