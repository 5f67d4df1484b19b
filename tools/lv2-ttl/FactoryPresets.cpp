/*
 * Turns the plug-in's factory bank into LV2 preset text in two stages. Reading starts one instance
 * to list the named program slots, then a fresh instance for each named slot to capture its state
 * chunk and control values. Writing formats that list twice: the full descriptions for the presets
 * file, and short manifest entries pointing to it. Reading has to come first, and both writers
 * should get the same list so that their preset URIs match.
 */
#include "tools/lv2-ttl/FactoryPresets.h"

#include "platform/hostlib/HostLibLV2.h"
#include "tools/lv2-ttl/ProgramChange.h"
#include "tools/lv2-ttl/TurtleText.h"
#include "tools/render/RenderHost.h"

#include <sstream>

namespace korvane_ttl {

namespace {

// Used both to load the plug-in and to time the settling: 48000 * 0.25 gives 12000 frames, which
// run as 47 blocks of 256, or 12032 frames.
constexpr double kRate = 48000.0;
// A MIDI program number has seven bits, and the change is sent masked with 0x7F, so slot 128 would
// wrap round to 0.
constexpr uint32_t kPrograms = 128;

bool start(korvane_render::RenderHost& host, const std::string& uri, std::string& error)
{
    if (!host.load(uri, kRate, kPresetBlock, error))
        return false;
    runSilence(host, kPresetBlock);
    return true;
}

// The state and control values of a fresh instance after program change
// preset.program.
bool readPreset(const std::string& uri, FactoryPreset& preset, std::string& error)
{
    // A new instance per preset keeps anything an earlier program left behind out of this chunk.
    korvane_render::RenderHost host;
    if (!start(host, uri, error) || !carryOutProgramChange(host, preset.program, kRate, error))
        return false;
    LilvInstance* instance = host.getInstance();
    const auto* controls = static_cast<const QZ::HOSTLIB::ControlStateInterface*>(
        lilv_instance_get_extension_data(instance, QZ::HOSTLIB::kControlStateURI));
    if (controls == nullptr)
        return error = "the plug-in reports no control values", false;
    // The host's ports take the preset's values, as a host that loads the
    // preset sets them, and the instance takes them in: the state then
    // records them as the ports' values, so a host port at another value
    // after a load (an automation lane at a control's default too) differs
    // from them and is applied.
    for (uint32_t i = 0; i < host.getControls().size(); ++i)
        if (host.getControls()[i].symbol != QZ::HOSTLIB::kEnabledSymbol)
            host.setControlByIndex(i, controls->getValue(lilv_instance_get_handle(instance), i));
    // The instance sees the new port values only when a block runs, so this must come between
    // setting the ports and saving the chunk.
    runSilence(host, kPresetBlock);
    if (!stateChunk(host, preset.chunk))
        return error = "the plug-in saved no state after program " + std::to_string(preset.program), false;
    // Values are appended without gaps, so leaving out the enabled switch keeps them in step with
    // the symbols only while it comes after the controls.
    for (uint32_t i = 0; i < host.getControls().size(); ++i)
        if (host.getControls()[i].symbol != QZ::HOSTLIB::kEnabledSymbol)
            preset.values.push_back(controls->getValue(lilv_instance_get_handle(instance), i));
    return true;
}

} // namespace

// After a failure the list may still hold entries with a name but no chunk or values, so use it
// only when this returns true.
bool readFactoryPresets(const std::string& pluginURI, std::vector<FactoryPreset>& presets, std::string& error)
{
    presets.clear();
    {
        korvane_render::RenderHost host;
        if (!start(host, pluginURI, error))
            return false;
        // Unnamed slots are skipped, so a list position may differ from its program number: with
        // slot 1 empty, slot 2 is the second entry.
        for (uint32_t program = 0; program < kPrograms; ++program)
            if (std::string name = presetName(host, program); !name.empty())
                presets.push_back({program, name, {}, {}});
    }
    for (FactoryPreset& preset : presets)
        if (!readPreset(pluginURI, preset, error))
            return false;
    return true;
}

std::string presetsTurtle(const std::vector<FactoryPreset>& presets, const std::vector<std::string>& pluginURIs,
                          const std::vector<std::string>& symbols)
{
    std::ostringstream ttl;
    ttl << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        << "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";
    for (const FactoryPreset& p : presets) {
        ttl << "<" << presetURI(p.program) << ">\n    a pset:Preset ;\n    lv2:appliesTo ";
        for (size_t i = 0; i < pluginURIs.size(); ++i)
            ttl << (i == 0 ? "" : ", ") << "<" << pluginURIs[i] << ">";
        ttl << " ;\n    rdfs:label " << literal(p.name) << " ;\n    lv2:port";
        // Values and symbols are paired by position, stopping at the shorter list.
        for (size_t i = 0; i < p.values.size() && i < symbols.size(); ++i)
            ttl << (i == 0 ? "" : " ,") << "\n        [ lv2:symbol \"" << symbols[i] << "\" ; pset:value "
                << number(p.values[i]) << " ]";
        ttl << " ;\n    state:state [\n        <" << QZ::HOSTLIB::kChunkPropertyURI << "> \"\"\"" << base64(p.chunk)
            << "\"\"\"^^xsd:base64Binary\n    ] .\n\n";
    }
    return ttl.str();
}

// Writes no prefix lines, because the text is appended to a manifest that already declares lv2,
// pset and rdfs.
std::string presetsManifest(const std::vector<FactoryPreset>& presets, const std::vector<std::string>& pluginURIs,
                            const std::string& presetsFile)
{
    std::ostringstream ttl;
    for (const FactoryPreset& p : presets) {
        ttl << "<" << presetURI(p.program) << "> a pset:Preset ; lv2:appliesTo ";
        for (size_t i = 0; i < pluginURIs.size(); ++i)
            ttl << (i == 0 ? "" : ", ") << "<" << pluginURIs[i] << ">";
        ttl << " ; rdfs:seeAlso <" << presetsFile << "> .\n";
    }
    return ttl.str();
}

} // namespace korvane_ttl
