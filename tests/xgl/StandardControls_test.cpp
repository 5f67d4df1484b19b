// The toolkit's registration list makes every simple control by its name
// and by the old name older skins use.
#include "XglTestSupport.h"

#include "xgl/src/Controls/GenericControl_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/LevelMonitorControl_XGL.h"
#include "xgl/src/Controls/ScopeControl_XGL.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

#include <functional>
#include <memory>

namespace StandardControls_test {

using namespace xgl_test;

namespace {

// The class registry is shared by all controls, not held by the fixture, so it is filled before
// each test and emptied after it.
struct StandardControls : RegionPool {
    StandardControls() { registerStandardControls(); }
    ~StandardControls() override { Control::unregisterAllControlClasses(); }
};

template <class T>
bool isA(Control* control)
{
    return dynamic_cast<T*>(control) != nullptr;
}

} // namespace

TEST_F(StandardControls, EveryNameMakesItsClass)
{
    // One control class may stand under two names; each row pairs a name with a cast that succeeds
    // only for the expected class or one derived from it.
    const struct {
        const char* name;
        std::function<bool(Control*)> check;
    } cases[] = {
        {"Label", isA<LabelControl>},
        {"Switch", isA<SwitchControl>},
        {"switch.dll", isA<SwitchControl>},
        {"Generic", isA<GenericControl>},
        {"Selector", isA<SelectorControl>},
        {"selector.dll", isA<SelectorControl>},
        {"SubForm", isA<SubFormControl>},
        {"Scope", isA<ScopeControl>},
        {"scope.dll", isA<ScopeControl>},
        {"LevelMonitor", isA<LevelMonitorControl>},
        {"levelMonitor.dll", isA<LevelMonitorControl>},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Control> made(Control::createObject(c.name));
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_TRUE(c.check(made.get())) << c.name;
        // The control keeps the name it was asked for: one made as "switch.dll" reports that and
        // not "Switch".
        EXPECT_EQ(made->getObjectClassID(), c.name);
    }
    // Names are matched by case: "levelMonitor.dll" is registered, this spelling is not, and an
    // unknown name gives null.
    EXPECT_EQ(Control::createObject("levelmonitor.dll"), nullptr);
}

}  // namespace StandardControls_test
