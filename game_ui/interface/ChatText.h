// Chat text and the chat log: every chat line the client shows goes through AddChatText, which
// appends it to the UI text log "Chat" (written to "logs\\chat.log" while the character setting
// "enableChatLog" is on) and publishes its fields through the SystemData.Text variables, whose
// last write raises TEXT_ARRIVED. Also the chat input box and the word splitters of the speech
// and chat-command parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace CorvUi
{
class Window;
} // namespace CorvUi

namespace qm_interface
{
constexpr const char* kChatLogName = "Chat";
constexpr const char* kChatLogFileName = "logs\\chat.log";
constexpr const char* kChatInputName = "ChatWindowContainerTextInput";
constexpr uint32_t kNoTextSource = 0xFFFFFFFFu;

// Nothing for an empty text. The log line carries "[name]: " before the text when there is a
// sender name; SystemData.Text holds the text alone and is written last.
void AddChatText(const std::u16string& name, const std::u16string& text, uint32_t sourceId, int32_t channel,
                 uint32_t colour, bool alwaysShow, uint32_t textId);
// The localized text of the id in the current language, "<br>" made line breaks, as a system
// line without a sender.
void AddChatTextFromTid(uint32_t textId, int32_t channel);
// The text log "Chat" without an entry limit, its file output off, its channels' filters, and
// the SystemData.ChatLogFilters numbers. Nothing without a UI host.
void InitializeChatLog();
// The chat log's file output; nothing while there is no chat log.
void SetChatLogEnabled(bool enabled);
// The chat input box when it is a text edit box, else null.
CorvUi::Window* FindChatInput();
// Steps the chat input box's history one entry older (or newer; past the newest the box empties),
// tells the interface that chat entry starts and leaves the recalled text in the box with the
// caret at its end. Nothing without a chat input box.
void RecallChatHistory(bool older);

// The next blank-separated word from position, A-Z lowered, into out (at most outSize - 1
// characters and a terminating 0; the rest of a longer word is skipped). Returns the position
// after the blank that ended the word, or the position of the text's terminating 0.
const char16_t* GetNextLowercaseWord(const char16_t* position, char16_t* out, size_t outSize);
// The next comma-separated field (leading blanks skipped, inner blanks kept), bounded alike.
// Returns the position after the comma, or the position of the terminating 0.
const char16_t* GetNextCommaField(const char16_t* position, char16_t* out, size_t outSize);
// Sets the wide-string script variable at the dotted path (bound on its first write).
bool SetWStringVariable(const char* dottedPath, const std::u16string& text);
} // namespace qm_interface
