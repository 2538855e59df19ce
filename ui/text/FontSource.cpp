#include "ui/text/FontSource.h"

namespace CorvUi
{
namespace
{
// Main thread only, like the rest of the UI.
IFontSource*& FontSourceSlot()
{
    static IFontSource* source = nullptr;
    return source;
}
} // namespace

void SetFontSource(IFontSource* source)
{
    FontSourceSlot() = source;
}

IFontSource* GetFontSource()
{
    return FontSourceSlot();
}
} // namespace CorvUi
