// Appearance filters: rules attached to an item's definition that choose another graphic or
// animation body for the item depending on the wearer's body type or gender.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Blob;
class IQMObjectDefinition;

class QMAnimationAppearanceFilter
{
public:
    virtual ~QMAnimationAppearanceFilter() = default;
    // On a match writes the filter's value and answers true; otherwise leaves value alone.
    virtual bool Match(const std::shared_ptr<const IQMObjectDefinition>& owner, uint32_t& value) const = 0;
    // Appends every value the filter can produce.
    virtual void CollectValues(std::vector<uint32_t>& values) const = 0;
    virtual uint32_t GetKind() const = 0;
};

// Kind 0: pairs of (body type, value) in record order; the first pair of the owner's body type
// (its property 8, else its art id) wins.
class AppearanceFilterByOwnerBodyType : public QMAnimationAppearanceFilter
{
public:
    void AddPair(uint32_t bodyType, uint32_t value) { m_pairs.emplace_back(bodyType, value); }
    const std::vector<std::pair<uint32_t, uint32_t>>& GetPairs() const { return m_pairs; }

    bool Match(const std::shared_ptr<const IQMObjectDefinition>& owner, uint32_t& value) const override;
    void CollectValues(std::vector<uint32_t>& values) const override;
    uint32_t GetKind() const override { return 0; }

private:
    std::vector<std::pair<uint32_t, uint32_t>> m_pairs;
};

// Kind 1: the owner's gender (property 10, 0 when absent) equals the filter's.
class AppearanceFilterByOwnerGender final : public QMAnimationAppearanceFilter
{
public:
    AppearanceFilterByOwnerGender(int32_t gender, uint32_t value) : m_gender(gender), m_value(value) {}
    int32_t GetGender() const { return m_gender; }
    uint32_t GetValue() const { return m_value; }

    bool Match(const std::shared_ptr<const IQMObjectDefinition>& owner, uint32_t& value) const override;
    void CollectValues(std::vector<uint32_t>& values) const override { values.push_back(m_value); }
    uint32_t GetKind() const override { return 1; }

private:
    int32_t m_gender;
    uint32_t m_value;
};

// Kind 2: as kind 0, used only for the animation body.
class AnimationAppearanceFilterByOwnerBodyType final : public AppearanceFilterByOwnerBodyType
{
public:
    uint32_t GetKind() const override { return 2; }
};

// Readers of the filter records that follow the kind byte; null for a body-type list of no
// pairs. Reading stops at the first pair that does not fit (ok cleared).
std::unique_ptr<QMAnimationAppearanceFilter> ReadAppearanceFilterByOwnerBodyType(const Blob& blob,
                                                                                 uint32_t& cursor, bool& ok);
std::unique_ptr<QMAnimationAppearanceFilter> ReadAppearanceFilterByOwnerGender(const Blob& blob,
                                                                               uint32_t& cursor, bool& ok);
std::unique_ptr<QMAnimationAppearanceFilter>
ReadAnimationAppearanceFilterByOwnerBodyType(const Blob& blob, uint32_t& cursor, bool& ok);
