// Writing and removing GumpData.Gumps[<gump id>] through the script-variable setters.
#include "game_ui/gumps/GenericGumpScript.h"

#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"

namespace qm_gumps
{
namespace
{
std::string GumpTablePath(uint32_t gumpId)
{
    return "GumpData.Gumps[" + std::to_string(gumpId) + "]";
}

bool MakePath(const std::string& dotted, LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, dotted.c_str());
}
} // namespace

GumpScriptTable::GumpScriptTable(uint32_t gumpId) : m_gumpId(gumpId), m_base(GumpTablePath(gumpId)) {}

std::string GumpScriptTable::Path(const std::string& member) const
{
    return m_base + "." + member;
}

void GumpScriptTable::SetWindowName(const std::string& windowName)
{
    m_windowName = windowName;
}

void GumpScriptTable::WriteWindowNameOnce()
{
    if (m_written)
    {
        return;
    }
    m_written = true;
    LuaVariablePath path;
    if (MakePath(Path("windowName"), path))
    {
        ScriptVarSetStringObject(path, m_windowName);
    }
}

void GumpScriptTable::AddToList(const char* list, std::vector<std::string>& names, int32_t& count,
                                const std::string& name)
{
    WriteWindowNameOnce();
    names.push_back(name);
    LuaVariablePath path;
    if (MakePath(Path("id"), path))
    {
        ScriptVarSetInt(path, count);
    }
    if (MakePath(Path(list), path))
    {
        ScriptVarSetStringTable(path, names);
    }
    ++count;
}

void GumpScriptTable::AddImage(const std::string& itemWindowName)
{
    AddToList("Images", m_images, m_imageCount, itemWindowName);
}

void GumpScriptTable::AddButton(const std::string& itemWindowName)
{
    AddToList("Buttons", m_buttons, m_buttonCount, itemWindowName);
}

void GumpScriptTable::AddTextEntry(const std::string& itemWindowName)
{
    AddToList("TextEntry", m_textEntries, m_textEntryCount, itemWindowName);
}

void GumpScriptTable::AddLabelHead(int32_t key)
{
    WriteWindowNameOnce();
    const std::string label = "Labels[" + std::to_string(key) + "].";
    LuaVariablePath path;
    if (MakePath(Path(label + "windowName"), path))
    {
        ScriptVarSetStringObject(path, m_windowName);
    }
    if (MakePath(Path(label + "id"), path))
    {
        ScriptVarSetInt(path, m_labelCount);
    }
}

void GumpScriptTable::AddTextLabel(int32_t key, const std::vector<std::u16string>& lines)
{
    AddLabelHead(key);
    LuaVariablePath path;
    if (MakePath(Path("Labels[" + std::to_string(key) + "].text"), path))
    {
        ScriptVarSetWStringTable(path, lines);
    }
    ++m_labelCount;
}

void GumpScriptTable::AddTidLabel(int32_t key, uint32_t textId, const std::vector<std::u16string>& arguments)
{
    AddLabelHead(key);
    const std::string label = "Labels[" + std::to_string(key) + "].";
    LuaVariablePath path;
    if (MakePath(Path(label + "tid"), path))
    {
        ScriptVarSetUInt(path, textId);
    }
    if (MakePath(Path(label + "tidParms"), path))
    {
        ScriptVarSetWStringTable(path, arguments);
    }
    ++m_labelCount;
}

void RemoveGumpScriptTable(uint32_t gumpId)
{
    LuaVariablePath path;
    if (MakePath(GumpTablePath(gumpId), path))
    {
        ScriptVarRemove(path);
    }
}
} // namespace qm_gumps
