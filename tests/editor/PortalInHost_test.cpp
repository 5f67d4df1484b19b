// The desktop's file chooser in a host under Xvfb: the test starts a
// session bus of its own (dbus-daemon) and a stand-in of the XDG desktop
// portal's FileChooser on it, and korvane-uihost's editor is told that bus.
// The head deck's OPEN then asks the portal (its title, the editor's window,
// the audio types as filters), the host keeps running while the portal's
// "dialog" is up, and the file the portal answers is loaded; a cancel loads
// nothing; a bus without a portal gets the editor's own chooser.
#include "editor/MonoWav.h"
#include "editor/PngFile.h"
#include "editor/ToolStateTtl.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PortalInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::HostLog;
using editor_test::Png;

namespace {

// The head deck (the opening rack's first tape deck): its OPEN button and
// its file line; the editor's own chooser stands centred over the editor.
const std::string kDeckOpen = "click:528,293";
constexpr int kFileLeft = 244, kFileTop = 232, kFileRight = 486, kFileBottom = 248;
constexpr int kChooserX = 344, kChooserY = 124;
constexpr uint32_t kChooserFace = 0x24272Cu;
// The Param EQ's preset menu button and, in the opened menu, its "save
// as..." line, in the tool state "param-eq".
const std::string kPresetMenu = "click:600,551", kPresetSaveAs = "click:618,602";

// A session bus of the test's own: a dbus-daemon on a socket in a folder of
// its own, ended with the test.
class PrivateBus {
public:
    PrivateBus()
    {
        m_folder = fs::temp_directory_path() / ("portal-bus-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        const fs::path config = m_folder / "bus.conf";
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << (m_folder / "bus").string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execlp("dbus-daemon", "dbus-daemon", "--nofork", "--print-address", ("--config-file=" + config.string()).c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char buffer[512] = {};
        const ssize_t got = m_pid > 0 ? ::read(out[0], buffer, sizeof buffer - 1) : -1;
        ::close(out[0]);
        if (got > 0) {
            m_address.assign(buffer, size_t(got));
            while (!m_address.empty() && (m_address.back() == '\n' || m_address.back() == '\r'))
                m_address.pop_back();
        }
    }
    ~PrivateBus()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return m_address; }

private:
    fs::path m_folder;
    pid_t m_pid = -1;
    std::string m_address;
};

// What the stand-in portal heard of a request.
struct Heard {
    std::string method, parentWindow, title;
    std::vector<std::string> filterLabels, patterns;
    bool directory = false; // a folder is asked for
};

// The portal's FileChooser (version 3) on the private bus, in a thread of
// the test: it answers each OpenFile with a request handle, then after a
// delay the request's Response (the given URI, or a cancel).
class StandInPortal {
public:
    StandInPortal(const std::string& address, std::string answerURI, std::chrono::milliseconds delay)
        : m_answerURI(std::move(answerURI)), m_delay(delay)
    {
        DBusError error;
        dbus_error_init(&error);
        m_pBus = dbus_connection_open_private(address.c_str(), &error);
        if (m_pBus != nullptr && dbus_bus_register(m_pBus, &error) &&
            dbus_bus_request_name(m_pBus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            m_thread = std::thread([this] { serve(); });
        dbus_error_free(&error);
    }
    ~StandInPortal()
    {
        m_bStop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        if (m_pBus != nullptr) {
            dbus_connection_close(m_pBus);
            dbus_connection_unref(m_pBus);
        }
    }
    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;

    bool isServing() const { return m_thread.joinable(); }
    std::vector<Heard> heard()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_heard;
    }

private:
    void serve()
    {
        std::string pendingPath;
        auto answerAt = std::chrono::steady_clock::time_point::max();
        while (!m_bStop.load()) {
            dbus_connection_read_write(m_pBus, 20);
            while (DBusMessage* message = dbus_connection_pop_message(m_pBus)) {
                if (dbus_message_is_method_call(message, "org.freedesktop.DBus.Properties", "Get"))
                    replyVersion(message);
                else if (dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "OpenFile") ||
                         dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "SaveFile")) {
                    pendingPath = replyRequest(message);
                    answerAt = std::chrono::steady_clock::now() + m_delay;
                }
                dbus_message_unref(message);
            }
            if (!pendingPath.empty() && std::chrono::steady_clock::now() >= answerAt) {
                respond(pendingPath);
                pendingPath.clear();
            }
        }
    }
    void replyVersion(DBusMessage* call)
    {
        DBusMessage* reply = dbus_message_new_method_return(call);
        DBusMessageIter args, variant;
        dbus_message_iter_init_append(reply, &args);
        dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "u", &variant);
        const dbus_uint32_t version = 3;
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &version);
        dbus_message_iter_close_container(&args, &variant);
        dbus_connection_send(m_pBus, reply, nullptr);
        dbus_message_unref(reply);
    }
    // Records the call and answers its request's handle.
    std::string replyRequest(DBusMessage* call)
    {
        Heard heard;
        heard.method = dbus_message_get_member(call);
        std::string token;
        DBusMessageIter args;
        dbus_message_iter_init(call, &args);
        const char* text = nullptr;
        dbus_message_iter_get_basic(&args, &text);
        heard.parentWindow = text;
        dbus_message_iter_next(&args);
        dbus_message_iter_get_basic(&args, &text);
        heard.title = text;
        dbus_message_iter_next(&args);
        DBusMessageIter dict;
        dbus_message_iter_recurse(&args, &dict);
        for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
            DBusMessageIter entry, value;
            dbus_message_iter_recurse(&dict, &entry);
            const char* key = nullptr;
            dbus_message_iter_get_basic(&entry, &key);
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &value);
            if (std::string(key) == "handle_token") {
                dbus_message_iter_get_basic(&value, &text);
                token = text;
            } else if (std::string(key) == "filters") {
                readFilters(value, heard);
            } else if (std::string(key) == "directory") {
                dbus_bool_t directory = false;
                dbus_message_iter_get_basic(&value, &directory);
                heard.directory = directory != 0;
            }
        }
        std::string sender = dbus_message_get_sender(call) + 1; // no ':'
        for (char& c : sender)
            if (c == '.')
                c = '_';
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        DBusMessage* reply = dbus_message_new_method_return(call);
        const char* handle = path.c_str();
        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
        dbus_connection_send(m_pBus, reply, nullptr);
        dbus_message_unref(reply);
        std::lock_guard<std::mutex> hold(m_lock);
        m_heard.push_back(heard);
        return path;
    }
    static void readFilters(DBusMessageIter& value, Heard& heard)
    {
        DBusMessageIter list;
        dbus_message_iter_recurse(&value, &list);
        for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&list)) {
            DBusMessageIter filter, patterns;
            dbus_message_iter_recurse(&list, &filter);
            const char* label = nullptr;
            dbus_message_iter_get_basic(&filter, &label);
            heard.filterLabels.push_back(label);
            dbus_message_iter_next(&filter);
            dbus_message_iter_recurse(&filter, &patterns);
            for (; dbus_message_iter_get_arg_type(&patterns) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&patterns)) {
                DBusMessageIter one;
                dbus_message_iter_recurse(&patterns, &one);
                dbus_message_iter_next(&one);
                const char* pattern = nullptr;
                dbus_message_iter_get_basic(&one, &pattern);
                heard.patterns.push_back(pattern);
            }
        }
    }
    void respond(const std::string& path)
    {
        DBusMessage* signal = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
        DBusMessageIter args, dict, entry, variant, uris;
        dbus_message_iter_init_append(signal, &args);
        const dbus_uint32_t response = m_answerURI.empty() ? 1 : 0;
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &response);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
        if (!m_answerURI.empty()) {
            dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            const char* key = "uris";
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
            dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
            const char* uri = m_answerURI.c_str();
            dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &uri);
            dbus_message_iter_close_container(&variant, &uris);
            dbus_message_iter_close_container(&entry, &variant);
            dbus_message_iter_close_container(&dict, &entry);
        }
        dbus_message_iter_close_container(&args, &dict);
        dbus_connection_send(m_pBus, signal, nullptr);
        dbus_message_unref(signal);
        dbus_connection_flush(m_pBus);
    }

    DBusConnection* m_pBus = nullptr;
    std::string m_answerURI;
    std::chrono::milliseconds m_delay;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<Heard> m_heard;
};

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("portal-in-host-" + name); }

Png readShot(const fs::path& path)
{
    Png png;
    if (!editor_test::readPng(path, png))
        ADD_FAILURE() << "no screenshot " << path;
    return png;
}

// The pixels of the skinned chooser's type row ("Type:" and its menu button)
// that are not the chooser's face.
size_t typeRowInk(const Png& chooser)
{
    size_t ink = 0;
    for (uint32_t pixel : chooser.area(kChooserX + 6, kChooserY + 302, kChooserX + 506, kChooserY + 328))
        ink += pixel != kChooserFace ? 1 : 0;
    return ink;
}

class PortalInHost : public editor_test::UiHostTest {
protected:
    void SetUp() override
    {
        UiHostTest::SetUp();
        if (IsSkipped())
            return;
        if (m_bus.address().empty())
            GTEST_SKIP() << "no dbus-daemon to start a session bus";
    }
    PrivateBus m_bus;
};

} // namespace

// The portal's dialog stays up a second: meanwhile the host's scheduled
// MIDI step runs on time and its level lines keep coming; the portal heard
// an OpenFile with the editor's window as parent, a title, and the audio
// types as filters; the file it answered is loaded (the deck's file line
// changes). A cancel changes nothing.
TEST_F(PortalInHost, TheDesktopsChooserAnswersWithoutStoppingTheHost)
{
    const fs::path take = fs::temp_directory_path() / ("portal-take-" + std::to_string(::getpid()) + ".wav");
    editor_test::writeMonoWav(take, 24000, [](uint32_t i) { return 0.1 * std::sin(2.0 * M_PI * 220.0 * i / 48000.0); });
    const struct {
        const char* name;
        std::string uri;
        bool loads;
    } cases[] = {{"chosen", "file://" + take.string(), true}, {"cancelled", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInPortal portal(m_bus.address(), c.uri, std::chrono::milliseconds(1000));
        ASSERT_TRUE(portal.isServing());
        const fs::path before = shot(std::string(c.name) + "-before"), after = shot(c.name);
        const HostLog log = editor_test::runUiHost({at(0.8, "shot:" + before.string()), at(1.0, kDeckOpen),
                                                    at(1.5, "midi:FE"), at(3.0, "shot:" + after.string())},
                                                   3.2, "", "DBUS_SESSION_BUS_ADDRESS='" + m_bus.address() + "'");
        ASSERT_EQ(log.status, 0);
        const std::vector<Heard> heard = portal.heard();
        ASSERT_EQ(heard.size(), 1u) << "one request to the portal";
        EXPECT_EQ(heard[0].method, "OpenFile");
        EXPECT_EQ(heard[0].parentWindow.rfind("x11:", 0), 0u) << heard[0].parentWindow;
        EXPECT_FALSE(heard[0].title.empty());
        EXPECT_NE(std::find(heard[0].patterns.begin(), heard[0].patterns.end(), "*.[wW][aA][vV]"), heard[0].patterns.end());
        const editor_test::HostLine* midi = log.first("midi");
        ASSERT_NE(midi, nullptr);
        EXPECT_LT(midi->time, 1.9) << "the host's step ran while the portal's dialog was up";
        EXPECT_FALSE(std::isnan(log.level(1.2, 1.9))) << "level lines came meanwhile";
        const Png a = readShot(before), b = readShot(after);
        EXPECT_EQ(a.area(kFileLeft, kFileTop, kFileRight, kFileBottom) != b.area(kFileLeft, kFileTop, kFileRight, kFileBottom),
                  c.loads)
            << "the deck's file line";
        EXPECT_NE(b.at(kChooserX, kChooserY), kChooserFace) << "the editor's own chooser stayed away";
    }
    fs::remove(take);
}

// A session bus without a portal: the editor's own chooser comes.
TEST_F(PortalInHost, WithoutAPortalTheEditorsOwnChooserComes)
{
    const fs::path up = shot("no-portal");
    const HostLog log = editor_test::runUiHost({at(1.0, kDeckOpen), at(1.8, "screen:" + up.string()),
                                                at(2.0, "move:600,320"), at(2.2, "key:Escape")},
                                               2.6, "", "DBUS_SESSION_BUS_ADDRESS='" + m_bus.address() + "'");
    ASSERT_EQ(log.status, 0);
    const Png chooser = readShot(up);
    EXPECT_EQ(chooser.at(kChooserX, kChooserY), kChooserFace);
    EXPECT_GT(typeRowInk(chooser), 200u) << "a file is opened by its type: the type menu shows";
}

// A panel's preset stored with no folder for component presets chosen yet
// asks for that folder, saying so: the portal hears a folder question titled
// "select folder for component templates..."; the folder it answers gets the
// preset. Without a portal the editor's own chooser comes, its caption line
// drawn.
TEST_F(PortalInHost, APanelPresetsFirstSaveAsksForTheComponentPresetsFolder)
{
    const fs::path state =
        editor_test::toolStateTtl(buildFolder() / "tools" / "tool-states" / "korvane-tool-state", "param-eq");
    ASSERT_FALSE(state.empty());
    const fs::path folder = fs::temp_directory_path() / ("portal-presets-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Each run with preferences of its own: no folder chosen yet.
    const fs::path preferences = fs::temp_directory_path() / ("portal-preferences-" + std::to_string(::getpid()));
    const auto savePreset = [&](const std::vector<std::string>& more) {
        fs::remove_all(preferences);
        fs::create_directories(preferences);
        std::vector<std::string> script = {at(1.0, kPresetMenu), at(1.5, kPresetSaveAs), at(2.0, "key:Return")};
        script.insert(script.end(), more.begin(), more.end());
        return editor_test::runUiHost(script, 3.4, "--state '" + state.string() + "'",
                                      "XDG_CONFIG_HOME='" + preferences.string() + "' DBUS_SESSION_BUS_ADDRESS='" +
                                          m_bus.address() + "'");
    };
    {
        StandInPortal portal(m_bus.address(), "file://" + folder.string(), std::chrono::milliseconds(300));
        ASSERT_TRUE(portal.isServing());
        ASSERT_EQ(savePreset({}).status, 0);
        const std::vector<Heard> heard = portal.heard();
        ASSERT_EQ(heard.size(), 1u) << "one request to the portal";
        EXPECT_EQ(heard[0].method, "OpenFile");
        EXPECT_TRUE(heard[0].directory) << "a folder is asked for";
        EXPECT_EQ(heard[0].title, "select folder for component templates...");
        size_t stored = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            stored += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(stored, 1u) << "the preset went into the chosen folder";
    }
    const fs::path up = shot("preset-folder-chooser");
    ASSERT_EQ(savePreset({at(2.8, "screen:" + up.string()), at(3.0, "move:600,320"), at(3.1, "key:Escape")}).status, 0);
    const Png chooser = readShot(up);
    EXPECT_EQ(chooser.at(kChooserX, kChooserY), kChooserFace) << "the editor's own chooser";
    size_t caption = 0;
    for (uint32_t pixel : chooser.area(kChooserX + 6, kChooserY + 2, kChooserX + 200, kChooserY + 20))
        caption += pixel != kChooserFace ? 1 : 0;
    EXPECT_GT(caption, 60u) << "its first line says what it is for";
    EXPECT_EQ(typeRowInk(chooser), 0u) << "a folder has no type: no type menu";
    fs::remove_all(folder);
    fs::remove_all(preferences);
}

} // namespace PortalInHost_test
