// A key typed into the stand-alone program's window under Xvfb reaches the
// instance's engine: the computer key assigned to a switch through
// real-time control flips that switch at each press.
#include "support/DemoProcess.h"
#include "support/TestSupport.h"
#include "support/WaitUntil.h"
#include "support/WindowManagerMessage.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace EditorKeys_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path buildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The next line the program prints that starts with the text; empty when
// none comes in time (a bound for a loaded machine: the editor's first
// paint under the sanitizers comes before it reads the key).
std::string nextLine(korvane_test::DemoProcess& program, const std::string& start,
                     std::chrono::milliseconds limit = 40s)
{
    std::string found;
    return program.waitForLine(start, &found, limit) ? found : std::string();
}

// Types keys through the XTest extension (loaded at run time: this test
// program links only Xlib).
class KeyDriver {
public:
    explicit KeyDriver(const std::string& display)
        : m_pDisplay(XOpenDisplay(display.c_str())), m_pXtst(::dlopen("libXtst.so.6", RTLD_NOW))
    {
        if (m_pXtst != nullptr)
            m_fakeKey = reinterpret_cast<FakeKey>(::dlsym(m_pXtst, "XTestFakeKeyEvent"));
    }
    ~KeyDriver()
    {
        if (m_pDisplay != nullptr)
            XCloseDisplay(m_pDisplay);
        if (m_pXtst != nullptr)
            ::dlclose(m_pXtst);
    }
    bool isReady() const { return m_pDisplay != nullptr && m_fakeKey != nullptr; }

    // Gives the window the keyboard once the server shows it.
    bool focus(Window window)
    {
        const bool shown = test_support::waitUntil(
            5s,
            [&] {
                XWindowAttributes attributes{};
                return XGetWindowAttributes(m_pDisplay, window, &attributes) && attributes.map_state == IsViewable;
            },
            test_support::pauseBetweenPolls(10ms));
        if (!shown)
            return false;
        XSetInputFocus(m_pDisplay, window, RevertToParent, CurrentTime);
        XSync(m_pDisplay, False);
        return true;
    }
    void type(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(m_pDisplay, symbol);
        m_fakeKey(m_pDisplay, code, True, CurrentTime);
        m_fakeKey(m_pDisplay, code, False, CurrentTime);
        XSync(m_pDisplay, False);
    }
    // Asks the window to close, as a window manager does.
    void close(Window window)
    {
        test_support::sendWindowManagerMessage(m_pDisplay, window, "WM_DELETE_WINDOW");
    }

private:
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
    Display* m_pDisplay;
    void* m_pXtst;
    FakeKey m_fakeKey = nullptr;
};

// The value the program printed for its switch ("switch <id> <value>").
float switchValue(const std::string& line)
{
    char id[64] = {};
    float value = -1.0f;
    return std::sscanf(line.c_str(), "switch %63s %f", id, &value) == 2 ? value : -1.0f;
}

} // namespace

TEST(StandaloneEditorKeys, AKeyTypedIntoTheWindowFlipsTheSwitchAssignedToIt)
{
    uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
    if (!server.isRunning())
        GTEST_SKIP() << server.getFailure();
    const fs::path program = buildFolder() / "lv2" / "korvane.lv2" / "korvane-editor";
    ASSERT_TRUE(fs::exists(program)) << program;
    KeyDriver keys(server.getDisplayName());
    ASSERT_TRUE(keys.isReady());

    // Assigning the key is a learn of a new controller, whose notice would
    // hold the editor's input until the user ends it: this user turned the
    // notice off.
    const fs::path config = korvane_test::freshFolder("editor-keys") / "config";
    fs::create_directories(config / "com.quazar.Korvane2");
    std::ofstream(config / "com.quazar.Korvane2" / "preferences.txt") << "i\tImplicitLearnedInfo\t16\n";
    const korvane_test::ScopedEnv preferences("XDG_CONFIG_HOME", config.string());

    // The window layer codes a letter key as its capital.
    korvane_test::DemoProcess editor(server.getDisplayName(), {program.string(), "--seconds", "120", "--assign-key", "B"});
    const std::string first = nextLine(editor, "switch ");
    ASSERT_FALSE(first.empty());
    const float before = switchValue(first);
    ASSERT_TRUE(before == 0.0f || before == 1.0f) << first;
    const std::string windowLine = nextLine(editor, "window 0x");
    unsigned long window = 0;
    ASSERT_EQ(std::sscanf(windowLine.c_str(), "window 0x%lx", &window), 1);
    ASSERT_TRUE(keys.focus(Window(window)));

    keys.type(XK_b);
    const std::string flipped = nextLine(editor, "switch ");
    ASSERT_FALSE(flipped.empty()) << "the key did not reach the switch";
    EXPECT_EQ(switchValue(flipped), 1.0f - before);
    // The release changed nothing; the next press flips it back.
    keys.type(XK_b);
    const std::string back = nextLine(editor, "switch ");
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(switchValue(back), before);

    // A key assigned to nothing leaves the switch alone: after it, the
    // assigned key flips the switch once more, the window is closed, and the
    // program prints its window's size as its loop ends (every key handled,
    // each change printed before). A flip by the other key would show as a
    // second line, or as none where both came in one round.
    keys.type(XK_c);
    keys.type(XK_b);
    keys.close(Window(window));
    std::vector<std::string> changes;
    std::string line;
    while (!(line = nextLine(editor, "")).empty() && line.rfind("size ", 0) != 0)
        if (line.rfind("switch ", 0) == 0)
            changes.push_back(line);
    ASSERT_FALSE(line.empty()) << "the program's loop did not end with its window";
    ASSERT_EQ(changes.size(), 1u) << "the unassigned key flipped the switch";
    EXPECT_EQ(switchValue(changes[0]), 1.0f - before);
}

}  // namespace EditorKeys_test
