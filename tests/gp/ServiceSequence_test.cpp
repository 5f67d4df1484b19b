/*
 * Tests a sequence that starts services in table order and stops them in a separately given order.
 * The fake services append "+n" or "-n" to a shared log, so one string comparison checks both
 * which calls were made and their order. SetUp clears the log and the failure settings before each
 * test.
 */
#include "gp/src/Common/ServiceSequence_GP.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>

namespace ServiceSequence_test {

using QZ::GP::DETAIL::ServiceSequence;

namespace {

std::string s_log;
int s_failAt = -1;  // index of the service whose start answers false
int s_throwAt = -1; // index of the service whose start throws

template <int N>
bool startN()
{
    // Both checks come before the log entry, so a start that fails leaves no "+" behind. At -1
    // neither setting matches a service.
    if (N == s_throwAt)
        throw std::runtime_error("start failed");
    if (N == s_failAt)
        return false;
    s_log += "+" + std::to_string(N);
    return true;
}

template <int N>
void stopN()
{
    s_log += "-" + std::to_string(N);
}

// Three services started in order 0 1 2, plus 3 started elsewhere; stopped
// as 3 1 2 0 (not the reverse).
const ServiceSequence::tService kServices[] = {
    {"zero", &startN<0>, &stopN<0>},
    {"one", &startN<1>, &stopN<1>},
    {"two", &startN<2>, &stopN<2>},
    {"elsewhere", nullptr, &stopN<3>},
};
// These are indexes into kServices.
const size_t kStopOrder[] = {3, 1, 2, 0};

class ServiceSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_log.clear();
        s_failAt = -1;
        s_throwAt = -1;
    }
    ServiceSequence m_sequence{kServices, std::size(kServices), kStopOrder, std::size(kStopOrder)};
};

} // namespace

TEST_F(ServiceSequenceTest, StartsInOrderAndStopsInStopOrder)
{
    EXPECT_TRUE(m_sequence.start());
    EXPECT_EQ(s_log, "+0+1+2");
    m_sequence.stop();
    EXPECT_EQ(s_log, "+0+1+2-3-1-2-0");
    // Started again after a stop.
    s_log.clear();
    EXPECT_TRUE(m_sequence.start());
    m_sequence.stop();
    EXPECT_EQ(s_log, "+0+1+2-3-1-2-0");
}

// start cleans up after itself when service 2 fails. Service 2 is skipped because it never
// started, while 3 has no start function and is stopped regardless.
TEST_F(ServiceSequenceTest, FailureStopsOnlyWhatWasStarted)
{
    s_failAt = 2;
    EXPECT_FALSE(m_sequence.start());
    EXPECT_EQ(s_log, "+0+1-3-1-0");
    EXPECT_FALSE(m_sequence.isRunning(0));
}

// The exception does not leave start, which returns false and stops service 0.
TEST_F(ServiceSequenceTest, ThrowingStartCountsAsFailure)
{
    s_throwAt = 1;
    EXPECT_FALSE(m_sequence.start());
    EXPECT_EQ(s_log, "+0-3-0");
}

TEST_F(ServiceSequenceTest, StopWithoutStartStopsOnlyTheOutsideService)
{
    m_sequence.stop();
    EXPECT_EQ(s_log, "-3");
}

}  // namespace ServiceSequence_test
