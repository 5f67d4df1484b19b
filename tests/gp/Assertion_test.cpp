/*
 * Exercises the assertion failure path in both its modes, then the length limit of the debug
 * trace. Unhosted, a failure runs the handlers around its message and exits with status 1, so
 * those cases are death tests; hosted, it throws AssertionFailure and the test goes on. Caption,
 * handlers and hosted mode are state shared by the whole process, so a test that sets them here in
 * the test process puts them back.
 */
#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Common/DebugTrace_GP.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace Assertion_test {

using QZ::GP::Assertion;

namespace {

// The markers go to stderr because that is the stream a death test matches, which lets them show
// the order of the calls.
void preHandler()
{
    std::fputs("<pre>\n", stderr);
}

void terminationHandler()
{
    std::fputs("<term>\n", stderr);
}

// Fails while the outer failure is still being handled, which is how the nested case is provoked.
void failingPreHandler()
{
    QZ::GP::Assertion::DoFail("inner", 2, "second");
}

} // namespace

TEST(Assertion, CaptionDefaultsAndReturnsPrevious)
{
    EXPECT_STREQ(Assertion::getCaption(), "QZ GP Library Runtime Error");
    static const char mine[] = "Korvane";
    // With no caption set the previous value is null, not the default text that getCaption
    // returns.
    EXPECT_EQ(Assertion::setCaption(mine), nullptr);
    EXPECT_STREQ(Assertion::getCaption(), "Korvane");
    EXPECT_EQ(Assertion::setCaption(nullptr), mine);
}

TEST(Assertion, HandlersReturnThePreviousOne)
{
    EXPECT_EQ(Assertion::setPreHandler(preHandler), nullptr);
    EXPECT_EQ(Assertion::setPreHandler(nullptr), preHandler);
    EXPECT_EQ(Assertion::setTerminationHandler(terminationHandler), nullptr);
    EXPECT_EQ(Assertion::setTerminationHandler(nullptr), terminationHandler);
}

TEST(Assertion, TextWithAndWithoutMessageAndCut)
{
    char text[Assertion::kMaxTextLength + 1];
    Assertion::formatText(text, "x", 7, nullptr);
    EXPECT_STREQ(text, "Error x:7");
    Assertion::formatText(text, "gp/src/Common/Init_GP", 12, "Invalid Form resource version!");
    EXPECT_STREQ(text, "Error gp/src/Common/Init_GP:12\n\nInvalid Form resource version!");
    const std::string longMessage(2000, 'm');
    Assertion::formatText(text, "f", 1, longMessage.c_str());
    // "Error f:1" and two newlines are 11 characters, so the full text would be 2011; it is cut to
    // 1023, leaving room for the terminator.
    EXPECT_EQ(std::strlen(text), 1023u);
}

TEST(AssertionDeathTest, FailCallsHandlersAroundTheBoxAndExitsWithOne)
{
    // The statement runs in a child process, so the handlers set there do not reach the check
    // after it.
    EXPECT_EXIT(
        {
            Assertion::setPreHandler(preHandler);
            Assertion::setTerminationHandler(terminationHandler);
            Assertion::DoFail("x", 7, nullptr);
        },
        ::testing::ExitedWithCode(1), "^<pre>\nError x:7\n\\[OK\\]\n<term>\n$");
    EXPECT_EXIT(QZ_GP_ASSERT(1 == 2, "broken"), ::testing::ExitedWithCode(1), "Error .*:[0-9]+\n\nbroken");
}

TEST(AssertionDeathTest, FailureInsideAFailureBreaksOnceAndReportsItself)
{
    // The anchored pattern holds only the inner failure: neither the outer message nor the
    // termination handler's marker may appear.
    EXPECT_EXIT(
        {
            Assertion::setPreHandler(failingPreHandler);
            Assertion::setTerminationHandler(terminationHandler);
            Assertion::DoFail("outer", 1, "first");
        },
        ::testing::ExitedWithCode(1), "^Debugger break requested \\(no debugger attached\\)\nError inner:2\n\nsecond\n$");
}

TEST(Assertion, HostedAFailureRefusesTheCallAndIsWrittenOncePerPlace)
{
    Assertion::setHosted(true);
    Assertion::setPreHandler(preHandler);
    Assertion::setTerminationHandler(terminationHandler);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int refused = 0;
    // Repeats both places so that throwing and reporting can be told apart: 3 rounds of 2 lines
    // give 6 exceptions but only two lines of output.
    for (int round = 0; round < 3; ++round) {
        for (int line : {11, 12}) {
            try {
                Assertion::DoFail("/build/somewhere/src/Part_GP.cpp", line, "broken");
            } catch (const QZ::GP::AssertionFailure& failure) {
                ++refused;
                EXPECT_STREQ(failure.what(), ("internal check failed at Part_GP.cpp:" + std::to_string(line) +
                                              ": broken").c_str());
            }
        }
    }
    // A third place, in this file; its expected text below stops before the line number, which
    // moves with edits.
    EXPECT_THROW(QZ_GP_ASSERT(1 == 2, nullptr), QZ::GP::AssertionFailure);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string output = ::testing::internal::GetCapturedStdout();
    Assertion::setHosted(false);
    Assertion::setPreHandler(nullptr);
    Assertion::setTerminationHandler(nullptr);
    EXPECT_EQ(refused, 6);
    // Each place once, by its file's name alone; nothing on standard output,
    // no handler ran.
    EXPECT_EQ(errors.find("korvane: internal check failed at Part_GP.cpp:11: broken\n"
                          "korvane: internal check failed at Part_GP.cpp:12: broken\n"
                          "korvane: internal check failed at Assertion_test.cpp:"),
              0u)
        << errors;
    EXPECT_EQ(errors.find('/'), std::string::npos) << errors;
    EXPECT_EQ(errors.find("<pre>"), std::string::npos);
    EXPECT_EQ(output, "");
}

TEST(DebugTrace, CutsAt511Characters)
{
    const std::string text(600, 'a');
    ::testing::internal::CaptureStdout();
    const int written = QZ::GP::DebugTrace::outputString("%s", text.c_str());
    // Flushed so that buffered text reaches the capture before it is read.
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string(511, 'a'));
    EXPECT_EQ(written, 511);

    ::testing::internal::CaptureStdout();
    QZ::GP::DebugTrace::outputString("%d-%s", 42, "x");
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "42-x");
}

}  // namespace Assertion_test
