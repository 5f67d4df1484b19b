// What a host's plug-in listing shows of the editor: lv2info names, for
// both plug-in types, the one X11 editor in the plug-in's own binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace EditorInLv2Info_test {

namespace fs = std::filesystem;

namespace {

// Taken from the running test program's own path, so the result does not depend on the working
// directory.
fs::path buildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Gives an empty list both when the pipe cannot be opened and when the command prints nothing; the
// exit status is dropped, so the caller has to check for emptiness.
std::vector<std::string> lv2info(const std::string& uri)
{
    // LV2_PATH limits the search to the bundles under the build folder, so a copy installed
    // elsewhere on the system is not the one listed.
    const std::string command = "LV2_PATH='" + (buildFolder() / "lv2").string() + "' lv2info " + uri + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return lines;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        // Only the end of the line is stripped: the leading tabs must stay, because the test finds
        // the end of the UIs block by them.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\t' || line.back() == ' '))
            line.pop_back();
        lines.push_back(line);
    }
    ::pclose(pipe);
    return lines;
}

std::string trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The value after "<key>:" on the line that starts with it (after the
// indentation); empty when no such line.
std::string valueOf(const std::vector<std::string>& lines, size_t from, size_t to, const std::string& key)
{
    // Looks in the half-open range from..to, so that a key found both in the plug-in's part and in
    // the UIs block can be read from either one.
    for (size_t i = from; i < to && i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return trimmed(line.substr(key.size() + 1));
    }
    return {};
}

} // namespace

class EditorInLv2Info : public ::testing::TestWithParam<const char*> {};

TEST_P(EditorInLv2Info, ListsTheX11EditorInThePlugInsBinary)
{
    if (std::system("command -v lv2info >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "lv2info is not installed";
    const std::vector<std::string> lines = lv2info(GetParam());
    ASSERT_FALSE(lines.empty());
    // The line count stands for "not found"; end keeps it when the block runs to the last line.
    size_t uis = lines.size();
    size_t end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        // The block ends at the first later line without two leading tabs, a blank one included:
        // heading at 10, entries at 11 to 14, blank at 15 gives end - uis = 5.
        if (trimmed(lines[i]) == "UIs:")
            uis = i;
        else if (uis < i && end == lines.size() && lines[i].compare(0, 2, "\t\t") != 0)
            end = i;
    }
    ASSERT_LT(uis, lines.size()) << "no UIs block";
    // One editor: its URI, then its class, binary and bundle.
    ASSERT_EQ(end - uis, 5u);
    EXPECT_EQ(trimmed(lines[uis + 1]), "urn:quazar:korvane2:editor");
    EXPECT_EQ(valueOf(lines, uis + 2, end, "Class"), "http://lv2plug.in/ns/extensions/ui#X11UI");
    // Stops before the UIs block, so this is the plug-in's own binary and not the editor's.
    const std::string pluginBinary = valueOf(lines, 0, uis, "Binary");
    EXPECT_NE(pluginBinary.find("/korvane.lv2/korvane.so"), std::string::npos) << pluginBinary;
    EXPECT_EQ(valueOf(lines, uis + 2, end, "Binary"), pluginBinary);
    EXPECT_EQ(valueOf(lines, uis + 2, end, "Bundle"), valueOf(lines, 0, uis, "Bundle"));
}

INSTANTIATE_TEST_SUITE_P(BothTypes, EditorInLv2Info,
                         ::testing::Values("urn:quazar:korvane2:qzSS", "urn:quazar:korvane2:qzMS"));

}  // namespace EditorInLv2Info_test
