// The texts queued for the user (UIDatabaseBase::showMessage) since the
// last call, oldest first; the queue is left empty.
//
// The queue is the process's: a message an earlier test left (a worker's
// late report) would reach the next test's checks. Every test program that
// includes this header starts each test with the queue empty.
#pragma once

#include "src/database/UIDatabaseBase_DB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane_test {

inline std::vector<std::string> takeUserMessages()
{
    std::vector<std::string> texts;
    std::string text;
    while (QZ::VANE::DB::UIDatabaseBase::getMessageToShow(text))
        texts.push_back(text);
    return texts;
}

class UserMessagesOfEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::string text;
        while (QZ::VANE::DB::UIDatabaseBase::getMessageToShow(text)) {
        }
    }
};

// Registered once per program, before the tests run (the listener list owns it).
inline const bool kUserMessagesOfEachTest = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new UserMessagesOfEachTest);
    return true;
}();

} // namespace korvane_test
