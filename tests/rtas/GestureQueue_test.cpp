// The gestures on their way to the editor's host: order, the full ring,
// the switch, and the plug-in interface feeding it.
#include "rtas/GestureQueue_RTAS.h"
#include "rtas/Synth_RTAS.h"

#include <gtest/gtest.h>

namespace GestureQueue_test {

using QZ::RTAS::GestureQueue;

TEST(GestureQueue, KeepsOrderDropsWhenFullAndOnlyRunsWhileOn)
{
    GestureQueue queue;
    EXPECT_FALSE(queue.push({1, GestureQueue::eTouch, 0.0f})); // off: no window drains it
    queue.setEnabled(true);
    // Every one of the kCapacity slots can be filled; no slot is lost to telling a full ring from
    // an empty one.
    for (uint32_t i = 0; i < GestureQueue::kCapacity; ++i)
        ASSERT_TRUE(queue.push({i, GestureQueue::eChange, float(i) / 2048.0f}));
    EXPECT_FALSE(queue.push({9, GestureQueue::eRelease, 0.0f}));
    // The push refused while the queue was off is not counted as dropped, just the one that met a
    // full ring.
    EXPECT_EQ(queue.getDroppedCount(), 1u);
    GestureQueue::Gesture g;
    for (uint32_t i = 0; i < GestureQueue::kCapacity; ++i) {
        ASSERT_TRUE(queue.pop(g));
        EXPECT_EQ(g.index, i);
        // Dividing by a power of two is exact in float for these small numbers, so comparing for
        // equality is sound.
        EXPECT_EQ(g.value, float(i) / 2048.0f);
    }
    EXPECT_FALSE(queue.pop(g));
}

TEST(GestureQueue, TheInterfaceQueuesTouchChangeAndRelease)
{
    QZ::RTAS::Synth synth(2, 2);
    // Has to come before the gestures, as a queue that is off refuses them.
    synth.getGestures().setEnabled(true);
    synth.touchAutomationParameter(4, QZ::AB::eThreadUI);
    synth.changeAutomationParameter(4, 0.25f, QZ::AB::eThreadUI);
    synth.releaseAutomationParameter(4, QZ::AB::eThreadUI);
    GestureQueue::Gesture g;
    const GestureQueue::eAction expected[] = {GestureQueue::eTouch, GestureQueue::eChange, GestureQueue::eRelease};
    for (GestureQueue::eAction action : expected) {
        ASSERT_TRUE(synth.getGestures().pop(g));
        EXPECT_EQ(g.action, action);
        EXPECT_EQ(g.index, 4u);
    }
    // g now holds the release, which carries 0 and not the 0.25 of the change before it.
    EXPECT_EQ(g.value, 0.0f);
}

}  // namespace GestureQueue_test
