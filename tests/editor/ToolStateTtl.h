// A state for korvane-uihost made by korvane-tool-state: the rack settings
// record of a kind, wrapped in the plug-in's Turtle state. Files go to the
// test process's own temporary folder.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace editor_test {

inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string base64(const std::string& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t word = 0;
        for (size_t k = 0; k < 3; ++k)
            word = (word << 8) | (k < n ? uint8_t(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(word >> (18 - 6 * k)) & 63u] : '=';
    }
    return out;
}

// The Turtle state of the record korvane-tool-state writes for kind; empty
// when the tool fails.
inline std::filesystem::path toolStateTtl(const std::filesystem::path& toolStateProgram, const std::string& kind)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::filesystem::path record = folder / (kind + ".bin");
    const std::filesystem::path state = folder / (kind + ".ttl");
    const int status =
        std::system(("'" + toolStateProgram.string() + "' '" + record.string() + "' " + kind + " >/dev/null").c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::ofstream(state) << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                            "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n"
                            "<urn:quazar:korvane2:state>\n\ta pset:Preset ;\n"
                            "\tlv2:appliesTo <urn:quazar:korvane2:qzSS> ;\n\tstate:state [\n"
                            "\t\t<urn:quazar:korvane2:settings-chunk> \"\"\""
                         << base64(fileText(record)) << "\"\"\"^^xsd:base64Binary\n\t] .\n";
    return state;
}

} // namespace editor_test
