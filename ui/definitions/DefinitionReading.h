// The generic template reader and the field-row generators. A definition class's field table
// (DefinitionFields.h) is written with the generators below in the class's .cpp; ReadDefinition
// reads any class from its element through the tables of the class and of its bases, and
// MergeFields fills a definition's unset fields from a template the same way. Only the .cpp files
// of the definitions include this header (it brings in TinyXML).
#pragma once

#include "core/text/StringCompare.h"
#include "ui/definitions/DefinitionFields.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/TemplateReadContext.h"
#include "ui/definitions/TemplateValues.h"
#include "ui/definitions/UiLogSink.h"

#include <tinyxml.h>

#include <iterator>
#include <type_traits>

namespace CorvUi
{
template <class D>
std::shared_ptr<D> ReadDefinition(const TiXmlElement& element, TemplateReadContext& context);

namespace detail
{
template <auto M> struct MemberOf;
template <class C, class T, T C::*M> struct MemberOf<M>
{
    using Class = C;
    using Type = T;
};

template <class T> struct ElementOf;
template <class C> struct ElementOf<std::shared_ptr<C>>
{
    using Type = C;
};
template <class C> struct ElementOf<std::vector<std::shared_ptr<C>>>
{
    using Type = C;
};

template <auto M> using ClassOf = typename MemberOf<M>::Class;
template <auto M> using DefOf = typename ElementOf<typename MemberOf<M>::Type>::Type;

template <auto M> void MergeOptional(ClassOf<M>& def, const ClassOf<M>& from)
{
    if (!(def.*M).isSet && (from.*M).isSet)
        def.*M = from.*M;
}

template <auto M, class T> void InitOptional(ClassOf<M>& def, double defaultValue)
{
    def.*M = OptionalValue<T>{false, static_cast<T>(defaultValue)};
}

// Whether D has a base class with a field table of its own.
template <class D> constexpr bool kHasFieldBase = !std::is_same_v<typename D::Base, BaseDef>;
} // namespace detail

// The generators: a row for the member M of its class, with the XML name and the default.

template <auto M> constexpr FieldRow<detail::ClassOf<M>> TextField(const char* xmlName)
{
    using D = detail::ClassOf<M>;
    return {FieldKind::kText,
            xmlName,
            0.0,
            nullptr,
            [](D& def, const std::string& text) { def.*M = text; },
            nullptr,
            [](D& def, const D& from)
            {
                if ((def.*M).empty() && !(from.*M).empty())
                    def.*M = from.*M;
            }};
}

template <auto M> constexpr FieldRow<detail::ClassOf<M>> IntField(const char* xmlName, int32_t defaultValue)
{
    using D = detail::ClassOf<M>;
    return {FieldKind::kInt,
            xmlName,
            static_cast<double>(defaultValue),
            &detail::InitOptional<M, int32_t>,
            [](D& def, const std::string& text) { (def.*M).Set(ParseInteger(text.c_str())); },
            nullptr,
            &detail::MergeOptional<M>};
}

template <auto M> constexpr FieldRow<detail::ClassOf<M>> FloatField(const char* xmlName, float defaultValue)
{
    using D = detail::ClassOf<M>;
    return {FieldKind::kFloat,
            xmlName,
            static_cast<double>(defaultValue),
            &detail::InitOptional<M, float>,
            [](D& def, const std::string& text) { (def.*M).Set(ParseReal(text.c_str())); },
            nullptr,
            &detail::MergeOptional<M>};
}

template <auto M> constexpr FieldRow<detail::ClassOf<M>> BoolField(const char* xmlName, bool defaultValue)
{
    using D = detail::ClassOf<M>;
    return {FieldKind::kBool,
            xmlName,
            defaultValue ? 1.0 : 0.0,
            &detail::InitOptional<M, bool>,
            [](D& def, const std::string& text) { (def.*M).Set(ParseBool(text.c_str())); },
            nullptr,
            &detail::MergeOptional<M>};
}

// One sub-definition read by Reader (the generic reader of its class unless given); a later like
// child replaces the earlier one; the merge shares the template's object when this one has none.
template <auto M, auto Reader = &ReadDefinition<detail::DefOf<M>>>
constexpr FieldRow<detail::ClassOf<M>> ChildField(const char* xmlName)
{
    using D = detail::ClassOf<M>;
    return {FieldKind::kChild,
            xmlName,
            0.0,
            nullptr,
            nullptr,
            [](D& def, const TiXmlElement& element, TemplateReadContext& context)
            { def.*M = Reader(element, context); },
            [](D& def, const D& from)
            {
                if (!(def.*M) && (from.*M))
                    def.*M = from.*M;
            }};
}

// Sub-definitions appended in document order; the merge takes the template's list whole (its
// objects shared) when this one is empty.
template <auto M, auto Reader = &ReadDefinition<detail::DefOf<M>>>
constexpr FieldRow<detail::ClassOf<M>> ListField(const char* xmlName)
{
    using D = detail::ClassOf<M>;
    return {FieldKind::kList,
            xmlName,
            0.0,
            nullptr,
            nullptr,
            [](D& def, const TiXmlElement& element, TemplateReadContext& context)
            {
                if (auto child = Reader(element, context))
                    (def.*M).push_back(std::move(child));
            },
            [](D& def, const D& from)
            {
                if ((def.*M).empty() && !(from.*M).empty())
                    def.*M = from.*M;
            }};
}

// Attribute names are tried against the base classes' tables first, then the class's own; the
// first match takes the value. False when no row knows the name.
template <class D> bool ReadAttributeField(D& def, const char* name, const std::string& value)
{
    if constexpr (detail::kHasFieldBase<D>)
    {
        if (ReadAttributeField<typename D::Base>(def, name, value))
            return true;
    }
    for (const FieldRow<D>& row : D::Fields())
    {
        if (IsAttributeKind(row.kind) && StrIEquals(row.xmlName, name))
        {
            row.readAttribute(def, value);
            return true;
        }
    }
    return false;
}

template <class D> bool ReadChildField(D& def, const TiXmlElement& element, TemplateReadContext& context)
{
    if constexpr (detail::kHasFieldBase<D>)
    {
        if (ReadChildField<typename D::Base>(def, element, context))
            return true;
    }
    for (const FieldRow<D>& row : D::Fields())
    {
        if (!IsAttributeKind(row.kind) && StrIEquals(row.xmlName, element.Value()))
        {
            row.readChild(def, element, context);
            return true;
        }
    }
    return false;
}

// The class's own fields first, then its base's, ending with the window fields.
template <class D> void MergeFields(D& def, const D& from)
{
    for (const FieldRow<D>& row : D::Fields())
        row.merge(def, from);
    if constexpr (detail::kHasFieldBase<D>)
        MergeFields<typename D::Base>(def, from);
}

// Keeps the depth of the element being read; false from CanReadChildren (after one error line)
// when the element's children would lie deeper than kMaxTemplateDepth.
class TemplateDepthScope
{
public:
    TemplateDepthScope(const TiXmlElement& element, TemplateReadContext& context);
    ~TemplateDepthScope() { --m_context.depth; }
    TemplateDepthScope(const TemplateDepthScope&) = delete;
    TemplateDepthScope& operator=(const TemplateDepthScope&) = delete;

    bool CanReadChildren() const { return m_canReadChildren; }

private:
    TemplateReadContext& m_context;
    bool m_canReadChildren;
};

// A group element whose children carry fixed names (`Normal`, `Pressed`... or `TopLeft`...):
// each child named Names[i] is read into slot i of the array member M (a repeated name replaces
// the earlier entry, other names are passed over); a second group keeps what it does not give.
// The merge takes each missing slot from the template separately.
template <auto M, const auto& Names,
          auto Reader = &ReadDefinition<typename detail::MemberOf<M>::Type::value_type::element_type>>
constexpr FieldRow<detail::ClassOf<M>> NamedGroupField(const char* xmlName)
{
    using D = detail::ClassOf<M>;
    return {FieldKind::kChild,
            xmlName,
            0.0,
            nullptr,
            nullptr,
            [](D& def, const TiXmlElement& element, TemplateReadContext& context)
            {
                const TemplateDepthScope scope(element, context);
                if (!scope.CanReadChildren())
                    return;
                for (const TiXmlElement* child = element.FirstChildElement(); child;
                     child = child->NextSiblingElement())
                {
                    for (size_t i = 0; i < std::size(Names); ++i)
                    {
                        if (StrIEquals(child->Value(), Names[i]))
                        {
                            (def.*M)[i] = Reader(*child, context);
                            break;
                        }
                    }
                }
            },
            [](D& def, const D& from)
            {
                for (size_t i = 0; i < (def.*M).size(); ++i)
                {
                    if (!(def.*M)[i] && (from.*M)[i])
                        (def.*M)[i] = (from.*M)[i];
                }
            }};
}

// Texture names that are checked while their element is read: a class lists them in
// kCheckedTextures. A name that names no texture yet writes one error line with the definition's
// name as read so far; the name is kept either way.
template <class D>
void CheckTextureAttribute(const D& def, const char* attribute, const std::string& value,
                           TemplateReadContext& context)
{
    if constexpr (requires { D::kCheckedTextures; })
    {
        if (value.empty())
            return;
        for (const char* checked : D::kCheckedTextures)
        {
            if (StrIEquals(checked, attribute))
            {
                if (!context.TextureExists(value))
                    WriteUiLog(context.log, kUiLogFilterError,
                               "Error Loading XML Definition %s: Ui Texture \"%s\" not found",
                               def.name.c_str(), value.c_str());
                return;
            }
        }
    }
}

// Reads one element into a new definition of class D: defaults, then the attributes in
// document order, then the child elements in document order; unknown names are passed over and
// the element's text is never read. A registered class is stored under its name afterwards, so
// nested definitions are registered before the one that holds them.
template <class D>
std::shared_ptr<D> ReadDefinition(const TiXmlElement& element, TemplateReadContext& context)
{
    // A class that derives another definition class without naming it through DefClass would
    // inherit its base's Base and tag, and its base's fields would silently go unread.
    static_assert(std::is_base_of_v<DefClass<D, typename D::Base>, D>, "derive definitions through DefClass");
    auto def = std::make_shared<D>();
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
    {
        ReadAttributeField<D>(*def, attribute->Name(), attribute->ValueStr());
        CheckTextureAttribute(*def, attribute->Name(), attribute->ValueStr(), context);
    }
    {
        const TemplateDepthScope scope(element, context);
        if (scope.CanReadChildren())
        {
            for (const TiXmlElement* child = element.FirstChildElement(); child;
                 child = child->NextSiblingElement())
                ReadChildField<D>(*def, *child, context);
        }
    }
    if constexpr (D::kRegistered)
        context.Registry().RegisterDefinition(def->name) = def;
    return def;
}
} // namespace CorvUi
