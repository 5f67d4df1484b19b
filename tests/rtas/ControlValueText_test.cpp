// A host control's value text (NativeControl::GetValueString): the display
// text of the slot's parameter as the product gives it, cut to the room the
// host has; the instrument's number text when no product texts are
// registered.
#include "HostInstance.h"
#include "plugin/KorvaneParameterTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace ControlValueText_test {

using namespace QZ;

namespace {

// The control of a slot's parameter by its host name; null when none.
RTAS::NativeControl* controlNamed(rtas_test::HostInstance& instance, const std::string& name)
{
    for (int32_t c = 1; c <= instance.process->getNumControls(); ++c)
        if (instance.process->getControl(c)->GetNameOfLength(32) == name)
            return instance.process->getControl(c);
    ADD_FAILURE() << "no control " << name;
    return nullptr;
}

// Registers the product's texts for the test's scope.
struct ProductTexts {
    ProductTexts() { RTAS::NativeProcess::setParameterTexts(korvane_lv2::parameterTexts()); }
    ~ProductTexts() { RTAS::NativeProcess::setParameterTexts({}); }
};

} // namespace

TEST(ControlValueText, TheValueTextIsTheParametersDisplayTextCutToTheHostsRoom)
{
    const ProductTexts texts;
    rtas_test::HostInstance instance;
    ASSERT_TRUE(instance.initialised);
    RTAS::NativeControl* gate = controlNamed(instance, "Audio In Gate");
    ASSERT_NE(gate, nullptr);
    const int32_t off = HOSTLIB::doubleToLongControl(0.0);
    const int32_t on = HOSTLIB::doubleToLongControl(1.0);
    const struct {
        int32_t value;
        int32_t maxLength;
        const char* text;
    } cases[] = {
        {on, 32, "on"}, {off, 32, "off"}, {off, 3, "of"}, {off, 1, ""}, {off, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gate->GetValueString(c.maxLength, c.value), c.text) << c.value << " in " << c.maxLength;
    // A level shows in its unit.
    RTAS::NativeControl* volume = controlNamed(instance, "Audio Out Master Volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_NE(volume->GetValueString(32, volume->GetValue()).find("dB"), std::string::npos)
        << volume->GetValueString(32, volume->GetValue());
}

TEST(ControlValueText, WithoutTheProductsTextsTheInstrumentsNumberTextIsShown)
{
    rtas_test::HostInstance instance;
    ASSERT_TRUE(instance.initialised);
    RTAS::NativeControl* gate = controlNamed(instance, "Audio In Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetValueString(32, HOSTLIB::doubleToLongControl(1.0)), "1");
}

} // namespace ControlValueText_test
