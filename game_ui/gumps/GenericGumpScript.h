// The summary of a generic gump that the scripts read: GumpData.Gumps[<gump id>] with the gump's
// window name, the window names of its images, buttons and text entries, and its labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace qm_gumps
{
class GumpScriptTable
{
public:
    explicit GumpScriptTable(uint32_t gumpId);
    ~GumpScriptTable();
    GumpScriptTable(const GumpScriptTable&) = delete;
    GumpScriptTable& operator=(const GumpScriptTable&) = delete;

    // Written with the table's first entry: a gump without entries leaves no table.
    void SetWindowName(const std::string& windowName);
    // Each list keeps its own running count; "id" is written with the count of the last addition.
    void AddImage(const std::string& itemWindowName);
    void AddButton(const std::string& itemWindowName);
    void AddTextEntry(const std::string& itemWindowName);
    // Labels[key] with the gump's window name, the label count and every text line.
    void AddTextLabel(int32_t key, const std::vector<std::u16string>& lines);
    // Labels[key] with a localized text id and its token arguments.
    void AddTidLabel(int32_t key, uint32_t textId, const std::vector<std::u16string>& arguments);
    int32_t GetLabelCount() const { return m_labelCount; }
    // How many labels the gump may hold: room made in the labels table at once.
    void SetLabelRoom(int32_t room) { m_labelRoom = room; }

private:
    // Leave the gump's table on the script stack; false without scripts. The
    // path to the table is walked once per parse.
    bool PushTable();
    // Leaves the labels table and the label on the stack; null without scripts.
    lua_State* PushLabel(int32_t key);
    void AddToList(const char* list, int32_t& count, const std::string& name);
    enum LabelKey
    {
        kWindowNameKey,
        kIdKey,
        kTextKey,
        kLabelKeyCount
    };
    // Pushes a label field's name, held for the parse.
    void PushLabelKey(lua_State* state, LabelKey key);

    uint32_t m_gumpId = 0;
    std::string m_windowName;
    int32_t m_labelRoom = 0;
    // Registry references (-2: none yet): the gump's lines, made once and shared by every text
    // label; the gump's table, its labels and its window name, found or made with the first entry.
    int m_linesRef = -2;
    int m_tableRef = -2;
    int m_labelsRef = -2;
    int m_nameRef = -2;
    int m_keyRefs[kLabelKeyCount] = {-2, -2, -2};
    int32_t m_imageCount = 1;
    int32_t m_buttonCount = 1;
    int32_t m_textEntryCount = 1;
    int32_t m_labelCount = 1;
};

void RemoveGumpScriptTable(uint32_t gumpId);
} // namespace qm_gumps
