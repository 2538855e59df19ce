// The bridge between the script-drawn gumps and their Lua windows: the gump published under
// WindowData.GG_Core with GG_ARRIVED, and the window's answers read from
// ReturnWindowData.GG_Core on three request events and sent as the gump reply (0xB1), the text
// prompt reply (0x9A) or the Unicode text prompt reply (0xC2).
#pragma once

#include "core/events/BaseProcessorObj.h"
#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <string>
#include <vector>

class LuaScriptHost;
struct GGCoreLayout;

constexpr uint32_t kEventGGArrived = 0x30006;
constexpr uint32_t kEventGGClose = 0x30007;
constexpr uint32_t kEventGenericGumpAction = 0x10017;
constexpr uint32_t kEventGenericGumpTextEntryAction = 0x10018;
constexpr uint32_t kEventGenericGumpTextEntryUAction = 0x10019;

// A text prompt answer keeps at most this many characters.
constexpr size_t kMaxTextPromptAnswer = 299;
// A Unicode prompt answer keeps at most this many units.
constexpr size_t kMaxUnicodePromptAnswer = 1000;

namespace qm_generic_gump_system
{

class GenericGumpEventProcessor final : public BaseProcessorObj
{
public:
    // Answers GENERIC_GUMP_ACTION, GENERIC_GUMP_TEXT_ENTRY_ACTION and
    // GENERIC_GUMP_TEXT_ENTRYU_ACTION; everything else is ignored.
    void HandleEvent(Event& event) override;
};

GenericGumpEventProcessor& GetGenericGumpEventProcessor();

} // namespace qm_generic_gump_system

// Registers both tables on the interface's host, which publication and replies use from then
// on, and subscribes the event processor to the three request events.
void InitializeGGCoreData(LuaScriptHost& host);
// Forgets the host before it goes away.
void ShutdownGGCoreData();
LuaScriptHost* GetGGCoreDataHost();

// Writes WindowData.GG_Core (variables that are not bound as their kind are skipped) and raises
// GG_ARRIVED.
void PublishGGCoreGump(uint32_t gumpId, const GGCoreLayout& layout, const std::vector<std::u16string>& lines,
                       uint32_t serial);

// The three replies built from ReturnWindowData.GG_Core on a host; the counters the Lua window
// set are put back to 0.
QMNetMessageSendPtr BuildGGCoreButtonReply(LuaScriptHost& host, uint32_t gumpId, uint32_t serial);
QMNetMessageSendPtr BuildGGCoreTextReply(LuaScriptHost& host, uint32_t serial);
QMNetMessageSendPtr BuildGGCoreUnicodeTextReply(LuaScriptHost& host, uint32_t serial,
                                                const std::string& language);
// The same on the data's host, sent at once; false when nothing went out.
bool SendGGCoreButtonReply(uint32_t gumpId, uint32_t serial);
bool SendGGCoreTextReply(uint32_t serial);
bool SendGGCoreUnicodeTextReply(uint32_t serial);

// The array part of a bound table variable; nothing when it is not bound as that kind.
void ReadNumberTableByName(LuaScriptHost& host, const std::string& name, std::vector<double>& out);
void ReadWStringTableByName(LuaScriptHost& host, const std::string& name, std::vector<std::u16string>& out);

// A script number as a 32-bit field: finite values from -2^31 to 2^32 - 1 are truncated toward
// zero and kept modulo 2^32; anything else is 0.
uint32_t ScriptNumberToU32(double value);
