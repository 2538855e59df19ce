// Where the template readers write their error lines: the UI log ("UiLog"), owned by the UI
// host. The host installs its log as the sink; with none installed the lines are dropped.
#pragma once

#include "core/static/ServiceSlot.h"

#include <string>

namespace CorvUi
{
// The UI log's filter types used here.
constexpr int kUiLogFilterError = 3;

class IUiLogSink
{
public:
    virtual ~IUiLogSink() = default;
    // One line, without its line end.
    virtual void Write(int filterType, const std::string& text) = 0;
};

// The sink used when a reader is given none is `ServiceSlot<CorvUi::IUiLogSink>::GetInstalled()`;
// null (the start value) drops the lines.

// Formats one line (cut at 4096 bytes) and writes it to the sink, or to the installed sink when
// sink is null; nothing happens when there is neither.
void WriteUiLog(IUiLogSink* sink, int filterType, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
} // namespace CorvUi
