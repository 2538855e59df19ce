// The report columns of a source and CSV fields, written through an output file's print.
#include "assetdb/database/Database.h"
#include "files/fs/CorvOutputFile.h"

namespace CorvAssets
{
namespace
{
bool IsPlainCsvCharacter(unsigned char c)
{
    return c == ' ' || c == '!' || (c >= '#' && c <= '+') || (c >= '-' && c <= '~');
}
} // namespace

void WriteCsvText(const char* text, CorvOutputFile* output)
{
    if (output == nullptr)
        return;
    if (text == nullptr)
        text = "";
    bool plain = true;
    for (const char* c = text; *c != 0 && plain; ++c)
        plain = IsPlainCsvCharacter(static_cast<unsigned char>(*c));
    if (plain)
    {
        output->Printf("%s", text);
        return;
    }
    output->Printf("\"");
    for (const char* c = text; *c != 0; ++c)
    {
        if (*c == '"')
            output->Printf("\"\"");
        else
            output->Printf("%c", *c);
    }
    output->Printf("\"");
}

void WriteSourceColumns(CorvOutputFile* output, const int* index, Database* db, bool withKind, bool withZone)
{
    if (output == nullptr || index == nullptr || db == nullptr)
        return;
    const int i = *index;
    if (static_cast<uint32_t>(i) >= db->sources.size())
    {
        // No entry, so no folder either: the row ends with an empty folder column.
        output->Printf("%d : NONE,", i);
        if (withZone)
            output->Printf(",");
        if (withKind)
            output->Printf(",");
        output->Printf(",");
        return;
    }
    const SourceEntry& entry = db->sources[static_cast<uint32_t>(i)];
    output->Printf("%d,", i);
    if (entry.key == nullptr)
    {
        if (withZone)
            output->Printf(",");
        if (withKind)
            output->Printf(",");
        output->Printf("UNNAMMED,");
    }
    else
    {
        if (withKind)
        {
            static constexpr const char* kKindTexts[] = {nullptr,      "figures,", "fixtures,",
                                                         "lightmaps,", "items,",   "sky,"};
            const int kind = SourceKeyKind(entry.key);
            if (kind >= 1 && kind <= 5)
                output->Printf("%s", kKindTexts[kind]);
            else
                output->Printf("%d : UNKNOWN,", kind);
        }
        if (withZone)
        {
            const int zone = SourceKeyZone(entry.key);
            if (zone != 0)
                output->Printf("%d,", zone);
            else
                output->Printf(",");
        }
        WriteCsvText(SourceKeyName(entry.key), output);
        output->Printf(",");
    }
    if (static_cast<uint32_t>(entry.folder) < db->sourceFolders.size())
        WriteCsvText(db->sourceFolders[static_cast<uint32_t>(entry.folder)], output);
    else
        output->Printf("%d : MISSING", entry.folder);
}
} // namespace CorvAssets
