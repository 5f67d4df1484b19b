// korvane-render run several times side by side, as a loaded machine or a
// user's batch runs it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace lv2_test {

// Runs korvane-render on the built bundle once per argument line, all at
// the same time, with dataHome as the user's data folder (so that no bank
// a user or another test keeps there is seen); whether each exited with
// status 0, in order.
inline std::vector<bool> renderSideBySide(const std::vector<std::string>& argumentLines,
                                          const std::filesystem::path& dataHome)
{
    std::vector<int> status(argumentLines.size(), -1);
    std::vector<std::thread> renders;
    for (size_t i = 0; i < argumentLines.size(); ++i)
        renders.emplace_back([&, i] {
            const std::string command = "XDG_DATA_HOME='" + dataHome.string() + "' LV2_PATH='" + KORVANE_LV2_PATH +
                                        "' '" + KORVANE_RENDER + "' " + argumentLines[i] + " 2>/dev/null >/dev/null";
            status[i] = std::system(command.c_str());
        });
    for (std::thread& t : renders)
        t.join();
    std::vector<bool> succeeded;
    for (const int s : status)
        succeeded.push_back(WIFEXITED(s) && WEXITSTATUS(s) == 0);
    return succeeded;
}

} // namespace lv2_test
