/*
 * Pins the defaults of a bare event target: it declines each event number tried, even with null
 * data, a copy does the same, and the wheel's delta unit is 1.
 */
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Events/EventTarget_UIA.h"

#include <gtest/gtest.h>

namespace EventTarget_test {

using namespace QZ::UIA;

TEST(EventTarget, PlainTargetHandlesNothingAndCopiesNothing)
{
    EventTarget target;
    for (uint32_t event : {2u, 1000u, 1100u, 1200u, 1300u, 10002u, 1000000u, 100001u})
        EXPECT_FALSE(target.sendEvent(event, nullptr)) << event;
    EventTarget copy(target);
    copy = target;
    EXPECT_FALSE(copy.onEvent(1, nullptr));
    EXPECT_EQ(MouseWheelEventData::getDeltaUnit(), 1);
}

}  // namespace EventTarget_test
