// korvane-uihost [--plugin mono|stereo] [--state F] [--save-state F]
//                [--input WAV] [--seconds S] [--reopen N] [--screenshot F.png]
//                [--at T:ACTION]...
//
// A host with an editor: a parent X window, the plug-in loaded through lilv
// and run in real time on a thread (the WAV looped, else silence), and the
// plug-in's own UI embedded through suil and idled at 30 Hz. Prints the
// parent window's id ("window 0x…") for input tools, the editor's size, a
// line per port write ("write PORT VALUE SYMBOL", the value then handed to
// the plug-in) and touch, and the output level every 0.1 s ("level T DB").
// --at schedules, in the last round, XTest pointer and key input on the
// editor, a host-side control write, MIDI into the plug-in or a screenshot
// (see addSteps).
// --reopen closes and opens the editor N more times; --screenshot keeps
// the parent window's pixels at the end.
#include "tools/common/PicturePng.h"
#include "tools/korvane-uihost/RealTimeInput.h"
#include "tools/render/RenderHost.h"

#include "uia/src/Services/Picture_UIA.h"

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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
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
constexpr const char* kX11UI = "http://lv2plug.in/ns/extensions/ui#X11UI";

struct Options {
    std::string plugin = "stereo";
    std::string state;
    std::string saveState;
    std::string input;
    std::string screenshot;
    double seconds = 2.0;
    int reopen = 0;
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

// The first output channel's RMS level over about 0.1 s, published by the
// audio thread with a count the host's loop watches.
class OutputLevel {
public:
    void add(const float* samples, uint32_t frames, double rate)
    {
        for (uint32_t i = 0; i < frames; ++i)
            m_sum += double(samples[i]) * double(samples[i]);
        m_frames += frames;
        if (double(m_frames) >= rate * 0.1) {
            m_level.store(float(10.0 * std::log10(std::max(m_sum / double(m_frames), 1e-20))));
            m_count.fetch_add(1);
            m_sum = 0.0;
            m_frames = 0;
        }
    }
    // True with the level in dBFS when a new one was published since the
    // last call.
    bool take(float& db)
    {
        const uint32_t count = m_count.load();
        if (count == m_seen)
            return false;
        m_seen = count;
        db = m_level.load();
        return true;
    }

private:
    double m_sum = 0.0;
    uint64_t m_frames = 0;
    std::atomic<float> m_level{-200.0f};
    std::atomic<uint32_t> m_count{0};
    uint32_t m_seen = 0;
};

struct Host {
    Display* display = nullptr;
    ::Window parent = 0;
    int width = 0;
    int height = 0;
    PendingControls* controls = nullptr;
    PendingMidi* midi = nullptr;
};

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

void touch(LV2UI_Feature_Handle, uint32_t port, bool grabbed)
{
    std::printf("touch %u %d\n", port, grabbed ? 1 : 0);
    std::fflush(stdout);
}

// The bundle and binary paths of the plug-in's X11 UI.
bool findUI(const std::string& pluginURI, std::string& uiURI, std::string& bundle, std::string& binary)
{
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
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

bool screenshot(const Host& host, const std::string& path)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(host.display, host.parent, &attributes);
    XImage* image = XGetImage(host.display, host.parent, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    QZ::UIA::Picture picture;
    picture.setSize(attributes.width, attributes.height, true);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            picture.setPixelUC(x, y, 0xFF000000u | uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return korvane_tools::writePicturePng(picture, path);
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

void pressButton(const Host& host, unsigned button, bool down)
{
    XTestFakeButtonEvent(host.display, button, down ? True : False, CurrentTime);
    XSync(host.display, False);
}

void pressKey(const Host& host, KeySym key, bool down)
{
    XTestFakeKeyEvent(host.display, XKeysymToKeycode(host.display, key), down ? True : False, CurrentTime);
    XSync(host.display, False);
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

// A step of the script: "T:[MODIFIER+]...ACTION:ARGUMENT". Pointer actions
// (XTest on the parent window's coordinates): "drag:X,Y,DX,DY" (press, five
// moves 0.05 s apart, release), "click:X,Y", "dclick:X,Y" (a double click),
// "rclick:X,Y" (right button), "move:X,Y"; "key:NAME" types the key of an X
// keysym name ("a", "Return", "BackSpace"). Modifiers ("shift", "ctrl",
// "alt", "super") are held around a pointer action ("shift+drag:…") or
// named before the key ("key:shift+a"). "set:KEY=VALUE" is a host-side write
// of the control of a symbol, a name or a port number, "midi:HEX" a MIDI
// message into the plug-in's event input at the start of the next block,
// "shot:FILE.png" a screenshot. False for an action it does not know.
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
    } else if (kind == "shot" && held.empty() && !argument.empty()) {
        steps.push_back({at, [=] { return screenshot(*h, argument); }});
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

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: korvane-uihost [--plugin mono|stereo] [--state F] [--save-state F] [--input WAV]"
                             " [--seconds S] [--reopen N] [--screenshot F.png] [--at T:ACTION]...\n"
                             "actions: [MOD+]move:X,Y [MOD+]click:X,Y [MOD+]dclick:X,Y [MOD+]rclick:X,Y\n"
                             "         [MOD+]drag:X,Y,DX,DY key:[MOD+]KEYSYM set:KEY=VALUE midi:HEX shot:F.png\n"
                             "         (MOD: shift, ctrl, alt, super; HEX: \"C0,01\" or \"B0 07 40\")\n");
        return 2;
    }
    chooseBundlePath();
    Host host;
    host.display = XOpenDisplay(nullptr);
    if (host.display == nullptr) {
        std::fprintf(stderr, "korvane-uihost: no X display\n");
        return 1;
    }
    host.parent = XCreateSimpleWindow(host.display, DefaultRootWindow(host.display), 0, 0, 400, 300, 0, 0, 0x202020);
    XStoreName(host.display, host.parent, "korvane-uihost");
    XMapWindow(host.display, host.parent);
    XSync(host.display, False);

    const std::string pluginURI =
        options.plugin == "mono" ? "urn:quazar:korvane2:qzMS" : "urn:quazar:korvane2:qzSS";
    korvane_render::RenderHost plugin;
    std::string error;
    if (!plugin.load(pluginURI, kRate, kBlock, error)) {
        std::fprintf(stderr, "korvane-uihost: %s\n", error.c_str());
        return 1;
    }
    if (!options.state.empty() && !plugin.restoreState(readFile(options.state), error)) {
        std::fprintf(stderr, "korvane-uihost: %s: %s\n", options.state.c_str(), error.c_str());
        return 1;
    }
    std::string uiURI, bundle, binary;
    if (!findUI(pluginURI, uiURI, bundle, binary)) {
        std::fprintf(stderr, "korvane-uihost: the plug-in has no editor\n");
        return 1;
    }
    PendingControls controls(plugin);
    host.controls = &controls;
    PendingMidi midi;
    host.midi = &midi;
    std::vector<Step> script;
    for (const std::string& action : options.actions)
        if (!addSteps(action, host, plugin, script)) {
            std::fprintf(stderr, "korvane-uihost: unknown action %s\n", action.c_str());
            return 2;
        }
    midi.freeze();
    std::stable_sort(script.begin(), script.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    OutputLevel level;
    std::atomic<bool> stop{false};
    korvane_tools::RealTimeInput input(options.input);
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::thread audio([&] {
        input.run(kRate, stop, [&](float* left, float* right) {
            const float* inputs[2] = {left, right};
            float* outputs[2] = {out[0].data(), out[1].data()};
            controls.apply();
            midi.apply(plugin);
            plugin.run(inputs, outputs, kBlock);
            level.add(outputs[0], kBlock, kRate);
        });
    });

    LV2UI_Resize resize{&host, resizeParent};
    LV2UI_Touch touchFeature{&host, touch};
    const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(host.parent)};
    const LV2_Feature instanceFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(plugin.getInstance())};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    const LV2_Feature touchFeatureEntry{LV2_UI__touch, &touchFeature};
    const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    const LV2_Feature* features[] = {&parentFeature, &instanceFeature, &resizeFeature, &touchFeatureEntry,
                                     &idleFeature, nullptr};
    SuilHost* suil = suil_host_new(writePort, nullptr, nullptr, nullptr);
    std::printf("window 0x%lx\n", static_cast<unsigned long>(host.parent));
    std::fflush(stdout);

    int status = 0;
    for (int round = 0; round <= options.reopen && status == 0; ++round) {
        SuilInstance* ui = suil_instance_new(suil, &host, kX11UI, pluginURI.c_str(), uiURI.c_str(), kX11UI,
                                             bundle.c_str(), binary.c_str(), features);
        if (ui == nullptr) {
            std::fprintf(stderr, "korvane-uihost: the editor did not open\n");
            status = 1;
            break;
        }
        std::printf("editor open 0x%lx\n", reinterpret_cast<unsigned long>(suil_instance_get_widget(ui)));
        std::fflush(stdout);
        const auto* idle = static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(ui, LV2_UI__idleInterface));
        const bool last = round == options.reopen;
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::milliseconds(last ? int64_t(options.seconds * 1000.0) : 100);
        size_t next = 0;
        while (std::chrono::steady_clock::now() < end) {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (; last && next < script.size() && script[next].at <= elapsed && status == 0; ++next)
                if (!script[next].run())
                    status = 1;
            if (float db = 0.0f; level.take(db))
                std::printf("level %.3f %.3f\n", elapsed, double(db));
            std::fflush(stdout);
            if (idle != nullptr && idle->idle(suil_instance_get_handle(ui)) != 0)
                break;
            while (XPending(host.display) > 0) {
                XEvent event;
                XNextEvent(host.display, &event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        if (last && next < script.size()) {
            std::fprintf(stderr, "korvane-uihost: the script ran past --seconds\n");
            status = 1;
        }
        if (last && !options.screenshot.empty() && !screenshot(host, options.screenshot)) {
            std::fprintf(stderr, "korvane-uihost: cannot write %s\n", options.screenshot.c_str());
            status = 1;
        }
        if (last && !options.saveState.empty()) {
            std::string text;
            const std::string uri = "file://" + fs::absolute(options.saveState).string();
            if (!plugin.saveState(text, error, uri) || !(std::ofstream(options.saveState) << text)) {
                std::fprintf(stderr, "korvane-uihost: cannot save the state: %s\n", error.c_str());
                status = 1;
            }
        }
        suil_instance_free(ui);
        std::printf("editor closed\n");
        std::fflush(stdout);
    }
    stop.store(true);
    audio.join();
    suil_host_free(suil);
    XDestroyWindow(host.display, host.parent);
    XCloseDisplay(host.display);
    return status;
}
