// What a template read carries from element to element: the registry that receives the named
// definitions, the UI-log sink for its error lines and the nesting depth reached.
#pragma once

namespace CorvUi
{
class DefinitionRegistry;
class IUiLogSink;

// Elements nested deeper than this are not read: their branch stops with one error line, so that
// a hostile file cannot recurse the reader off the end of the stack.
constexpr int kMaxTemplateDepth = 256;

struct TemplateReadContext
{
    // Null: the global registry.
    DefinitionRegistry* registry = nullptr;
    // Null: the installed UI-log sink.
    IUiLogSink* log = nullptr;
    // Depth of the element being read; the root is 1.
    int depth = 0;

    DefinitionRegistry& Registry() const;
};
} // namespace CorvUi
