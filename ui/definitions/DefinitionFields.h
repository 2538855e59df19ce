// The field kinds of the definition classes and the declarative table that describes a class's
// fields. A class lists each of its own fields once (member, kind, default, XML name); the one
// generic reader, the defaults and the template merge are all driven by that table, so a new
// attribute is one line in its class's table.
#pragma once

#include "ui/definitions/BaseDef.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TiXmlElement;

namespace CorvUi
{
struct TemplateReadContext;

// A value that may be absent: the flag tells an attribute that was given from the default, so
// that template inheritance fills only what a definition did not say.
template <class T> struct OptionalValue
{
    bool isSet = false;
    T value{};

    void Set(T newValue)
    {
        value = newValue;
        isSet = true;
    }
};

using OptionalInt = OptionalValue<int32_t>;
using OptionalFloat = OptionalValue<float>;
using OptionalBool = OptionalValue<bool>;

template <class D> using DefPtr = std::shared_ptr<D>;
template <class D> using DefList = std::vector<std::shared_ptr<D>>;

enum class FieldKind : uint8_t
{
    kText,  // attribute, std::string; empty = not set
    kInt,   // attribute, OptionalInt
    kFloat, // attribute, OptionalFloat
    kBool,  // attribute, OptionalBool
    kChild, // child element, DefPtr; a later like child replaces an earlier one
    kList,  // child element, DefList; each like child is appended
};

constexpr bool IsAttributeKind(FieldKind kind)
{
    return kind != FieldKind::kChild && kind != FieldKind::kList;
}

// One row of a class's field table. Rows are made by the generators of DefinitionReading.h
// (TextField, IntField, FloatField, BoolField, ChildField, ListField).
template <class D> struct FieldRow
{
    FieldKind kind;
    const char* xmlName; // attribute name, or child element name; compared ignoring case
    double defaultValue; // the constructor's value of an int, float or bool field
    void (*init)(D& def, double defaultValue);
    void (*readAttribute)(D& def, const std::string& text);
    void (*readChild)(D& def, const TiXmlElement& element, TemplateReadContext& context);
    void (*merge)(D& def, const D& from);
};

template <class D> using FieldTable = std::span<const FieldRow<D>>;

// Stores the defaults of the class's own rows (the base classes' constructors did theirs).
template <class D> void InitOwnFields(D& def)
{
    for (const FieldRow<D>& row : D::Fields())
    {
        if (row.init)
            row.init(def, row.defaultValue);
    }
}

// Base of every concrete definition class: names its direct base for the field-table chain and
// sets the class's tag. A derived class's constructor runs after its base's, so the last tag
// written is the most derived class's.
template <class D, class B> class DefClass : public B
{
public:
    using Base = B;

protected:
    DefClass() { this->m_tag = D::kTag; }
};
} // namespace CorvUi
