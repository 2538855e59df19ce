// Reading UI template files into definitions, and the template merge of window definitions.
// Every reader follows the same rules: names compared ignoring case, attributes first in
// document order, then children, a later like child replacing an earlier one, unknown names
// passed over in silence, element text never read.
#pragma once

#include "core/text/XmlParse.h"

#include <cstdint>
#include <memory>
#include <string_view>

class TiXmlElement;

namespace CorvUi
{
class InterfaceDef;
class WindowDef;
class WindowsDef;
struct TemplateReadContext;

// The root element of a template file, of any name; never null (an empty root gives an empty
// definition).
std::shared_ptr<InterfaceDef> ReadInterfaceDef(const TiXmlElement& root, TemplateReadContext& context);
// A `Windows` element: each of the 30 window elements below it read by its own reader, in order.
std::shared_ptr<WindowsDef> ReadWindowsDef(const TiXmlElement& element, TemplateReadContext& context);
// A `Window` element.
std::shared_ptr<WindowDef> ReadWindowDef(const TiXmlElement& element, TemplateReadContext& context);
// Any window element, chosen by its name (ignoring case); null for a name that is none of them.
std::shared_ptr<WindowDef> ReadWindowElement(const TiXmlElement& element, TemplateReadContext& context);

// The same three with the global registry and the installed UI-log sink.
std::shared_ptr<InterfaceDef> ReadInterfaceDef(const TiXmlElement& root);
std::shared_ptr<WindowsDef> ReadWindowsDef(const TiXmlElement& element);
std::shared_ptr<WindowDef> ReadWindowDef(const TiXmlElement& element);

// Parses the text through the XML gate and reads its root. Null when the text is refused or
// malformed; status (when given) says why.
std::shared_ptr<InterfaceDef> ReadInterfaceText(std::string_view text, TemplateReadContext& context,
                                                XmlParseStatus* status = nullptr);

// The window kinds: the tags of the window elements.
bool IsWindowKindTag(int32_t tag);

// Fills the definition's unset fields from the template by the merge of its class (its own
// fields, then its bases', ending with the window fields). False, with nothing changed, when the
// two are of different tags.
bool MergeWindowDef(WindowDef& def, const WindowDef& from);
} // namespace CorvUi
