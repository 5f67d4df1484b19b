// States made in process by korvane-tool-state, handed to the plug-in
// through its state interface, and a shell command's exit status.
#pragma once

#include "LV2TestKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace lv2_test {

inline int exitStatusOf(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string textOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The settings record korvane-tool-state writes for kind (empty on failure);
// extra: further arguments. What the tool prints goes to folder/kind.out.
inline std::vector<uint8_t> toolRecord(const std::filesystem::path& folder, const std::string& kind,
                                       const std::string& extra = "")
{
    const std::filesystem::path file = folder / (kind + ".bin");
    EXPECT_EQ(exitStatusOf(std::string("'") + KORVANE_TOOL_STATE + "' '" + file.string() + "' " + kind + " " +
                           extra + " >'" + (folder / (kind + ".out")).string() + "'"),
              0);
    const std::string bytes = textOf(file);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Hands a settings record to the plug-in through its state interface.
inline LV2_State_Status restoreRecord(korvane_render::RenderHost& host, const std::vector<uint8_t>& bytes)
{
    return restoreRecord(host.getInstance(), host.mapUri(LV2_ATOM__Chunk), bytes);
}

// The Turtle state (as korvane-render --state reads it) of an instance with
// the record of kind restored; empty on failure.
inline std::string toolStateText(const std::filesystem::path& folder, const std::string& kind, double rate,
                                 const std::string& extra = "")
{
    korvane_render::RenderHost host;
    std::string error, text;
    if (!host.load(korvane_render::RenderHost::kStereoURI, rate, 4096, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    const std::vector<uint8_t> record = toolRecord(folder, kind, extra);
    if (record.empty() || restoreRecord(host, record) != LV2_STATE_SUCCESS || !host.saveState(text, error)) {
        ADD_FAILURE() << "the state of " << kind << " " << error;
        return {};
    }
    return text;
}

} // namespace lv2_test
