// korvane-lv2-ttl PLUGIN.so BUNDLE_DIR: writes BUNDLE_DIR/manifest.ttl and
// BUNDLE_DIR/korvane.ttl from what the plug-in says about itself, so the
// ports, names and defaults the host sees are the plug-in's own. Port order
// of every type: audio inputs, audio outputs, the atom input (MIDI and
// transport), one control input per host control in control order, then the
// host's freewheeling flag (after the controls, so that the controls keep
// the indexes saved sessions know them by).
#include "platform/hostlib/HostLibLV2.h"
#include "plugin/KorvaneDescribe.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kEditorURI = KORVANE_EDITOR_URI;

struct TypeInfo {
    std::string uri;
    int inputs;
    int outputs;
};

struct ControlInfo {
    uint32_t index;
    std::string name;
    std::string units;
    float defaultValue;
    int steps;
    bool discrete;
};

struct Description {
    std::vector<TypeInfo> types;
    std::vector<ControlInfo> controls;
};

void onType(void* context, const char* uri, int32_t inputs, int32_t outputs)
{
    static_cast<Description*>(context)->types.push_back({uri, inputs, outputs});
}

void onControl(void* context, uint32_t index, const char* name, const char* units, float defaultValue,
               int32_t steps, int32_t discrete)
{
    static_cast<Description*>(context)->controls.push_back({index, name, units, defaultValue, steps, discrete != 0});
}

// A Turtle string literal.
std::string literal(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
        out += c;
    }
    return out + "\"";
}

std::string channelName(const char* prefix, int channel, int count)
{
    if (count == 1)
        return prefix;
    static const char* kSides[] = {"L", "R"};
    return std::string(prefix) + " " + (count == 2 ? kSides[channel] : std::to_string(channel + 1));
}

std::string channelSymbol(const char* prefix, int channel, int count)
{
    if (count == 1)
        return prefix;
    static const char* kSides[] = {"l", "r"};
    return std::string(prefix) + "_" + (count == 2 ? kSides[channel] : std::to_string(channel + 1));
}

void audioPorts(std::ostringstream& ttl, int& index, const char* direction, const char* prefix, int count)
{
    for (int c = 0; c < count; ++c)
        ttl << "    [ a lv2:" << direction << ", lv2:AudioPort ; lv2:index " << index++ << " ; lv2:symbol \""
            << channelSymbol(prefix, c, count) << "\" ; lv2:name " << literal(channelName(prefix == std::string("in") ? "In" : "Out", c, count))
            << " ] ,\n";
}

std::string pluginTurtle(const TypeInfo& type, const std::vector<ControlInfo>& controls)
{
    std::ostringstream ttl;
    ttl << "<" << type.uri << ">\n    a lv2:Plugin, lv2:SimulatorPlugin ;\n"
        << "    doap:name " << literal(type.inputs == 1 ? "Korvane2 (mono in)" : "Korvane2 (stereo in)") << " ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui <" << kEditorURI << "> ;\n"
        << "    lv2:port\n";
    int index = 0;
    audioPorts(ttl, index, "InputPort", "in", type.inputs);
    audioPorts(ttl, index, "OutputPort", "out", type.outputs);
    ttl << "    [ a lv2:InputPort, atom:AtomPort ; atom:bufferType atom:Sequence ;\n"
        << "      atom:supports midi:MidiEvent, time:Position ; lv2:designation lv2:control ;\n"
        << "      lv2:index " << index++ << " ; lv2:symbol \"events\" ; lv2:name \"Events\" ]";
    for (const ControlInfo& c : controls) {
        char symbol[16];
        std::snprintf(symbol, sizeof symbol, "slot%03u", c.index + 1);
        const std::string name = c.name.empty() ? "Automation slot " + std::to_string(c.index + 1) : c.name;
        ttl << " ,\n    [ a lv2:InputPort, lv2:ControlPort ; lv2:index " << index++ << " ; lv2:symbol \"" << symbol
            << "\" ; lv2:name " << literal(name) << " ;\n      lv2:default " << c.defaultValue
            << " ; lv2:minimum 0.0 ; lv2:maximum 1.0";
        if (!c.units.empty())
            ttl << " ; rdfs:comment " << literal("units: " + c.units);
        ttl << " ]";
    }
    ttl << " ,\n    [ a lv2:InputPort, lv2:ControlPort ; lv2:index " << index++ << " ; lv2:symbol \""
        << QZ::HOSTLIB::kFreeWheelSymbol << "\" ; lv2:name \"Freewheel\" ;\n"
        << "      lv2:designation lv2:freeWheeling ; lv2:portProperty lv2:toggled ;\n"
        << "      lv2:default 0.0 ; lv2:minimum 0.0 ; lv2:maximum 1.0 ]";
    ttl << " .\n\n";
    return ttl.str();
}

bool writeFile(const std::filesystem::path& path, const std::string& text)
{
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out << text;
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    return !error;
}

const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                        "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                        "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
                        "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                        "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The editor: one X11 UI of korvane.so for every plug-in type, embedded in
// the host's window and driven by its idle calls; it reaches the plug-in
// instance directly.
std::string editorTurtle(const std::string& binary)
{
    std::ostringstream ttl;
    ttl << "<" << kEditorURI << ">\n    a ui:X11UI ;\n"
        << "    ui:binary <" << binary << "> ;\n"
        << "    lv2:requiredFeature ui:parent, ui:idleInterface, <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:resize, ui:touch, ui:noUserResize ;\n"
        << "    lv2:extensionData ui:idleInterface .\n\n";
    return ttl.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvane-lv2-ttl PLUGIN.so BUNDLE_DIR\n");
        return 2;
    }
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto describe = library ? reinterpret_cast<KorvaneDescribeFunction>(::dlsym(library, KORVANE_DESCRIBE_SYMBOL)) : nullptr;
    if (describe == nullptr) {
        std::fprintf(stderr, "korvane-lv2-ttl: cannot load %s: %s\n", argv[1], library ? "no description" : ::dlerror());
        return 1;
    }
    Description d;
    if (!describe(onType, onControl, &d) || d.types.empty()) {
        std::fprintf(stderr, "korvane-lv2-ttl: the plug-in could not describe itself\n");
        return 1;
    }
    const std::filesystem::path bundle(argv[2]);
    const std::string binary = std::filesystem::path(argv[1]).filename().string();
    std::ostringstream manifest;
    std::ostringstream plugins;
    manifest << kPrefixes;
    plugins << kPrefixes;
    for (const TypeInfo& t : d.types) {
        manifest << "<" << t.uri << "> a lv2:Plugin ; lv2:binary <" << binary << "> ; rdfs:seeAlso <korvane.ttl> .\n";
        plugins << pluginTurtle(t, d.controls);
    }
    manifest << "<" << kEditorURI << "> a ui:X11UI ; ui:binary <" << binary << "> ; rdfs:seeAlso <korvane.ttl> .\n";
    plugins << editorTurtle(binary);
    if (!writeFile(bundle / "manifest.ttl", manifest.str()) || !writeFile(bundle / "korvane.ttl", plugins.str())) {
        std::fprintf(stderr, "korvane-lv2-ttl: cannot write into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
