// The system clipboard's text, in UTF-8, behind an interface so that tests can run without a
// display. The default goes through SDL and needs SDL's video subsystem to be initialised.
#pragma once

#include "platform/ServiceSlot.h"

#include <string>

class IClipboard
{
public:
    virtual ~IClipboard() = default;

    virtual bool HasText() = 0;
    // False when the clipboard holds no text.
    virtual bool GetText(std::string& utf8) = 0;
    virtual bool SetText(const std::string& utf8) = 0;
};

// The clipboard every caller uses (`GetService<IClipboard>()`): the SDL one unless a test
// installed its own.
template <> IClipboard& DefaultService<IClipboard>();
