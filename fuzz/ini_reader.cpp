// Fuzz target: INI and comma-separated text from arbitrary bytes through the text readers.
#include "files/fs/IniReader.h"
#include "files/fs/TextBuffer.h"
#include "files/fs/TextLineReader.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::vector<char> text(data, data + size);
    const int32_t length = static_cast<int32_t>(text.size());
    {
        TextBuffer buffer(text.data(), length);
        IniReader ini(&buffer);
        char value[64];
        ini.FindSection("Zone1");
        ini.GetValue("volume", value, sizeof(value));
        const int sections = ini.GetSectionCount();
        for (int i = 0; i < sections && i < 32; ++i)
        {
            ini.GoToSection(i);
            ini.GetInt("volume", 0);
            ini.GetFloat();
            ini.GetString("name", value, sizeof(value), "none");
            ini.FindSection(ini.GetSectionName(i));
        }
    }
    {
        TextBuffer buffer(text.data(), length);
        TextLineReader reader(&buffer, 1);
        char field[32];
        int lines = 0;
        while (reader.NextLine() && ++lines < 1000)
        {
            reader.ReadInt(0);
            reader.ReadFloat(0.0f);
            reader.ReadBool();
            while (reader.ReadField(field, sizeof(field)))
            {
            }
        }
    }
    return 0;
}
