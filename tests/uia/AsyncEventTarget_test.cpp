/*
 * Checks when an event posted to an AsyncEventTarget reaches it and when it is dropped. Posting
 * only queues the event on the main loop; pumping that loop delivers it, provided the target's
 * handle is still registered and delivery is switched on. The AsyncEvents fixture switches
 * delivery on and off around each test, and its ManualLoop runs only when the test pumps it, so
 * the state between post and delivery can be inspected.
 */
#include "UiaTestSupport.h"

#include "uia/src/Events/AsyncEventTarget_UIA.h"
#include "uia/src/Events/FourCC_UIA.h"

namespace AsyncEventTarget_test {

using namespace uia_test;

namespace {

using AsyncRecorder = AsyncEventTarget<RecordingTarget>;

// A target whose destructor ends delivery before its own parts go.
struct ReleasingTarget : AsyncEventTarget<EventTarget> {
    ~ReleasingTarget() override { releaseAsyncHandle(); }
};

// The member is built before the constructor body and destroyed after the destructor body, so the
// loop exists during both init and deInit.
struct AsyncEvents : ::testing::Test {
    AsyncEvents() { AsyncEventTargetImpl::init(); }
    ~AsyncEvents() override { AsyncEventTargetImpl::deInit(); }
    ManualLoop manual;
};

} // namespace

TEST_F(AsyncEvents, HandlesCountUpAndAreNeverReused)
{
    AsyncRecorder a;
    uint32_t second;
    {
        AsyncRecorder b;
        second = b.getAsyncHandle();
        // Holds only while nothing else takes a handle between the two constructions.
        EXPECT_EQ(second, a.getAsyncHandle() + 1);
    }
    AsyncRecorder c;
    // The handle of b is free by now but is not handed out again: if a has n, b had n + 1 and c
    // gets n + 2.
    EXPECT_EQ(c.getAsyncHandle(), second + 1);
    EXPECT_NE(a.getAsyncHandle(), 0u);
}

TEST_F(AsyncEvents, PostsArriveOnTheLoopInOrder)
{
    AsyncRecorder target;
    target.postEvent(7);
    target.postEvent(7);
    target.postEvent(9);
    EXPECT_TRUE(target.events.empty()); // only the loop delivers
    manual.loop.pump();
    EXPECT_EQ(target.events, (std::vector<uint32_t>{7, 7, 9}));
}

TEST_F(AsyncEvents, NothingReachesATargetGoneBeforeDispatch)
{
    auto* doomed = new AsyncRecorder;
    AsyncRecorder survivor;
    doomed->postEvent(1);
    survivor.postEvent(20);
    delete doomed;
    manual.loop.pump(); // the freed object is not touched (ASan would see it)
    EXPECT_EQ(survivor.events, std::vector<uint32_t>{20});
}

TEST_F(AsyncEvents, ReleasedHandleDropsPendingEventsWhileTheObjectLives)
{
    AsyncRecorder target;
    target.postEvent(3);
    target.releaseAsyncHandle();
    target.releaseAsyncHandle(); // twice: nothing more
    AsyncEventTargetImpl::releaseHandle(987654321); // unknown: nothing
    manual.loop.pump();
    EXPECT_TRUE(target.events.empty());
    ReleasingTarget derived; // releases in its own destructor, then the base's is a no-op
}

TEST_F(AsyncEvents, ForeignMarkersAreNotDispatched)
{
    AsyncRecorder target;
    DETAIL::PlatformEventPosix foreign;
    foreign.eventClass = fourCC("asyn");
    foreign.eventKind = fourCC("krzk");
    foreign.param[0] = target.getAsyncHandle();
    foreign.param[1] = 5;
    foreign.param[2] = 0x1234;
    // The handle inside is a live one, so a missing target cannot be the reason the event is
    // refused.
    EXPECT_FALSE(manual.loop.sendEvent(foreign));
    EXPECT_TRUE(target.events.empty());
}

TEST_F(AsyncEvents, PostsOutsideInitAndDeInitAreDropped)
{
    AsyncRecorder target;
    target.postEvent(1); // delivered
    AsyncEventTargetImpl::deInit();
    EXPECT_FALSE(AsyncEventTargetImpl::isActive());
    target.postEvent(20); // after the end: not queued
    EXPECT_EQ(manual.loop.getPendingPostCount(), 1u);
    manual.loop.pump(); // the post made before the end finds no handler
    AsyncEventTargetImpl::init();
    // The first pump already consumed the early post, so switching delivery on again does not
    // bring it back.
    manual.loop.pump();
    EXPECT_TRUE(target.events.empty());
    target.postEvent(3);
    manual.loop.pump();
    EXPECT_EQ(target.events, std::vector<uint32_t>{3});
}

TEST_F(AsyncEvents, TargetsMayComeAndGoInsideADelivery)
{
    struct Spawner : AsyncEventTarget<EventTarget> {
        bool onEvent(uint32_t, EventData*) override
        {
            child = std::make_unique<AsyncRecorder>();
            child->postEvent(4);
            return true;
        }
        std::unique_ptr<AsyncRecorder> child;
    } spawner;
    spawner.postEvent(1);
    manual.loop.pump();
    ASSERT_TRUE(spawner.child);
    // The child posted while the first pump was running, so its event may still be queued at this
    // point.
    manual.loop.pump();
    EXPECT_EQ(spawner.child->events, std::vector<uint32_t>{4});
}

}  // namespace AsyncEventTarget_test
