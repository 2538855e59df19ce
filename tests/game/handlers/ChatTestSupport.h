// Message bodies and a language table for the chat and text-id handler tests.
#pragma once

#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "tests/game/handlers/HandlerTestMessages.h"

#include <map>
#include <memory>
#include <string>

inline Writer& WideText(Writer& writer, const std::u16string& text, bool terminate = true)
{
    for (char16_t unit : text)
        writer.U16(unit);
    if (terminate)
        writer.U16(0);
    return writer;
}

// 0xAE: speaker, a 16-bit value, type, hue, a 16-bit value, language, name, text.
inline QMNetMessageReceivePtr SpeechMessage(uint32_t speaker, uint8_t type, uint16_t hue,
                                            const std::string& name, const std::u16string& text)
{
    Writer body;
    body.U32(speaker).U16(0).U8(type).U16(hue).U16(3).Text("ENU", 4).Text(name, 30);
    WideText(body, text);
    return Received(0xAE, body.bytes, true);
}

// 0xB2: command, 4 bytes, string 1 and string 2.
inline QMNetMessageReceivePtr CommandMessage(uint16_t command, const std::u16string& s1,
                                             const std::u16string& s2)
{
    Writer body;
    body.U16(command).Text("ENU", 4);
    WideText(body, s1);
    WideText(body, s2);
    return Received(0xB2, body.bytes, true);
}

// 0xF9: kind and the stanza.
inline QMNetMessageReceivePtr GlobalChatMessage(uint8_t kind, const std::string& stanza)
{
    Writer body;
    body.U8(kind).Text(stanza, stanza.size() + 1);
    return Received(0xF9, body.bytes, true);
}

// Installs language settings with an English table for the test's lifetime.
class ScopedLanguageTable
{
public:
    explicit ScopedLanguageTable(const std::map<uint32_t, std::u16string>& texts)
    {
        auto table = std::make_shared<LocalizedStringTableAsset>();
        for (const auto& [id, text] : texts)
            table->SetString(id, text);
        CreateLanguageSettings()->SetTableLoader([table](uint32_t language) -> LanguageSettings::TablePtr
                                                 { return language == kLanguageEnglish ? table : nullptr; });
    }
    ~ScopedLanguageTable() { DestroyLanguageSettings(); }
    ScopedLanguageTable(const ScopedLanguageTable&) = delete;
    ScopedLanguageTable& operator=(const ScopedLanguageTable&) = delete;
};
