// What the editor writes to the host, under Xvfb: korvane-uihost plays a
// quiet sine through the plug-in while its script loads presets, automates
// controls from the host's side and clicks the editor. The host's log shows
// every port write and every grab: a write comes only inside a grab and
// release of its port (a gesture of the user), never to echo a change the
// host, a preset or the plug-in itself made.
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace UserWritesInHost_test {

using editor_test::at;
using editor_test::HostLine;
using editor_test::HostLog;

namespace {

// Audio In's noise gate switch ("Gate") and the tool bar's "Undo", in the
// opening rack of the 1200-pixel-wide editor.
const std::string kGateSwitch = "452,133";
const std::string kUndoButton = "992,42";
// The host's control of the first tape deck's Record ("TapeDeck 1 Record").
const std::string kDeckRecord = "set:slot238";

// Every write of the log lies between a grab and the release of its port.
::testing::AssertionResult writesInsideGestures(const HostLog& log)
{
    std::map<unsigned, bool> grabbed;
    for (size_t i = 0; i < log.lines.size(); ++i) {
        const HostLine& line = log.lines[i];
        if (line.kind == "touch")
            grabbed[line.port] = line.value != 0.0;
        else if (line.kind == "write" && !grabbed[line.port])
            return ::testing::AssertionFailure() << "line " << i << ": write " << line.port << " " << line.value
                                                 << " outside a grab of the port";
    }
    return ::testing::AssertionSuccess();
}

// The grabs (touch … 1) of a port, in order.
std::vector<const HostLine*> grabsOf(const HostLog& log, unsigned port)
{
    std::vector<const HostLine*> grabs;
    for (const HostLine* touch : log.all("touch"))
        if (touch->port == port && touch->value != 0.0)
            grabs.push_back(touch);
    return grabs;
}

class UserWritesInHost : public editor_test::UiHostTest {};

} // namespace

// Program changes (the preset volume of each preset goes to Audio Out) and
// the host's automation of a tape deck's Record (the deck sets its own
// controls as it starts and stops) with the editor open: the host hears no
// write at all.
TEST_F(UserWritesInHost, PresetLoadsAndHostAutomationWriteNothing)
{
    const struct {
        const char* name;
        std::vector<std::string> script;
    } cases[] = {
        {"program changes", {at(1.0, "midi:C0,01"), at(1.5, "midi:C0,02"), at(2.0, "midi:C0,00")}},
        {"automated Record",
         {at(1.0, kDeckRecord + "=1"), at(1.6, kDeckRecord + "=0"), at(2.0, kDeckRecord + "=1"),
          at(2.4, kDeckRecord + "=0")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostLog log = editor_test::runUiHost(c.script, 3.0);
        ASSERT_EQ(log.status, 0);
        EXPECT_TRUE(writesInsideGestures(log));
        EXPECT_TRUE(log.all("write").empty());
        EXPECT_TRUE(log.all("touch").empty());
    }
}

// A click on a switch is a gesture of its own: a grab, the write, the
// release of its port; so is the tool bar's undo of that click.
TEST_F(UserWritesInHost, AClickAndItsUndoAreGesturesOfTheirOwn)
{
    const HostLog log = editor_test::runUiHost(
        {at(1.0, "click:" + kGateSwitch), at(1.6, "move:600,10"), at(2.0, "click:" + kUndoButton)}, 3.0);
    ASSERT_EQ(log.status, 0);
    EXPECT_TRUE(writesInsideGestures(log));
    const std::vector<const HostLine*> writes = log.all("write");
    ASSERT_EQ(writes.size(), 2u) << "the click and its undo";
    EXPECT_EQ(writes[0]->port, writes[1]->port);
    EXPECT_NE(writes[0]->value, writes[1]->value) << "the undo writes the value before the click";
    EXPECT_EQ(grabsOf(log, writes[0]->port).size(), 2u);
    EXPECT_EQ(log.all("touch").size(), 4u) << "two grabs, two releases";
}

} // namespace UserWritesInHost_test
