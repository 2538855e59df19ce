// The window elements in the order a `Windows` element tries them, the tables of `Windows` and of
// the file root built from that list, and the merge dispatch by tag.
#include "ui/definitions/TemplateReader.h"

#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/DefinitionReading.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/InterfaceDef.h"
#include "ui/definitions/ListDefs.h"
#include "ui/definitions/MapDisplayDefs.h"
#include "ui/definitions/NifDisplayDefs.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ScrollWindowDefs.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/definitions/TextDefs.h"
#include "ui/definitions/WindowDef.h"

#include <array>

namespace CorvUi
{
namespace
{
template <class... C> struct ClassList
{
};

// The 30 window elements, in the order in which a `Windows` child's name is compared.
using WindowElementClasses =
    ClassList<WindowDef, HyperLinkWindowDef, EditBoxDef, LogDisplayDef, LabelDef, FixedFontLabelDef,
              VerticalScrollbarDef, HorizontalScrollbarDef, AnimatedImageDef, DynamicImageDef, NifDisplayDef,
              MapDisplayDef, ColorPickerDef, CooldownDef, CircleImageDef, RenderedImageDef, ButtonDef,
              ScrollWindowDef, HorizontalScrollWindowDef, PageWindowDef, ComboBoxDef, StatusBarDef,
              SliderBarDef, FullResizeImageDef, VerticalResizeImageDef, HorizontalResizeImageDef, ListBoxDef,
              ActionButtonGroupDef, DockableWindowDef, MaskWindowDef>;

template <class... C>
constexpr std::array<FieldRow<WindowsDef>, sizeof...(C)> WindowElementRows(ClassList<C...>)
{
    return {ListField<&WindowsDef::windows, &ReadDefinition<C>>(C::kElementName)...};
}

template <class... C>
std::shared_ptr<WindowDef> ReadByElementName(const TiXmlElement& element, TemplateReadContext& context,
                                             ClassList<C...>)
{
    std::shared_ptr<WindowDef> def;
    const auto readAs = [&]<class K>()
    {
        def = ReadDefinition<K>(element, context);
        return true;
    };
    const bool known =
        ((StrIEquals(element.Value(), C::kElementName) && readAs.template operator()<C>()) || ...);
    if (!known)
        return nullptr;
    return def;
}

template <class... C> bool IsTagOf(int32_t tag, ClassList<C...>)
{
    return ((tag == C::kTag) || ...);
}

template <class... C> bool MergeByTag(WindowDef& def, const WindowDef& from, ClassList<C...>)
{
    const auto mergeAs = [&]<class K>()
    {
        MergeFields<K>(static_cast<K&>(def), static_cast<const K&>(from));
        return true;
    };
    return ((def.GetTag() == C::kTag ? mergeAs.template operator()<C>() : false) || ...);
}
} // namespace

FieldTable<WindowsDef> WindowsDef::Fields()
{
    static constexpr auto kFields = WindowElementRows(WindowElementClasses{});
    return kFields;
}

FieldTable<InterfaceDef> InterfaceDef::Fields()
{
    static constexpr FieldRow<InterfaceDef> kFields[] = {
        ListField<&InterfaceDef::includes>("Include"),
        ChildField<&InterfaceDef::scripts>("Scripts"),
        ChildField<&InterfaceDef::assets>("Assets"),
        ChildField<&InterfaceDef::windows>("Windows"),
    };
    return kFields;
}

std::shared_ptr<InterfaceDef> ReadInterfaceDef(const TiXmlElement& root, TemplateReadContext& context)
{
    return ReadDefinition<InterfaceDef>(root, context);
}

std::shared_ptr<WindowsDef> ReadWindowsDef(const TiXmlElement& element, TemplateReadContext& context)
{
    return ReadDefinition<WindowsDef>(element, context);
}

std::shared_ptr<WindowDef> ReadWindowDef(const TiXmlElement& element, TemplateReadContext& context)
{
    return ReadDefinition<WindowDef>(element, context);
}

std::shared_ptr<InterfaceDef> ReadInterfaceDef(const TiXmlElement& root)
{
    TemplateReadContext context;
    return ReadInterfaceDef(root, context);
}

std::shared_ptr<WindowsDef> ReadWindowsDef(const TiXmlElement& element)
{
    TemplateReadContext context;
    return ReadWindowsDef(element, context);
}

std::shared_ptr<WindowDef> ReadWindowDef(const TiXmlElement& element)
{
    TemplateReadContext context;
    return ReadWindowDef(element, context);
}

std::shared_ptr<WindowDef> ReadWindowElement(const TiXmlElement& element, TemplateReadContext& context)
{
    return ReadByElementName(element, context, WindowElementClasses{});
}

std::shared_ptr<InterfaceDef> ReadInterfaceText(std::string_view text, TemplateReadContext& context,
                                                XmlParseStatus* status)
{
    TiXmlDocument document;
    const XmlParseStatus parsed = ParseXmlText(text, document);
    if (status)
        *status = parsed;
    const TiXmlElement* const root = document.RootElement();
    if (parsed != XmlParseStatus::kOk || !root)
        return nullptr;
    return ReadInterfaceDef(*root, context);
}

bool IsWindowKindTag(int32_t tag)
{
    return IsTagOf(tag, WindowElementClasses{});
}

bool MergeWindowDef(WindowDef& def, const WindowDef& from)
{
    if (def.GetTag() != from.GetTag())
        return false;
    return MergeByTag(def, from, WindowElementClasses{});
}
} // namespace CorvUi
