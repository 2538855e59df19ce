// Completing window definitions from the templates they inherit (`inherits`), as the window
// factory does after a load: the template first (itself completed from its own), then the merge,
// then the window's children. Walked with a list of its own rather than the call stack, so that a
// chain of any length (each window inheriting the next) ends with the memory it needs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

namespace CorvUi
{
class BaseDef;
class IUiLogSink;
class WindowDef;

using TemplateLookup = std::function<std::shared_ptr<BaseDef>(const std::string& name)>;

// Completes the window and everything under it. resolved holds the windows done (or begun) in
// this pass: each is done once, which also ends template cycles. Errors go to the log (null: the
// installed sink).
void ResolveWindowInheritance(const std::shared_ptr<WindowDef>& window, const TemplateLookup& find,
                              std::unordered_set<const WindowDef*>& resolved, IUiLogSink* log);
} // namespace CorvUi
