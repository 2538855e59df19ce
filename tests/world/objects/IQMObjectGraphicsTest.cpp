// The rendering interfaces of a component, found through the component's own answer: the same
// component a run-time type search finds, sharing its ownership, for every shape of component.
#include "tests/support/world/QuietComponents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class QuietLighting final : public QuietComponent<IQMObjectLighting>
{
public:
    QuietLighting() : QuietComponent(kComponentLighting) {}
    void CreateLightNode() override {}
};

class QuietEffects final : public QuietComponent<IQMObjectEffects>
{
public:
    QuietEffects() : QuietComponent(kComponentEffects) {}
    bool AddEffect(const std::shared_ptr<IQMEffect>&) override { return false; }
    void SetEffectsVisible(int32_t) override {}
};

class QuietMobileAnimation final : public QuietGraphics<IQMMobileAnimation>
{
public:
    QuietMobileAnimation() : QuietGraphics(kGraphicsMobileAnimation) {}
    int32_t GetShownDirection() const override { return 0; }
    void SetShownDirection(int32_t) override {}
    bool SetStance(int32_t) override { return true; }
    void Refresh() override {}
};

template <class Interface>
void ExpectSameAsTypeSearch(const QMObjectComponentPtr& component, Interface* (IQMObjectComponent::*as)())
{
    const std::shared_ptr<Interface> found = ComponentAs(component, as);
    const std::shared_ptr<Interface> searched = std::dynamic_pointer_cast<Interface>(component);
    EXPECT_EQ(found.get(), searched.get());
    if (found != nullptr)
    {
        EXPECT_FALSE(found.owner_before(component) || component.owner_before(found))
            << "shares the ownership";
    }
}
} // namespace

TEST(IQMObjectGraphicsTest, ComponentAsFindsWhatATypeSearchFindsForEveryShapeOfComponent)
{
    struct Case
    {
        std::string name;
        std::function<QMObjectComponentPtr()> make;
    };
    const std::vector<Case> cases = {
        {"none", [] { return QMObjectComponentPtr(); }},
        {"plain component", [] { return std::make_shared<QuietComponent<IQMObjectComponent>>(7); }},
        {"graphics", [] { return std::make_shared<QuietGraphics<>>(kGraphicsSprite); }},
        {"graphics through a virtual base", [] { return std::make_shared<QuietMobileAnimation>(); }},
        {"lighting", [] { return std::make_shared<QuietLighting>(); }},
        {"effects", [] { return std::make_shared<QuietEffects>(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QMObjectComponentPtr component = c.make();
        ExpectSameAsTypeSearch(component, &IQMObjectComponent::AsGraphics);
        ExpectSameAsTypeSearch(component, &IQMObjectComponent::AsLighting);
        ExpectSameAsTypeSearch(component, &IQMObjectComponent::AsEffects);
    }
}
