// The printed size of a saved element, as the settings file prints it (four spaces a level).
#include "game_ui/actions/SavedActionBytes.h"

#include <tinyxml.h>

#include <algorithm>

namespace qm_actions
{
size_t SavedElementBytes(const TiXmlElement& element, int depth)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    element.Accept(&printer);
    const std::string& text = printer.Str();
    const auto lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    return text.size() + lines * 4 * static_cast<size_t>(std::max(depth, 0));
}
} // namespace qm_actions
