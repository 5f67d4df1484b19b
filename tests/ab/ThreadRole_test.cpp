// A thread's role: scopes nest and give the role back at their end, and each
// thread sees only the roles its own scopes gave it.
#include "ab/src/ThreadRole_AB.h"

#include <gtest/gtest.h>

#include <thread>

namespace ThreadRole_test {

using namespace QZ::AB;

// The middle scope holds a different role from both its neighbours, so each closing brace has a
// visible change to undo.
TEST(ThreadRole, NestedScopesGiveEachPreviousRoleBack)
{
    ASSERT_EQ(ThreadRole::current(), eThreadOther);
    {
        const ThreadRole::Scope audio(eThreadAudio);
        EXPECT_EQ(ThreadRole::current(), eThreadAudio);
        {
            const ThreadRole::Scope ui(eThreadUI);
            EXPECT_EQ(ThreadRole::current(), eThreadUI);
            {
                // eThreadAudio is already held two levels out. Leaving this scope must bring back
                // eThreadUI, so a scope has to restore what it replaced, not a fixed default.
                const ThreadRole::Scope again(eThreadAudio);
                EXPECT_EQ(ThreadRole::current(), eThreadAudio);
            }
            EXPECT_EQ(ThreadRole::current(), eThreadUI);
        }
        EXPECT_EQ(ThreadRole::current(), eThreadAudio);
    }
    EXPECT_EQ(ThreadRole::current(), eThreadOther);
}

TEST(ThreadRole, AnotherThreadsScopesLeaveThisThreadsRole)
{
    const ThreadRole::Scope audio(eThreadAudio);
    // Each variable starts at a value its expectation rejects, so a read that never happened fails
    // the test.
    eThread seenAtStart = eThreadAudio, seenInScope = eThreadOther, seenAtEnd = eThreadAudio;
    std::thread other([&] {
        seenAtStart = ThreadRole::current();
        {
            const ThreadRole::Scope ui(eThreadUI);
            seenInScope = ThreadRole::current();
        }
        seenAtEnd = ThreadRole::current();
    });
    // The join orders the other thread's writes before the reads below; without it they would
    // race.
    other.join();
    EXPECT_EQ(seenAtStart, eThreadOther);
    EXPECT_EQ(seenInScope, eThreadUI);
    EXPECT_EQ(seenAtEnd, eThreadOther);
    EXPECT_EQ(ThreadRole::current(), eThreadAudio);
}

} // namespace ThreadRole_test
