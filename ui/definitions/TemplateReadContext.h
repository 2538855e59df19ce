// What a template read carries from element to element: the registry that receives the named
// definitions, the UI-log sink for its error lines and the nesting depth reached.
#pragma once

#include <string>

namespace CorvUi
{
class DefinitionRegistry;
class ResourceFactory;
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
    // Where texture names are looked up while reading; null: definitions of the registry only.
    const ResourceFactory* textures = nullptr;

    DefinitionRegistry& Registry() const;
    // A texture definition of that name, or a texture registered at run time.
    bool TextureExists(const std::string& name) const;
};
} // namespace CorvUi
