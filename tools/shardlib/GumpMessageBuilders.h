// Builders of the game server's gump messages (whole messages, id first, big-endian) for the test
// shard's gump step and the tests of their handler: the compressed gump with its zlib blocks,
// the web link and the close request.
#pragma once

#include "tools/shardlib/WorldMessages.h"

#include <string>
#include <vector>

// A 4-byte big-endian size and the zlib stream of the bytes.
MessageBytes CompressGumpBlock(const MessageBytes& bytes);
// The text lines as the text block holds them before compression.
MessageBytes EncodeGumpTextLines(const std::vector<std::u16string>& lines);
// 0xDD with the layout and the lines compressed; no lines leaves the text block out (length 0).
MessageBytes BuildCompressedGumpMessage(uint32_t serial, uint32_t gumpId, uint32_t x, uint32_t y,
                                        const std::string& layout, const std::vector<std::u16string>& lines);
// 0xDD with the blocks exactly as given (already framed with their size words, or broken).
MessageBytes BuildRawCompressedGumpMessage(uint32_t serial, uint32_t gumpId, uint32_t x, uint32_t y,
                                           const MessageBytes& layoutBlock, uint32_t lineCount,
                                           const MessageBytes& textBlock);
// 0xA5: the url and a 0 byte.
MessageBytes BuildOpenWebLinkMessage(const std::string& url);
// 0xBF sub-command 0x04.
MessageBytes BuildCloseGumpMessage(uint32_t gumpId, uint32_t buttonId);

// The gump step: a script-drawn gump, a generic gump, an in-place gump twice, the close of the
// script-drawn gump and of the vendor search gump, and two web links (the refused one first).
namespace scripted_gumps
{
constexpr uint32_t kCoreSerial = 0x40000100;
constexpr uint32_t kCoreGump = 686;
constexpr uint32_t kGenericSerial = 0x40000101;
constexpr uint32_t kGenericGump = 5000;
constexpr uint32_t kInPlaceGump = 9232;
constexpr uint32_t kVendorSearchGump = 999112;
constexpr uint32_t kCloseButton = 7;
// Every tag of the script-drawn gumps' parser.
constexpr const char* kCoreLayout =
    "{page 0}{xmfhtmlgump 10 10 200 20 1044000 0 0}{xmfhtmlgumpcolor 10 30 200 20 1044001 0 0 32767}"
    "{text 10 50 0 0}{button 10 70 4005 4007 1 0 11}{page 1}{radio 10 90 208 209 0 12}"
    "{checkbox 10 110 210 211 0 13}{buttontileart 10 130 4005 4007 1 0 14 3954 33 0 0}"
    "{gumppic 0 0 5100}{gumppictiled 0 0 20 20 2624}{tilepic 50 50 4020,33}{tooltip 1011000}"
    "{croppedtext 10 150 100 20 52 0}{textentry 10 170 100 20 0 15 1}"
    "{xmfhtmltok 10 190 200 20 0 0 0 1070000 @Orin@7@}";
const std::vector<std::u16string> kCoreLines = {u"first line", u"second line"};
// A dialog of every common kind: background, text, HTML with a link, a check box, two radios of
// a group, a text entry, a page button and a reply button, and a second page.
constexpr const char* kGenericLayout =
    "{page 0}{resizepic 0 0 9200 260 200}{text 20 15 0 0}{htmlgump 20 40 220 40 1 0 0}"
    "{checkbox 20 90 210 211 0 101}{group 1}{radio 60 90 208 209 1 201}{radio 100 90 208 209 0 202}{endgroup}"
    "{textentry 20 120 150 20 0 7 2}{button 190 160 4005 4006 0 2 0}{button 20 160 247 248 1 0 3}"
    "{page 2}{text 150 90 0 3}";
const std::vector<std::u16string> kGenericLines = {
    u"Choose wisely", u"Read the <a href=\"guide\">guide</a> first", u"", u"Page two"};
constexpr uint32_t kGenericReplyButton = 3;
constexpr uint32_t kGenericEntry = 7;
// A small notice on parchment, clear of the status bar at the top left; its text changes in place
// and a right click closes it.
constexpr uint32_t kInPlaceX = 420;
constexpr uint32_t kInPlaceY = 320;
constexpr const char* kInPlaceLayout = "{page 0}{resizepic 0 0 9200 120 40}{text 20 10 0 0}";
constexpr const char* kAllowedHost = "www.example.org";
constexpr const char* kAllowedLink = "https://www.example.org/guide";
constexpr const char* kRefusedLink = "https://elsewhere.example.net/";
} // namespace scripted_gumps

// The step's messages in their order.
std::vector<MessageBytes> BuildGumpStepMessages();
