// The texts the bundle gives hosts, read as a host reads them: no literal of
// any Turtle file of the built bundle (labels, port names, scale points,
// group names, preset names) holds a control character, which hosts show as
// a hidden character and write into their sessions (XML refuses most of
// them); and every factory preset is found by its plain label, the name as
// the factory bank spells it, as `lv2file -P NAME` and Ardour's preset menu
// look it up.
#include "tools/lv2-ttl/FactoryPresets.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/presets/presets.h>
#include <serd/serd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace BundleTexts_test {

namespace fs = std::filesystem;
using korvane_render::RenderHost;

namespace {

const fs::path kBundle = fs::path(KORVANE_LV2_PATH) / "korvane.lv2";

// The first control character of UTF-8 text (C0, DEL or C1), as U+XXXX;
// empty when it has none.
std::string firstControlCharacter(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", c1 ? unsigned(static_cast<unsigned char>(text[i + 1])) : c);
            return name;
        }
    }
    return {};
}

// The text with its control characters as \uXXXX, for a message.
std::string shown(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

struct Scan {
    std::string file;
    std::vector<std::string> faults;
    size_t literals = 0;
};

SerdStatus onStatement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
                       const SerdNode* predicate, const SerdNode* object, const SerdNode*, const SerdNode*)
{
    auto* scan = static_cast<Scan*>(handle);
    if (object->type != SERD_LITERAL)
        return SERD_SUCCESS;
    ++scan->literals;
    const std::string text(reinterpret_cast<const char*>(object->buf), object->n_bytes);
    if (const std::string found = firstControlCharacter(text); !found.empty())
        scan->faults.push_back(scan->file + ": " + found + " in the " +
                               reinterpret_cast<const char*>(predicate->buf) + " of " +
                               reinterpret_cast<const char*>(subject->buf) + ": \"" + shown(text) + "\"");
    return SERD_SUCCESS;
}

// Reads one Turtle file with serd (escapes such as \u001F come out as the
// characters they stand for); false when it is no Turtle.
bool scanFile(const fs::path& file, Scan& scan)
{
    scan.file = file.filename().string();
    SerdReader* reader = serd_reader_new(SERD_TURTLE, &scan, nullptr, nullptr, nullptr, onStatement, nullptr);
    serd_reader_set_strict(reader, true);
    const SerdStatus status = serd_reader_read_file(reader, reinterpret_cast<const uint8_t*>(file.c_str()));
    serd_reader_free(reader);
    return status == SERD_SUCCESS;
}

// The presets of the factory bank's description in slot order, by the
// names it gives them.
std::vector<std::string> factoryNames()
{
    std::ifstream in(KORVANE_FACTORY_BANK_DESCRIPTION);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("preset ", 0) == 0)
            names.push_back(line.substr(7));
    return names;
}

// A lilv world over the build's bundle and the nodes the test asks with.
struct World {
    World()
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        world = lilv_world_new();
        lilv_world_load_all(world);
        presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
        label = lilv_new_uri(world, LILV_NS_RDFS "label");
    }
    ~World()
    {
        lilv_node_free(label);
        lilv_node_free(presetClass);
        lilv_world_free(world);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The presets related to the plug-in whose label is name.
    std::vector<std::string> presetsLabelled(const char* pluginURI, const std::string& name) const
    {
        std::vector<std::string> found;
        LilvNode* uri = lilv_new_uri(world, pluginURI);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        LilvNodes* presets = plugin != nullptr ? lilv_plugin_get_related(plugin, presetClass) : nullptr;
        LILV_FOREACH (nodes, i, presets) {
            const LilvNode* preset = lilv_nodes_get(presets, i);
            lilv_world_load_resource(world, preset);
            LilvNode* text = lilv_world_get(world, preset, label, nullptr);
            if (text != nullptr && name == lilv_node_as_string(text))
                found.push_back(lilv_node_as_uri(preset));
            lilv_node_free(text);
        }
        lilv_nodes_free(presets);
        lilv_node_free(uri);
        return found;
    }

    // The preset's state as Turtle text with its label; empty when lilv
    // finds no state.
    std::string presetState(const std::string& presetURI, std::string& stateLabel)
    {
        LilvNode* uri = lilv_new_uri(world, presetURI.c_str());
        LilvState* state = lilv_state_new_from_world(world, urids.mapFeature(), uri);
        lilv_node_free(uri);
        if (state == nullptr)
            return {};
        stateLabel = lilv_state_get_label(state) != nullptr ? lilv_state_get_label(state) : "";
        char* text =
            lilv_state_to_string(world, urids.mapFeature(), urids.unmapFeature(), state, presetURI.c_str(), nullptr);
        lilv_state_free(state);
        // lilv writes no prefixes of its own; its reader needs them.
        const std::string turtle = std::string("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                               "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                               "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n") +
                                   text;
        lilv_free(text);
        return turtle;
    }

    LilvWorld* world = nullptr;
    LilvNode* presetClass = nullptr;
    LilvNode* label = nullptr;
    korvane_render::UridMap urids;
};

} // namespace

TEST(BundleTexts, NoLiteralOfAnyTurtleFileOfTheBundleHoldsAControlCharacter)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kBundle))
        if (entry.path().extension() == ".ttl")
            files.push_back(entry.path());
    // The manifest, the plug-ins' description and the factory presets.
    ASSERT_GE(files.size(), 3u);
    for (const fs::path& file : files) {
        Scan scan;
        ASSERT_TRUE(scanFile(file, scan)) << file;
        if (file.filename() != "manifest.ttl") {
            EXPECT_GT(scan.literals, 0u) << file;
        }
        for (const std::string& fault : scan.faults)
            ADD_FAILURE() << fault;
    }
}

TEST(BundleTexts, EveryFactoryPresetIsFoundByItsPlainLabelAndLoads)
{
    const std::vector<std::string> names = factoryNames();
    ASSERT_GE(names.size(), 2u);
    World world;
    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI}) {
        RenderHost host;
        std::string error;
        ASSERT_TRUE(host.load(uri, 48000.0, 256, error)) << error;
        for (size_t slot = 0; slot < names.size(); ++slot) {
            // What a host does with the name a user gives: the preset whose
            // label is that name.
            const std::vector<std::string> found = world.presetsLabelled(uri, names[slot]);
            ASSERT_EQ(found.size(), 1u) << uri << ": \"" << names[slot] << "\"";
            EXPECT_EQ(found.front(), korvane_ttl::presetURI(uint32_t(slot))) << names[slot];
            std::string label;
            const std::string state = world.presetState(found.front(), label);
            EXPECT_EQ(label, names[slot]);
            EXPECT_TRUE(host.restoreState(state, error)) << names[slot] << ": " << error;
        }
    }
}

} // namespace BundleTexts_test
