// korvane-lv2-ttl PLUGIN.so BUNDLE_DIR: writes BUNDLE_DIR/manifest.ttl, one
// file per plug-in type (qzSS.ttl, qzMS.ttl: its ports), korvane.ttl (what
// the types share: the port groups, the licence, the state's property, the
// editor) and presets.ttl from what the plug-in says about itself, so the
// ports, names, defaults and presets the host sees are the plug-in's own. A
// host reads the files of the one type it loads and the shared one: each
// type's description is half of what one file of both was to parse. Port order of every type: audio inputs, audio
// outputs, the atom input (MIDI and transport), one control input per host
// control in control order, then the host's freewheeling flag and the
// rack's enabled switch (after the controls, so that the controls keep the
// indexes saved sessions know them by). The presets are the factory bank's,
// read through the bundle just written (FactoryPresets.h); the process runs
// with the preferences and data folders the build gives it, never a user's.
#include "platform/hostlib/HostLibLV2.h"
#include "plugin/KorvaneDescribe.h"
#include "tools/lv2-ttl/FactoryPresets.h"
#include "tools/lv2-ttl/TurtleText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using korvane_ttl::literal;
using korvane_ttl::number;

constexpr const char* kEditorURI = KORVANE_EDITOR_URI;
constexpr const char* kPresetsFile = "presets.ttl";
constexpr const char* kSharedFile = "korvane.ttl";
constexpr const char* kGroupURIBase = "urn:quazar:korvane2:group:";

struct TypeInfo {
    std::string uri;
    int inputs;
    int outputs;
};

struct ControlInfo {
    uint32_t index;
    std::string name;
    std::string units;
    std::string group;
    float defaultValue;
    int steps;
    bool discrete;
    std::vector<std::string> stepLabels;
    bool stepsAreChoices;
    int twoState; // KorvaneControl::twoState
};

struct Description {
    std::vector<TypeInfo> types;
    std::vector<ControlInfo> controls;
};

void onType(void* context, const char* uri, int32_t inputs, int32_t outputs)
{
    static_cast<Description*>(context)->types.push_back({uri, inputs, outputs});
}

void onControl(void* context, const KorvaneControl* c)
{
    static_cast<Description*>(context)->controls.push_back(
        {c->index, c->name, c->units, c->group, c->defaultValue, c->numSteps, c->discrete != 0,
         std::vector<std::string>(c->stepLabels, c->stepLabels + c->numStepLabels), c->stepsAreChoices != 0,
         c->twoState});
}

std::string slotSymbol(uint32_t index)
{
    char symbol[16];
    std::snprintf(symbol, sizeof symbol, "slot%03u", index + 1);
    return symbol;
}

// Port groups: one per component, its symbol made of the name's letters
// and digits (lower case, others as '_'), numbered on when two names meet.
class Groups {
public:
    explicit Groups(const std::vector<ControlInfo>& controls)
    {
        for (const ControlInfo& c : controls)
            if (!c.group.empty() && m_symbols.count(c.group) == 0)
                m_symbols[c.group] = uniqueSymbol(c.group);
    }
    std::string uri(const std::string& name) const { return kGroupURIBase + m_symbols.at(name); }
    std::string turtle() const
    {
        std::ostringstream ttl;
        for (const auto& [name, symbol] : m_symbols)
            ttl << "<" << kGroupURIBase << symbol << ">\n    a pg:Group ;\n    lv2:symbol \"" << symbol
                << "\" ;\n    lv2:name " << literal(name) << " .\n\n";
        return ttl.str();
    }

private:
    std::string uniqueSymbol(const std::string& name)
    {
        std::string base;
        for (unsigned char c : name)
            base += std::isalnum(c) ? char(std::tolower(c)) : '_';
        if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0])))
            base = "_" + base;
        std::string symbol = base;
        for (int n = 2; m_used.count(symbol) != 0; ++n)
            symbol = base + "_" + std::to_string(n);
        m_used[symbol] = true;
        return symbol;
    }

    std::map<std::string, std::string> m_symbols;
    std::map<std::string, bool> m_used;
};

void audioPorts(std::ostringstream& ttl, int& index, const char* direction, const char* symbol, const char* name,
                int count)
{
    static const char* kSymbolSides[] = {"_l", "_r"};
    static const char* kNameSides[] = {" L", " R"};
    for (int c = 0; c < count; ++c) {
        const std::string n = count == 1 ? "" : count == 2 ? kNameSides[c] : " " + std::to_string(c + 1);
        const std::string s = count == 1 ? "" : count == 2 ? kSymbolSides[c] : "_" + std::to_string(c + 1);
        ttl << "    [ a lv2:" << direction << ", lv2:AudioPort ; lv2:index " << index++ << " ; lv2:symbol \""
            << symbol << s << "\" ; lv2:name " << literal(name + n) << " ] ,\n";
    }
}

// What a host shows of a control beyond its range: switches of two states
// as toggles with their two states labelled (the parameter's texts where
// they tell the states apart, else off and on), buttons that act once per
// press as triggers; the steps of a discrete parameter as labelled points
// (the normalised value of step k is k / (steps - 1), so the values stay
// those saved sessions and automation hold), a list to choose from when they
// are all its values and its default is one of them; the component as its
// group.
void controlProperties(std::ostringstream& ttl, const ControlInfo& c, const Groups& groups)
{
    constexpr int kSwitch = 1;
    constexpr int kButton = 2;
    if (!c.group.empty())
        ttl << " ;\n      pg:group <" << groups.uri(c.group) << ">";
    if (c.twoState == kButton) {
        ttl << " ;\n      lv2:portProperty lv2:toggled, pprops:trigger";
    } else if (c.twoState == kSwitch || (c.discrete && c.steps == 2)) {
        const bool told = c.stepLabels.size() == 2 && !c.stepLabels[0].empty() && !c.stepLabels[1].empty() &&
                          c.stepLabels[0] != c.stepLabels[1];
        ttl << " ;\n      lv2:portProperty lv2:toggled ;\n      lv2:scalePoint\n        [ rdfs:label "
            << literal(told ? c.stepLabels[0] : "off") << " ; rdf:value 0.0 ] ,\n        [ rdfs:label "
            << literal(told ? c.stepLabels[1] : "on") << " ; rdf:value 1.0 ]";
    } else if (c.stepLabels.size() >= 2) {
        const size_t last = c.stepLabels.size() - 1;
        const double step = c.defaultValue * double(last);
        const bool defaultIsAStep = std::fabs(step - std::round(step)) < 1e-4;
        if (c.stepsAreChoices && defaultIsAStep)
            ttl << " ;\n      lv2:portProperty lv2:enumeration";
        ttl << " ;\n      lv2:scalePoint";
        for (size_t k = 0; k <= last; ++k)
            ttl << (k == 0 ? "" : " ,") << "\n        [ rdfs:label " << literal(c.stepLabels[k]) << " ; rdf:value "
                << number(float(double(k) / double(last))) << " ]";
    }
    if (!c.units.empty())
        ttl << " ;\n      rdfs:comment " << literal("units: " + c.units);
}

void hostPort(std::ostringstream& ttl, int index, const char* symbol, const char* name, const char* designation,
              float defaultValue)
{
    ttl << " ,\n    [ a lv2:InputPort, lv2:ControlPort ; lv2:index " << index << " ; lv2:symbol \"" << symbol
        << "\" ; lv2:name \"" << name << "\" ;\n      lv2:designation " << designation
        << " ; lv2:portProperty lv2:toggled, pprops:notAutomatic ;\n      lv2:default " << number(defaultValue)
        << " ; lv2:minimum 0.0 ; lv2:maximum 1.0 ]";
}

std::string pluginTurtle(const TypeInfo& type, const std::vector<ControlInfo>& controls, const Groups& groups)
{
    std::ostringstream ttl;
    ttl << "<" << type.uri << ">\n    a lv2:Plugin, lv2:SimulatorPlugin, doap:Project ;\n"
        << "    doap:name " << literal(type.inputs == 1 ? "Korvane2 (mono in)" : "Korvane2 (stereo in)") << " ;\n"
        << "    doap:maintainer [ a foaf:Person ; foaf:name \"Korvane\" ] ;\n"
        << "    doap:license <urn:quazar:korvane2:licence> ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature log:log ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui <" << kEditorURI << "> ;\n"
        << "    lv2:port\n";
    int index = 0;
    audioPorts(ttl, index, "InputPort", "in", "In", type.inputs);
    audioPorts(ttl, index, "OutputPort", "out", "Out", type.outputs);
    ttl << "    [ a lv2:InputPort, atom:AtomPort ; atom:bufferType atom:Sequence ;\n"
        << "      atom:supports midi:MidiEvent, time:Position ; lv2:designation lv2:control ;\n"
        << "      lv2:index " << index++ << " ; lv2:symbol \"events\" ; lv2:name \"Events\" ]";
    for (const ControlInfo& c : controls) {
        const std::string name = c.name.empty() ? "Automation slot " + std::to_string(c.index + 1) : c.name;
        ttl << " ,\n    [ a lv2:InputPort, lv2:ControlPort ; lv2:index " << index++ << " ; lv2:symbol \""
            << slotSymbol(c.index) << "\" ; lv2:name " << literal(name) << " ;\n      lv2:default "
            << number(c.defaultValue) << " ; lv2:minimum 0.0 ; lv2:maximum 1.0";
        controlProperties(ttl, c, groups);
        ttl << " ]";
    }
    hostPort(ttl, index++, QZ::HOSTLIB::kFreeWheelSymbol, "Freewheel", "lv2:freeWheeling", 0.0f);
    hostPort(ttl, index++, QZ::HOSTLIB::kEnabledSymbol, "Enabled", "lv2:enabled", 1.0f);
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
                        "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                        "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
                        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                        "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
                        "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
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

// The licence the plug-in's description names, and the state's one
// property (what the presets' states hold).
std::string licenceAndStateTurtle()
{
    return std::string("<urn:quazar:korvane2:licence>\n    rdfs:label \"Korvane licence\" .\n\n<") +
           QZ::HOSTLIB::kChunkPropertyURI +
           ">\n    a rdf:Property ;\n    rdfs:label \"settings chunk\" ;\n"
           "    rdfs:comment \"The plug-in's whole state: its settings chunk record.\" ;\n"
           "    rdfs:range atom:Chunk .\n\n";
}

// The file of a plug-in type: the last part of its URI ("qzSS.ttl").
std::string typeFile(const TypeInfo& type)
{
    return type.uri.substr(type.uri.rfind(':') + 1) + ".ttl";
}

// manifest.ttl: the plug-ins, the editor and (once read) the presets.
std::string manifestTurtle(const Description& d, const std::string& binary, const std::string& presets)
{
    std::ostringstream manifest;
    manifest << kPrefixes;
    for (const TypeInfo& t : d.types)
        manifest << "<" << t.uri << "> a lv2:Plugin ; lv2:binary <" << binary << "> ; rdfs:seeAlso <"
                 << typeFile(t) << ">, <" << kSharedFile << "> .\n";
    manifest << "<" << kEditorURI << "> a ui:X11UI ; ui:binary <" << binary << "> ; rdfs:seeAlso <" << kSharedFile
             << "> .\n";
    return manifest.str() + presets;
}

std::vector<std::string> pluginURIs(const Description& d)
{
    std::vector<std::string> uris;
    for (const TypeInfo& t : d.types)
        uris.push_back(t.uri);
    return uris;
}

// Reads the factory presets through the bundle written so far and adds them.
bool writePresets(const Description& d, const std::filesystem::path& bundle, const std::string& binary)
{
    ::setenv("LV2_PATH", std::filesystem::absolute(bundle).parent_path().c_str(), 1);
    std::vector<korvane_ttl::FactoryPreset> presets;
    std::string error;
    if (!korvane_ttl::readFactoryPresets(d.types.front().uri, presets, error)) {
        std::fprintf(stderr, "korvane-lv2-ttl: the factory presets could not be read: %s\n", error.c_str());
        return false;
    }
    std::vector<std::string> symbols;
    for (const ControlInfo& c : d.controls)
        symbols.push_back(slotSymbol(c.index));
    const std::vector<std::string> uris = pluginURIs(d);
    return writeFile(bundle / kPresetsFile, korvane_ttl::presetsTurtle(presets, uris, symbols)) &&
           writeFile(bundle / "manifest.ttl",
                     manifestTurtle(d, binary, korvane_ttl::presetsManifest(presets, uris, kPresetsFile)));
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
    const Groups groups(d.controls);
    bool written = writeFile(bundle / kSharedFile,
                             kPrefixes + groups.turtle() + licenceAndStateTurtle() + editorTurtle(binary));
    for (const TypeInfo& t : d.types)
        written = written && writeFile(bundle / typeFile(t), kPrefixes + pluginTurtle(t, d.controls, groups));
    if (!written || !writeFile(bundle / "manifest.ttl", manifestTurtle(d, binary, ""))) {
        std::fprintf(stderr, "korvane-lv2-ttl: cannot write into %s\n", argv[2]);
        return 1;
    }
    if (!writePresets(d, bundle, binary)) {
        std::fprintf(stderr, "korvane-lv2-ttl: cannot write the presets into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
