// Fuzzes the interface's CSV tables: the text is parsed and bound under WindowData in a Lua host,
// with the first input byte choosing the table name's length.
#include "game_ui/interface/InterfaceCsvTables.h"
#include "script/LuaScriptHost.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string tableName(1 + data[0] % 40, 'T');
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    qm_interface::ParseCsvTableText(text);
    static LuaScriptHost* host = []
    {
        auto* made = new LuaScriptHost();
        made->SetMessageSink([](int, std::string_view) {});
        made->OpenState();
        return made;
    }();
    qm_interface::BuildCsvTableFromText(*host, "fuzz.csv", tableName, text);
    qm_interface::UnloadCsvTable(*host, tableName);
    return 0;
}
