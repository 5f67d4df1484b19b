// korvane-uihost [--plugin mono|stereo] [--state F] [--save-state F]
//                [--input WAV] [--seconds S] [--reopen N] [--screenshot F.png]
//                [--at T:ACTION]...
//
// A host with an editor: a parent X window, the plug-in loaded through lilv
// and run on a thread (the WAV looped, else silence), and the plug-in's own
// UI embedded through suil and idled at 30 Hz. The audio and the script run
// on one clock that the idle rounds advance (ScriptClock): at real-time pace
// on a quiet machine, slower but with the same audio and idle calls between
// any two steps on a busy one; no round is shorter than its time on the
// clock, so the editor's timers see at least the time between two steps.
// The script holds while the plug-in's own threads have work in progress
// that a step asked for (PluginWork, ScriptTime). Prints the
// parent window's id ("window 0x…") for input tools, the editor's size, its
// first frame after each open ("first W H BARE": the parent's size and its
// pixels the editor left bare, read one round after the first idle call), a
// line per port write ("write PORT VALUE SYMBOL", the value then handed to
// the plug-in) and touch, the output level every 0.1 s ("level T DB", T
// on the script's time), the plug-in's answer whenever it changes ("work 1 T",
// "work 0 T") and the end of each hold ("held T ROUNDS").
// --at schedules, in the last round, XTest pointer and key input on the
// editor, a host-side control write, MIDI into the plug-in or a screenshot
// (see addSteps).
// --reopen closes and opens the editor N more times; --screenshot keeps
// the parent window's pixels at the end.
#include "tools/common/PicturePng.h"
#include "tools/korvane-uihost/RealTimeInput.h"
#include "tools/korvane-uihost/ScriptClock.h"
#include "tools/korvane-uihost/ScriptTime.h"
#include "tools/render/RenderHost.h"

#include "uia/src/Services/Picture_UIA.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <lilv/lilv.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = korvane_tools::RealTimeInput::kBlock;
constexpr double kRound = 1.0 / 30.0; // seconds of the script clock per idle round
constexpr unsigned long kParentBackground = 0x202020;
constexpr const char* kX11UI = "http://lv2plug.in/ns/extensions/ui#X11UI";

struct Options {
    std::string plugin = "stereo";
    std::string state;
    std::string saveState;
    std::string input;
    std::string screenshot;
    double seconds = 2.0;
    int reopen = 0;
    int instances = 1;
    std::vector<std::string> actions; // "T:ACTION"
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string number;
        if (a == "--plugin" ? !value(o.plugin)
            : a == "--state" ? !value(o.state)
            : a == "--save-state" ? !value(o.saveState)
            : a == "--input" ? !value(o.input)
            : a == "--screenshot" ? !value(o.screenshot)
            : a == "--seconds" ? !value(number) || (o.seconds = std::atof(number.c_str())) < 0.0
            : a == "--reopen" ? !value(number) || (o.reopen = std::atoi(number.c_str())) < 0
            : a == "--instances" ? !value(number) || (o.instances = std::atoi(number.c_str())) < 1 || o.instances > 8
            : a == "--at" ? !value(number) || (o.actions.push_back(number), false)
                              : true)
            return false;
    }
    return o.plugin == "mono" || o.plugin == "stereo";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Control values on their way from the host's loop (the editor's writes
// and scripted automation) to the audio thread, which hands them to the
// plug-in before its next block; NaN: nothing waiting.
class PendingControls {
public:
    explicit PendingControls(korvane_render::RenderHost& plugin)
        : m_plugin(plugin), m_values(plugin.getControls().size())
    {
        for (auto& v : m_values)
            v.store(kNone);
    }
    // The control of a port; -1 when the port is no control.
    int controlOfPort(uint32_t port) const
    {
        const auto& controls = m_plugin.getControls();
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i].index == port)
                return int(i);
        return -1;
    }
    void post(size_t control, float value) { m_values[control].store(value); }
    // On the audio thread, before a block.
    void apply()
    {
        for (size_t i = 0; i < m_values.size(); ++i)
            if (const float v = m_values[i].exchange(kNone); !std::isnan(v))
                m_plugin.setControlByIndex(i, v);
    }
    const std::string& symbol(size_t control) const { return m_plugin.getControls()[control].symbol; }

private:
    static constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    korvane_render::RenderHost& m_plugin;
    std::vector<std::atomic<float>> m_values;
};

// Scripted MIDI messages, made when the script is read; a step marks one
// due and the audio thread hands the due ones to the plug-in at the start of
// its next block, so it neither allocates nor waits.
class PendingMidi {
public:
    // The message's number for post.
    size_t add(std::vector<uint8_t> bytes)
    {
        m_messages.push_back(std::move(bytes));
        return m_messages.size() - 1;
    }
    // Called once the script is read, before the audio thread starts.
    void freeze() { m_due = std::vector<std::atomic<bool>>(m_messages.size()); }
    void post(size_t message) { m_due[message].store(true); }
    // On the audio thread, before a block.
    void apply(korvane_render::RenderHost& plugin)
    {
        for (size_t i = 0; i < m_due.size(); ++i)
            if (m_due[i].exchange(false))
                plugin.addMidi(0, m_messages[i]);
    }

private:
    std::vector<std::vector<uint8_t>> m_messages;
    std::vector<std::atomic<bool>> m_due;
};

// The first output channel's RMS level over about 0.1 s, each stamped by
// the audio thread with the time of its last frame on the script's clock
// (the seconds since the last round started; -1 before): a busy host loop
// neither loses a level nor shifts it to the time it gets round to printing
// it.
class OutputLevel {
public:
    struct Level {
        double time;
        float db;
    };

    // The script clock's time at which the last round started.
    void startClock(double start) { m_start.store(start, std::memory_order_release); }
    // The audio thread: no allocation, no lock.
    void add(const float* samples, uint32_t frames, double rate)
    {
        for (uint32_t i = 0; i < frames; ++i)
            m_sum += double(samples[i]) * double(samples[i]);
        m_frames += frames;
        m_total += frames;
        if (double(m_frames) < rate * 0.1)
            return;
        const uint32_t written = m_written.load(std::memory_order_relaxed);
        if (written - m_read.load(std::memory_order_acquire) < kRoom) {
            m_levels[written % kRoom] = {clockNow(rate), float(10.0 * std::log10(std::max(m_sum / double(m_frames), 1e-20)))};
            m_written.store(written + 1, std::memory_order_release);
        }
        m_sum = 0.0;
        m_frames = 0;
    }
    // The host's loop: the next level not yet taken.
    bool take(Level& level)
    {
        const uint32_t read = m_read.load(std::memory_order_relaxed);
        if (read == m_written.load(std::memory_order_acquire))
            return false;
        level = m_levels[read % kRoom];
        m_read.store(read + 1, std::memory_order_release);
        return true;
    }

private:
    static constexpr uint32_t kRoom = 256;

    double clockNow(double rate) const
    {
        const double start = m_start.load(std::memory_order_acquire);
        return start < 0.0 ? -1.0 : double(m_total) / rate - start;
    }

    double m_sum = 0.0;
    uint64_t m_frames = 0;
    uint64_t m_total = 0;
    Level m_levels[kRoom] = {};
    std::atomic<uint32_t> m_written{0}, m_read{0};
    std::atomic<double> m_start{-1.0};
};

// The host's own X errors (a request on the parent window after another
// program destroyed it) are logged; none ends the host.
int logXError(Display*, XErrorEvent* error)
{
    std::printf("x error %d\n", int(error->error_code));
    std::fflush(stdout);
    return 0;
}

// Destroys the parent window from a connection of its own at a time of the
// last round, on a thread of its own: it lands even while the editor runs a
// modal loop inside an idle call, as another program's act would. Its time
// is on the script's clock, which runs on in real time from the host loop's
// last round while the loop stands still.
class ParentDestroyer {
public:
    ~ParentDestroyer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    void schedule(double at) { m_at = at; }
    // Starts the clock with the last round.
    void start(::Window parent)
    {
        if (m_at < 0.0)
            return;
        clockAt(0.0);
        m_thread = std::thread([this, parent] {
            waitForTime();
            if (Display* display = XOpenDisplay(nullptr)) {
                XDestroyWindow(display, parent);
                XCloseDisplay(display);
            }
        });
    }
    // The host's loop: the last round's clock stands at seconds now.
    void clockAt(double seconds)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_clock = seconds;
        m_wall = std::chrono::steady_clock::now();
        m_moved.notify_all();
    }

private:
    void waitForTime()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            const auto due = m_wall + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(m_at - m_clock));
            if (std::chrono::steady_clock::now() >= due)
                return;
            m_moved.wait_until(lock, due);
        }
    }

    double m_at = -1.0;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_moved;
    double m_clock = 0.0;
    std::chrono::steady_clock::time_point m_wall;
};

// The plug-in's own work that the script waits for: its threads carry out
// what a step asked for (a program change's load, a preset search the
// editor started, a foot switch's way through the controller) after the
// step, and the plug-in answers whether such work is in progress (its
// program-state extension). A real host's user sees that work done within
// moments; on a busy machine those threads may lag the script by seconds,
// so the script holds while the answer is 1.
class PluginWork {
public:
    explicit PluginWork(const korvane_render::RenderHost& plugin) : m_plugin(plugin) {}

    // The plug-in's answer now (false without the entry: an older bundle,
    // which cannot tell; the script then never holds); each change
    // is logged, "work 1 T" and "work 0 T" (T on the script's time).
    bool inProgress(double scriptTime)
    {
        const bool working = m_plugin.isWorkInProgress();
        if (working != m_working)
            std::printf("work %d %.3f\n", working ? 1 : 0, scriptTime);
        m_working = working;
        return working;
    }

private:
    const korvane_render::RenderHost& m_plugin;
    bool m_working = false;
};

// The script's hold after a step: while the plug-in's work is in progress
// no step comes due. Work a step asks for has begun by the start of the
// second round after it (the editor handles a click in the idle call of
// the step's round, or at the latest of the next), so a step arms the hold
// for the starts of those two rounds; a hold then lasts while the work
// does. Work before the first step (the plug-in's own start) holds nothing:
// the input's audio runs on in held rounds, and a script times its steps
// against it. A hold far beyond any work's on a busy machine ends with lost
// set: the plug-in lost a request; the script then holds no more.
class ScriptHold {
public:
    // A step ran in this round.
    void stepRan() { m_iArmed = 2; }
    // At a round's start: whether it is held, given the plug-in's answer.
    bool round(bool working, bool& lost)
    {
        lost = false;
        const bool armed = m_iArmed > 0;
        m_iArmed = std::max(m_iArmed - 1, 0);
        if (!working || m_gaveUp || !(armed || m_holding)) {
            m_holding = false;
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!m_holding)
            m_since = now;
        m_holding = true;
        lost = now - m_since > kLongest;
        m_gaveUp = lost;
        return !lost;
    }

private:
    static constexpr std::chrono::seconds kLongest{120};
    int m_iArmed = 0; // round starts the last step still arms
    bool m_holding = false;
    bool m_gaveUp = false;
    std::chrono::steady_clock::time_point m_since;
};

struct Host {
    Display* display = nullptr;
    ::Window parent = 0;
    int width = 0;
    int height = 0;
    PendingControls* controls = nullptr;
    PendingMidi* midi = nullptr;
    bool parentGone = false;
    ParentDestroyer* destroyer = nullptr;
    // The editor, and whether the host closes it from inside the next
    // gesture the editor reports (a cleanup during one of the UI's calls).
    SuilInstance** ui = nullptr;
    bool closeInCallback = false;
    // Buttons and keys the script holds down: a press whose release never
    // came (the round ended first) is released when the host ends, since
    // the server keeps XTest's state after the host is gone.
    std::set<unsigned> buttonsDown;
    std::set<KeySym> keysDown;
};

// The host's answer to a gesture when a close was scheduled: the editor is
// freed at once, inside the UI's own call.
void closeIfAsked(Host& host)
{
    if (!host.closeInCallback || host.ui == nullptr || *host.ui == nullptr)
        return;
    host.closeInCallback = false;
    suil_instance_free(*host.ui);
    *host.ui = nullptr;
    std::printf("editor closed in a callback\n");
}

void writePort(SuilController controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    auto* host = static_cast<Host*>(controller);
    if (protocol == 0 && size == sizeof(float)) {
        const float value = *static_cast<const float*>(buffer);
        const int control = host->controls->controlOfPort(port);
        std::printf("write %u %.6f %s\n", port, double(value), control < 0 ? "-" : host->controls->symbol(size_t(control)).c_str());
        if (control >= 0)
            host->controls->post(size_t(control), value);
    }
    closeIfAsked(*host);
    std::fflush(stdout);
}

int resizeParent(LV2UI_Feature_Handle handle, int width, int height)
{
    auto* host = static_cast<Host*>(handle);
    host->width = width;
    host->height = height;
    XResizeWindow(host->display, host->parent, unsigned(std::max(width, 1)), unsigned(std::max(height, 1)));
    XSync(host->display, False);
    std::printf("size %d %d\n", width, height);
    std::fflush(stdout);
    return 0;
}

void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
    std::printf("touch %u %d\n", port, grabbed ? 1 : 0);
    closeIfAsked(*static_cast<Host*>(handle));
    std::fflush(stdout);
}

// The bundle and binary paths of the plug-in's X11 UI.
bool findUI(const std::string& pluginURI, std::string& uiURI, std::string& bundle, std::string& binary)
{
    LilvWorld* world = lilv_world_new();
    korvane_render::loadAllBundles(world);
    LilvNode* uri = lilv_new_uri(world, pluginURI.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    bool found = false;
    if (plugin != nullptr) {
        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        LILV_FOREACH (uis, i, uis) {
            const LilvUI* ui = lilv_uis_get(uis, i);
            uiURI = lilv_node_as_uri(lilv_ui_get_uri(ui));
            char* b = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
            char* s = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
            bundle = b;
            binary = s;
            lilv_free(b);
            lilv_free(s);
            found = true;
            break;
        }
        lilv_uis_free(uis);
    }
    lilv_node_free(uri);
    lilv_world_free(world);
    return found;
}

void chooseBundlePath()
{
#ifdef KORVANE_BUILD_BUNDLE_PARENT
    const char* home = std::getenv("HOME");
    std::error_code error;
    if (std::getenv("LV2_PATH") == nullptr &&
        !(home != nullptr && fs::exists(fs::path(home) / ".lv2" / "korvane.lv2", error)))
        ::setenv("LV2_PATH", KORVANE_BUILD_BUNDLE_PARENT, 1);
#endif
}

// An X image's pixels, opaque, into width x height words: row by row when
// the image holds 0xRRGGBB words in this machine's byte order (Xvfb's
// 24-bit screens), else pixel by pixel.
void copyImage(const XImage& image, uint32_t* pixels)
{
    const int order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    const bool words = image.bits_per_pixel == 32 && image.byte_order == order && image.red_mask == 0xFF0000 &&
                       image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
    for (int y = 0; y < image.height; ++y) {
        uint32_t* row = pixels + int64_t(y) * image.width;
        if (words)
            std::memcpy(row, image.data + int64_t(y) * image.bytes_per_line, size_t(image.width) * 4);
        else
            for (int x = 0; x < image.width; ++x)
                row[x] = uint32_t(XGetPixel(const_cast<XImage*>(&image), x, y));
        for (int x = 0; x < image.width; ++x)
            row[x] = 0xFF000000u | (row[x] & 0xFFFFFF);
    }
}

// A PNG of the parent window: with onScreen, what the screen shows over it
// (the editor's dialogs included: a window's own pixels leave out the
// windows above it) when the window is wholly on the screen.
bool screenshot(const Host& host, const std::string& path, bool onScreen)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(host.display, host.parent, &attributes);
    const ::Window root = DefaultRootWindow(host.display);
    int left = 0, top = 0;
    ::Window child = None;
    XTranslateCoordinates(host.display, host.parent, root, 0, 0, &left, &top, &child);
    const int screen = DefaultScreen(host.display);
    onScreen = onScreen && left >= 0 && top >= 0 && left + attributes.width <= DisplayWidth(host.display, screen) &&
               top + attributes.height <= DisplayHeight(host.display, screen);
    XImage* image = XGetImage(host.display, onScreen ? root : host.parent, onScreen ? left : 0, onScreen ? top : 0,
                              unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    QZ::UIA::Picture picture;
    const bool copied = picture.setSize(image->width, image->height, true);
    if (copied)
        copyImage(*image, picture.getData());
    XDestroyImage(image);
    return copied && korvane_tools::writePicturePng(picture, path);
}

// "first W H BARE": the parent window's size and how many of its pixels
// still show its own background, as the first idle call after an open
// left it (the editor's first frame).
void reportFirstFrame(const Host& host)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(host.display, host.parent, &attributes);
    XImage* image = XGetImage(host.display, host.parent, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    long bare = -1;
    if (image != nullptr) {
        bare = 0;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                bare += (XGetPixel(image, x, y) & 0xFFFFFF) == kParentBackground ? 1 : 0;
        XDestroyImage(image);
    }
    std::printf("first %d %d %ld\n", attributes.width, attributes.height, bare);
    std::fflush(stdout);
}

// A step of the last round's script, at a time after the editor opened.
struct Step {
    double at = 0.0;
    std::function<bool()> run; // false: the step failed
};

// The pointer moved to a place of the parent window, through XTest.
void movePointer(const Host& host, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(host.display, host.parent, DefaultRootWindow(host.display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(host.display, -1, rootX, rootY, CurrentTime);
    XSync(host.display, False);
}

void pressButton(Host& host, unsigned button, bool down)
{
    XTestFakeButtonEvent(host.display, button, down ? True : False, CurrentTime);
    XSync(host.display, False);
    if (down)
        host.buttonsDown.insert(button);
    else
        host.buttonsDown.erase(button);
}

void pressKey(Host& host, KeySym key, bool down)
{
    XTestFakeKeyEvent(host.display, XKeysymToKeycode(host.display, key), down ? True : False, CurrentTime);
    XSync(host.display, False);
    if (down)
        host.keysDown.insert(key);
    else
        host.keysDown.erase(key);
}

void releaseHeld(Host& host)
{
    for (const unsigned button : std::set<unsigned>(host.buttonsDown))
        pressButton(host, button, false);
    for (const KeySym key : std::set<KeySym>(host.keysDown))
        pressKey(host, key, false);
}

// The key of a modifier's name ("shift", "ctrl", "alt", "super"); NoSymbol
// for any other name.
KeySym modifierKey(const std::string& name)
{
    return name == "shift" ? XK_Shift_L
           : name == "ctrl" ? XK_Control_L
           : name == "alt"  ? XK_Alt_L
           : name == "super" ? XK_Super_L
                             : NoSymbol;
}

// "shift+ctrl+NAME": the modifier keys and the last part; false for an
// unknown modifier.
bool splitModifiers(const std::string& text, std::vector<KeySym>& modifiers, std::string& last)
{
    size_t start = 0;
    for (size_t plus = text.find('+'); plus != std::string::npos && plus + 1 < text.size();
         plus = text.find('+', start)) {
        const KeySym key = modifierKey(text.substr(start, plus - start));
        if (key == NoSymbol)
            return false;
        modifiers.push_back(key);
        start = plus + 1;
    }
    last = text.substr(start);
    return !last.empty();
}

// MIDI bytes as hexadecimal pairs, optionally separated by spaces or
// commas ("C0,01", "B0 07 40", "903C64"); false for anything else.
bool parseMidi(const std::string& text, std::vector<uint8_t>& bytes)
{
    std::string digits;
    for (const char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != ' ' && c != ',')
            return false;
    if (digits.empty() || digits.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

// A press (pressed true) or release of switch n of the simulated USB foot
// controller: one line into the FIFO that KORVANE_STOMPDESK_FIFO names (the
// plug-in holds it open). False, with a message, when there is none.
bool writeFootSwitch(int n, bool pressed)
{
    const char* path = std::getenv("KORVANE_STOMPDESK_FIFO");
    const int fd = path != nullptr ? ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat info {};
    const std::string line = std::string(pressed ? "press " : "release ") + std::to_string(n) + "\n";
    const bool written = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) &&
                         ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        std::fprintf(stderr, "korvane-uihost: no foot-controller FIFO to write \"%s\" to\n", line.c_str());
    else
        std::printf("foot %d %d\n", n, pressed ? 1 : 0);
    return written;
}

// A step of the script: "T:[MODIFIER+]...ACTION:ARGUMENT". Pointer actions
// (XTest on the parent window's coordinates): "drag:X,Y,DX,DY" (press, five
// moves 0.05 s apart, release), "click:X,Y", "dclick:X,Y" (a double click),
// "rclick:X,Y" (right button), "move:X,Y", "press:X,Y" and "release:X,Y"
// (the left button alone, 0.05 s after the move), "wheel:X,Y,N[,GAP]" (N
// detents, up when positive, down when negative, GAP seconds apart, 0.05
// unless given, at least 0.03); "key:NAME" types the key of an X
// keysym name ("a", "Return", "BackSpace"). Modifiers ("shift", "ctrl",
// "alt", "super") are held around a pointer action ("shift+drag:…") or
// named before the key ("key:shift+a"). "set:KEY=VALUE" is a host-side write
// of the control of a symbol, a name or a port number, "midi:HEX" a MIDI
// message into the plug-in's event input at the start of the next block,
// "shot:FILE.png" a screenshot, "foot:N,1" and "foot:N,0" a press and a
// release of switch N of the simulated USB foot controller (see
// writeFootSwitch), "destroy:" the parent window destroyed by
// another connection (see ParentDestroyer), "close:" the editor freed from
// inside the next touch or port write it reports. False for an action it does not
// know.
bool addSteps(const std::string& text, Host& host, korvane_render::RenderHost& plugin, std::vector<Step>& steps)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const double at = std::atof(text.substr(0, colon).c_str());
    const size_t kindEnd = text.find(':', colon + 1);
    if (kindEnd == std::string::npos)
        return false;
    std::vector<KeySym> held;
    std::string kind;
    if (!splitModifiers(text.substr(colon + 1, kindEnd - colon - 1), held, kind))
        return false;
    const std::string argument = text.substr(kindEnd + 1);
    int x = 0, y = 0, dx = 0, dy = 0;
    Host* h = &host;
    const korvane_render::RenderHost* p = &plugin;
    const size_t first = steps.size();
    if (kind == "move" && std::sscanf(argument.c_str(), "%d,%d", &x, &y) == 2) {
        steps.push_back({at, [=] { return movePointer(*h, x, y), true; }});
    } else if ((kind == "click" || kind == "rclick" || kind == "dclick") &&
               std::sscanf(argument.c_str(), "%d,%d", &x, &y) == 2) {
        const unsigned button = kind == "rclick" ? 3 : 1;
        steps.push_back({at, [=] { return movePointer(*h, x, y), true; }});
        for (int click = 0; click < (kind == "dclick" ? 2 : 1); ++click) {
            steps.push_back({at + 0.05 + 0.1 * click, [=] { return pressButton(*h, button, true), true; }});
            steps.push_back({at + 0.1 + 0.1 * click, [=] { return pressButton(*h, button, false), true; }});
        }
    } else if ((kind == "press" || kind == "release") && std::sscanf(argument.c_str(), "%d,%d", &x, &y) == 2) {
        // The left button alone, held over moves until its release (or the
        // host's end).
        const bool down = kind == "press";
        steps.push_back({at, [=] { return movePointer(*h, x, y), true; }});
        steps.push_back({at + 0.05, [=] { return pressButton(*h, 1, down), true; }});
    } else if (double gap = 0.05; kind == "wheel" && std::sscanf(argument.c_str(), "%d,%d,%d,%lf", &x, &y, &dx, &gap) >= 3 &&
                                  dx != 0 && gap >= 0.03) {
        // X's wheel is buttons 4 (up) and 5 (down), one click per detent.
        const unsigned button = dx > 0 ? 4 : 5;
        steps.push_back({at, [=] { return movePointer(*h, x, y), true; }});
        for (int detent = 0; detent < std::abs(dx); ++detent) {
            steps.push_back({at + 0.05 + gap * detent, [=] { return pressButton(*h, button, true), true; }});
            steps.push_back({at + 0.07 + gap * detent, [=] { return pressButton(*h, button, false), true; }});
        }
    } else if (kind == "drag" && std::sscanf(argument.c_str(), "%d,%d,%d,%d", &x, &y, &dx, &dy) == 4) {
        steps.push_back({at, [=] { return movePointer(*h, x, y), true; }});
        steps.push_back({at + 0.05, [=] { return pressButton(*h, 1, true), true; }});
        for (int i = 1; i <= 5; ++i)
            steps.push_back({at + 0.05 + 0.05 * i, [=] { return movePointer(*h, x + dx * i / 5, y + dy * i / 5), true; }});
        steps.push_back({at + 0.4, [=] { return pressButton(*h, 1, false), true; }});
    } else if (kind == "key" && held.empty()) {
        std::string name;
        if (!splitModifiers(argument, held, name))
            return false;
        const KeySym key = XStringToKeysym(name.c_str());
        if (key == NoSymbol)
            return false;
        steps.push_back({at, [=] { return pressKey(*h, key, true), true; }});
        steps.push_back({at + 0.02, [=] { return pressKey(*h, key, false), true; }});
    } else if (kind == "set" && held.empty()) {
        const size_t equals = argument.find('=');
        std::string error;
        const std::string key = argument.substr(0, equals == std::string::npos ? 0 : equals);
        const bool byPort = !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
        const int control = equals == std::string::npos ? -1
                            : byPort ? host.controls->controlOfPort(uint32_t(std::atoi(key.c_str())))
                                     : plugin.findControl(key, error);
        if (control < 0)
            return false;
        const float value = float(std::atof(argument.substr(equals + 1).c_str()));
        steps.push_back({at, [=] {
                             h->controls->post(size_t(control), value);
                             std::printf("automate %u %.6f\n", p->getControls()[size_t(control)].index, double(value));
                             return true;
                         }});
    } else if (kind == "midi" && held.empty()) {
        std::vector<uint8_t> bytes;
        if (!parseMidi(argument, bytes))
            return false;
        std::string logged;
        for (const uint8_t b : bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", b);
            logged += hex;
        }
        const size_t message = host.midi->add(std::move(bytes));
        steps.push_back({at, [=] {
                             h->midi->post(message);
                             std::printf("midi%s\n", logged.c_str());
                             return true;
                         }});
    } else if (kind == "foot" && held.empty() && std::sscanf(argument.c_str(), "%d,%d", &x, &y) == 2) {
        steps.push_back({at, [=] { return writeFootSwitch(x, y != 0); }});
    } else if (kind == "close" && held.empty() && argument.empty()) {
        steps.push_back({at, [=] { return h->closeInCallback = true; }});
    } else if (kind == "destroy" && held.empty() && argument.empty()) {
        host.destroyer->schedule(at);
    } else if ((kind == "shot" || kind == "screen") && held.empty() && !argument.empty()) {
        const bool onScreen = kind == "screen";
        steps.push_back({at, [=] { return screenshot(*h, argument, onScreen); }});
    } else {
        return false;
    }
    if (!held.empty()) {
        // The modifiers go down just before the action's first step and up
        // just after its last.
        const double begin = steps[first].at - 0.01;
        const double end = steps.back().at + 0.01;
        for (const KeySym key : held) {
            steps.push_back({begin, [=] { return pressKey(*h, key, true), true; }});
            steps.push_back({end, [=] { return pressKey(*h, key, false), true; }});
        }
    }
    return true;
}

} // namespace

// One plug-in instance with its editor in a parent window of its own; the
// first is the one the script and the options act on.
struct Instance {
    Host host;
    korvane_render::RenderHost plugin;
    std::unique_ptr<PendingControls> controls;
    PendingMidi midi;
    OutputLevel level;
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    LV2UI_Resize resize{&host, resizeParent};
    LV2UI_Touch touchFeature{&host, touch};
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    SuilInstance* ui = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;

    // The parent window (shown at (0, 0), each further instance 40 pixels
    // lower and to the right) and the plug-in; false with a message.
    bool start(Display* display, int index, const std::string& uri, const Options& options, std::string& error)
    {
        host.display = display;
        host.parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 40 * index, 40 * index, 400, 300, 0, 0,
                                          kParentBackground);
        XSelectInput(display, host.parent, StructureNotifyMask);
        XStoreName(display, host.parent, "korvane-uihost");
        XMapWindow(display, host.parent);
        XSync(display, False);
        if (!plugin.load(uri, kRate, kBlock, error))
            return false;
        if (!options.state.empty() && !plugin.restoreState(readFile(options.state), error)) {
            error = options.state + ": " + error;
            return false;
        }
        controls = std::make_unique<PendingControls>(plugin);
        host.controls = controls.get();
        host.midi = &midi;
        host.ui = &ui;
        features = {{LV2_UI__parent, reinterpret_cast<void*>(host.parent)},
                    {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(plugin.getInstance())},
                    {LV2_UI__resize, &resize},
                    {LV2_UI__touch, &touchFeature},
                    {LV2_UI__idleInterface, nullptr}};
        for (const LV2_Feature& f : features)
            featureList.push_back(&f);
        featureList.push_back(nullptr);
        std::printf("window 0x%lx\n", static_cast<unsigned long>(host.parent));
        return true;
    }
    // On the audio thread: one block of the shared input.
    void render(float* left, float* right)
    {
        const float* inputs[2] = {left, right};
        float* outputs[2] = {out[0].data(), out[1].data()};
        controls->apply();
        midi.apply(plugin);
        plugin.run(inputs, outputs, kBlock);
        level.add(outputs[0], kBlock, kRate);
    }
    bool openEditor(SuilHost* suil, const std::string& pluginURI, const std::string& uiURI, const std::string& bundle,
                    const std::string& binary)
    {
        ui = suil_instance_new(suil, &host, kX11UI, pluginURI.c_str(), uiURI.c_str(), kX11UI, bundle.c_str(),
                               binary.c_str(), featureList.data());
        if (ui == nullptr)
            return false;
        std::printf("editor open 0x%lx\n", reinterpret_cast<unsigned long>(suil_instance_get_widget(ui)));
        std::fflush(stdout);
        idle = static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(ui, LV2_UI__idleInterface));
        return true;
    }
    // False when the editor asks to be closed.
    bool runIdle() { return idle == nullptr || idle->idle(suil_instance_get_handle(ui)) == 0; }
    void closeEditor()
    {
        if (ui == nullptr)
            return;
        suil_instance_free(ui);
        ui = nullptr;
        std::printf("editor closed %u\n", childWindows());
        std::fflush(stdout);
    }
    // The windows the editor left in the parent window.
    unsigned childWindows() const
    {
        ::Window root = 0;
        ::Window parentOfParent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XSync(host.display, False);
        if (host.parentGone || !XQueryTree(host.display, host.parent, &root, &parentOfParent, &children, &count))
            return 0;
        if (children != nullptr)
            XFree(children);
        return count;
    }
    void finish()
    {
        if (!host.parentGone && host.parent != 0)
            XDestroyWindow(host.display, host.parent);
    }
};

// The parent's events on the host's connection: notes a parent destroyed.
void drainEvents(Display* display, std::vector<std::unique_ptr<Instance>>& instances)
{
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        for (auto& instance : instances)
            if (event.type == DestroyNotify && event.xdestroywindow.window == instance->host.parent) {
                instance->host.parentGone = true;
                std::printf("parent destroyed\n");
            }
    }
}

// The path of a further instance's screenshot: "F.png" → "F-2.png".
std::string numberedPath(const std::string& path, int index)
{
    if (index == 0)
        return path;
    const fs::path p(path);
    return (p.parent_path() / (p.stem().string() + "-" + std::to_string(index + 1) + p.extension().string())).string();
}

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: korvane-uihost [--plugin mono|stereo] [--instances N] [--state F] [--save-state F]"
                             " [--input WAV] [--seconds S] [--reopen N] [--screenshot F.png] [--at T:ACTION]...\n"
                             "actions: [MOD+]move:X,Y [MOD+]click:X,Y [MOD+]dclick:X,Y [MOD+]rclick:X,Y [MOD+]wheel:X,Y,N[,GAP]\n"
                             "         [MOD+]press:X,Y [MOD+]release:X,Y\n"
                             "         [MOD+]drag:X,Y,DX,DY key:[MOD+]KEYSYM set:KEY=VALUE midi:HEX shot:F.png foot:N,1|0 destroy: close:\n"
                             "         (MOD: shift, ctrl, alt, super; HEX: \"C0,01\" or \"B0 07 40\")\n");
        return 2;
    }
    chooseBundlePath();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "korvane-uihost: no X display\n");
        return 1;
    }
    XSetErrorHandler(logXError);
    const std::string pluginURI =
        options.plugin == "mono" ? "urn:quazar:korvane2:qzMS" : "urn:quazar:korvane2:qzSS";
    std::vector<std::unique_ptr<Instance>> instances;
    std::string error;
    for (int i = 0; i < options.instances; ++i) {
        instances.push_back(std::make_unique<Instance>());
        if (!instances.back()->start(display, i, pluginURI, options, error)) {
            std::fprintf(stderr, "korvane-uihost: %s\n", error.c_str());
            return 1;
        }
    }
    std::fflush(stdout);
    std::string uiURI, bundle, binary;
    if (!findUI(pluginURI, uiURI, bundle, binary)) {
        std::fprintf(stderr, "korvane-uihost: the plug-in has no editor\n");
        return 1;
    }
    Instance& first = *instances.front();
    Host& host = first.host;
    ParentDestroyer destroyer;
    host.destroyer = &destroyer;
    PluginWork work(first.plugin);
    std::vector<Step> script;
    for (const std::string& action : options.actions)
        if (!addSteps(action, host, first.plugin, script)) {
            std::fprintf(stderr, "korvane-uihost: unknown action %s\n", action.c_str());
            return 2;
        }
    for (auto& instance : instances)
        instance->midi.freeze();
    std::stable_sort(script.begin(), script.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    std::atomic<bool> stop{false};
    korvane_tools::RealTimeInput input(options.input);
    korvane_tools::ScriptClock clock(kRate, kBlock);
    std::thread audio([&] {
        uint64_t rendered = 0;
        input.run(
            kRate, stop,
            [&](float* left, float* right) {
                for (auto& instance : instances)
                    instance->render(left, right);
                clock.rendered(rendered += kBlock);
            },
            [&](uint64_t end) { return clock.waitForBlock(end); });
    });

    SuilHost* suil = suil_host_new(writePort, nullptr, nullptr, nullptr);
    int status = 0;
    double now = 0.0; // the script clock's time
    // Further instances keep their editors open through every round of the
    // first's.
    for (size_t i = 1; i < instances.size() && status == 0; ++i)
        if (!instances[i]->openEditor(suil, pluginURI, uiURI, bundle, binary))
            status = 1;
    for (int round = 0; round <= options.reopen && status == 0; ++round) {
        if (!first.openEditor(suil, pluginURI, uiURI, bundle, binary)) {
            std::fprintf(stderr, "korvane-uihost: the editor did not open\n");
            status = 1;
            break;
        }
        const bool last = round == options.reopen;
        if (last) {
            destroyer.start(host.parent);
            first.level.startClock(now);
        }
        const double start = now;
        const double length = last ? options.seconds : 0.1;
        korvane_tools::ScriptTime scriptTime;
        size_t next = 0;
        bool open = true;
        int idles = 0;
        int heldRounds = 0;
        ScriptHold hold;
        while (open && first.ui != nullptr && scriptTime.now() < length && !host.parentGone) {
            const auto roundStart = std::chrono::steady_clock::now();
            if (idles++ == 1)
                reportFirstFrame(host); // a round after the first idle call
            bool lost = false;
            const bool held = last && hold.round(work.inProgress(scriptTime.now()), lost);
            if (lost) {
                std::fprintf(stderr, "korvane-uihost: the plug-in's work did not end in two minutes\n");
                status = 1;
            }
            if (held) {
                ++heldRounds;
            } else if (heldRounds > 0) {
                std::printf("held %.3f %d\n", scriptTime.now(), heldRounds);
                heldRounds = 0;
            }
            for (; !held && last && next < script.size() && script[next].at <= scriptTime.now() && status == 0; ++next) {
                hold.stepRan();
                if (!script[next].run())
                    status = 1;
            }
            for (OutputLevel::Level level{}; first.level.take(level);)
                if (level.time >= 0.0)
                    std::printf("level %.3f %.3f\n", scriptTime.at(level.time), double(level.db));
            std::fflush(stdout);
            for (auto& instance : instances)
                if (instance->ui != nullptr && !instance->host.parentGone)
                    open = instance->runIdle() && open;
            drainEvents(display, instances);
            // The answer is also read where the work a step asks for
            // begins, after the idle call (a search the editor started) and
            // after the round's audio (a program change a block queued), so
            // that the log shows work that ends before the next round's
            // start; that start alone decides the hold.
            if (last)
                work.inProgress(scriptTime.now());
            // One idle round of the script's clock, with its audio, and never
            // shorter than its time on that clock: a round after a slow one
            // does not hurry to catch up, since a burst of rounds would give
            // the editor's own timers (its controls poll their parameters
            // every few tens of milliseconds) no time between two steps.
            scriptTime.addRound(now - start, kRound, held);
            now += kRound;
            clock.advanceTo(now);
            if (last)
                work.inProgress(scriptTime.now());
            std::this_thread::sleep_until(roundStart + std::chrono::duration<double>(kRound));
            if (last)
                destroyer.clockAt(scriptTime.now());
        }
        if (last && next < script.size() && !host.parentGone && first.ui != nullptr) {
            std::fprintf(stderr, "korvane-uihost: the script ran past --seconds\n");
            status = 1;
        }
        for (size_t i = 0; last && !options.screenshot.empty() && i < instances.size(); ++i) {
            const std::string path = numberedPath(options.screenshot, int(i));
            if (!instances[i]->host.parentGone && !screenshot(instances[i]->host, path, false)) {
                std::fprintf(stderr, "korvane-uihost: cannot write %s\n", path.c_str());
                status = 1;
            }
        }
        if (last && !options.saveState.empty()) {
            std::string text;
            const std::string uri = "file://" + fs::absolute(options.saveState).string();
            if (!first.plugin.saveState(text, error, uri) || !(std::ofstream(options.saveState) << text)) {
                std::fprintf(stderr, "korvane-uihost: cannot save the state: %s\n", error.c_str());
                status = 1;
            }
        }
        first.closeEditor();
    }
    for (auto& instance : instances)
        instance->closeEditor();
    stop.store(true);
    clock.release();
    audio.join();
    suil_host_free(suil);
    releaseHeld(host);
    for (auto& instance : instances)
        instance->finish();
    instances.clear();
    XCloseDisplay(display);
    return status;
}
