// Fuzzes the UI mod descriptor reader: the XML gate, the definitions, the ModulesGetData mirror
// and the paths of the files a descriptor names.
#include "core/text/XmlParse.h"
#include "script/LuaObject.h"
#include "ui/mods/ModDefs.h"
#include "ui/mods/UiModule.h"

#include <lua.hpp>
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    const XmlParseLimits limits{.detectEncoding = true};
    ParseXmlText(std::string_view(reinterpret_cast<const char*>(data), size), document, limits);
    if (document.Error())
        return 0;
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
        return 0;
    const auto file = CorvUi::ReadModuleFile(*root);
    if (!file->uiMod)
        return 0;
    const CorvUi::UiModDef& mod = *file->uiMod;
    if (mod.files)
    {
        for (const auto& entry : mod.files->files)
        {
            std::string path;
            if (!CorvUi::MakeModFilePath("Mods\\Fuzz", entry->name, path))
                continue;
            // A safe path never climbs out of the mod's folder.
            size_t at = 0;
            while (at <= path.size())
            {
                size_t end = path.find_first_of("\\/", at);
                if (end == std::string::npos)
                    end = path.size();
                const std::string_view part(path.data() + at, end - at);
                if (part.empty() || part == "." || part == "..")
                    __builtin_trap();
                at = end + 1;
            }
        }
    }
    lua_State* state = luaL_newstate();
    if (state != nullptr)
    {
        {
            const LuaObject table = LuaObject::CreateTable(state);
            CorvUi::WriteUiModTable(mod, table);
        }
        lua_close(state);
    }
    return 0;
}
