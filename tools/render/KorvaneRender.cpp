// korvane-render: renders an audio file through the Korvane plug-in, loaded
// through lilv as any LV2 host loads it.
//
//   korvane-render [--plugin mono|stereo] [--state FILE] [--set NAME=VALUE]...
//                  [--bank N] [--program N] [--tempo BPM] [--rate R] [--block N]
//                  [--save-state FILE] [--] IN OUT
//   korvane-render [options] --demo OUT
//
// --demo synthesises a short plucked-string guitar take (GuitarTake.h) and
// renders it through the factory bank's "Crunch". --program N takes effect
// before the input's first frame: the plug-in loads the preset while the
// render waits, then a fixed silent pre-roll runs, so identical commands give
// identical files; a program that loads nothing is an error and writes
// nothing.
// --bank N selects the bank at MIDI bank number N (bank select, controller
// 32) first, carried out before the program change; alone it loads that
// bank's selected preset. A bank the bank list does not hold is an error.
// Banks and programs count from 0, as MIDI does. The --set values act on
// the rack as the state and the program left it.
// The output is a 32-bit float WAV with two channels at the input's rate,
// rendered offline (the plug-in's freewheeling flag set). Outputs and saved
// states are written as OutputFile describes: a failed or interrupted render
// leaves no file behind and replaces none. A signal during the render lets
// the plug-in go first, so that it removes its temporary files
// (Interruption.h).
#include "tools/common/GuitarTake.h"
#include "tools/render/Interruption.h"
#include "tools/render/OutputFile.h"
#include "tools/render/RenderHost.h"

#include <serd/serd.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korvane_render::Interruption;
using korvane_render::RenderHost;

struct Options {
    bool mono = false;
    std::string stateFile;
    std::vector<std::pair<std::string, std::string>> sets;
    int bank = -1;
    int program = -1;
    double tempo = 0.0;
    double rate = 0.0;
    uint32_t block = 512;
    std::string saveStateFile;
    bool demo = false;
    bool help = false;
    std::string in;
    std::string out;
};

// The plug-in's sample rates.
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 768000.0;

const char* kUsage =
    "usage: korvane-render [--plugin mono|stereo] [--state FILE] [--set NAME=VALUE]... [--bank N]\n"
    "                      [--program N] [--tempo BPM] [--rate R] [--block N] [--save-state FILE]\n"
    "                      [--] IN OUT\n"
    "       korvane-render [options] --demo OUT\n"
    "       korvane-render --help\n";

// What --help adds to the usage.
const char* kHelp =
    "\n"
    "Renders the audio file IN (any format libsndfile reads) through the Korvane plug-in, loaded\n"
    "through lilv as a host loads it, to OUT: a two-channel 32-bit float WAV at IN's rate.\n"
    "--demo renders a synthesised guitar take (5 s) through the factory preset \"Crunch\".\n"
    "\n"
    "  --plugin mono|stereo  the plug-in type (stereo in by default)\n"
    "  --state FILE          start from a state saved by --save-state (or a host, as Turtle)\n"
    "  --set NAME=VALUE      set a host control, by symbol (slot001) or name, after the state and\n"
    "                        the program: VALUE is the host's 0..1, not a unit (Audio Out Master\n"
    "                        Volume: 0.865 is 0 dB, 0.5 is -16.7 dB)\n"
    "  --bank N              select MIDI bank N (bank select, controller 32) first\n"
    "  --program N           load program N before the first frame; programs and banks count\n"
    "                        from 0, as MIDI does: --program 0 is the editor's preset 1\n"
    "  --tempo BPM           play with the host's transport running at BPM\n"
    "  --rate R              with --demo, the take's rate (48000); else it must match IN's\n"
    "  --block N             frames per block handed to the plug-in (512)\n"
    "  --save-state FILE     save the plug-in's state after the render, as Turtle\n"
    "\n"
    "Without --program or --state the render plays the default rack, Audio In to Audio Out at\n"
    "about unity gain, not a preset. Control names: lv2info urn:quazar:korvane2:qzSS.\n"
    "\n"
    "The plug-in keeps its preferences in ~/.config/com.quazar.Korvane2, the banks in\n"
    "~/.local/share/Quazar/Korvane2 Preset Banks, and the takes and loops a saved state names\n"
    "in ~/.local/share/Quazar/Korvane/Recordings ($XDG_CONFIG_HOME and $XDG_DATA_HOME in place\n"
    "of ~/.config and ~/.local/share when set); its temporary files in $TMPDIR/korvane-<uid>\n"
    "(else /tmp), removed when it ends, also when Ctrl-C stops the render. The README lists\n"
    "them all.\n";

// A render a signal stopped says nothing more: the signal ends the program.
int fail(const std::string& message)
{
    if (Interruption::isRequested())
        return 1;
    std::fprintf(stderr, "korvane-render: %s\n", message.c_str());
    return 1;
}

bool parseNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0' && std::isfinite(out);
}

bool isWhole(double n)
{
    return n == std::floor(n);
}

// Checks a numeric option's value; false with a message.
bool takeNumberOption(const std::string& option, double n, Options& o, std::string& error)
{
    if (option == "--program" || option == "--bank") {
        if (n < 0 || n > 127 || !isWhole(n))
            return error = option + " is a whole number from 0 to 127", false;
        (option == "--bank" ? o.bank : o.program) = int(n);
    } else if (option == "--tempo") {
        if (n < 10 || n > 999)
            return error = "--tempo is 10 to 999 beats per minute", false;
        o.tempo = n;
    } else if (option == "--rate") {
        if (!isWhole(n))
            return error = "--rate takes a whole number of Hz", false;
        if (n < kMinRate || n > kMaxRate)
            return error = "--rate is 8000 to 768000 Hz", false;
        o.rate = n;
    } else {
        if (n < 1 || n > 8192 || !isWhole(n))
            return error = "--block is 1 to 8192 frames", false;
        o.block = uint32_t(n);
    }
    return true;
}

// False with a message for anything it cannot use.
bool parseArguments(int argc, char** argv, Options& o, std::string& error)
{
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        double n = 0.0;
        if (!options || a == "-" || a.empty() || a[0] != '-') {
            files.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--plugin") {
            if (!value(v))
                return false;
            if (v != "mono" && v != "stereo")
                return error = "--plugin is mono or stereo, not " + v, false;
            o.mono = v == "mono";
        } else if (a == "--state") {
            if (!value(o.stateFile))
                return false;
        } else if (a == "--save-state") {
            if (!value(o.saveStateFile))
                return false;
        } else if (a == "--set") {
            if (!value(v))
                return false;
            const size_t eq = v.rfind('=');
            if (eq == std::string::npos || eq == 0)
                return error = "--set takes NAME=VALUE, not " + v, false;
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--bank" || a == "--program" || a == "--tempo" || a == "--rate" || a == "--block") {
            if (!value(v))
                return false;
            if (!parseNumber(v, n))
                return error = a + " takes a number, not " + v, false;
            if (!takeNumberOption(a, n, o, error))
                return false;
        } else if (a == "--demo") {
            o.demo = true;
        } else {
            return error = "unknown option " + a, false;
        }
    }
    if (o.help)
        return true;
    if (o.demo && files.size() == 1) {
        o.out = files[0];
        return true;
    }
    if (!o.demo && files.size() == 2) {
        o.in = files[0];
        o.out = files[1];
        return true;
    }
    error = o.demo ? "--demo takes one output file" : "give one input and one output file";
    return false;
}

class Progress {
public:
    explicit Progress(int64_t total) : m_total(total), m_show(::isatty(STDERR_FILENO) != 0) {}
    void update(int64_t done)
    {
        if (!m_show || m_total <= 0)
            return;
        const int percent = int(done * 100 / m_total);
        if (percent == m_last)
            return;
        m_last = percent;
        const int bar = percent / 4;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(size_t(bar), '#').c_str(),
                     std::string(size_t(25 - bar), ' ').c_str(), percent);
        if (percent == 100)
            std::fprintf(stderr, "\n");
    }

private:
    int64_t m_total;
    bool m_show;
    int m_last = -1;
};

// The first syntax error of a Turtle text, as "line L, column C: what";
// empty when the text parses.
std::string turtleSyntaxError(const std::string& text)
{
    std::string first;
    SerdReader* reader = serd_reader_new(SERD_TURTLE, &first, nullptr, nullptr, nullptr, nullptr, nullptr);
    serd_reader_set_strict(reader, true);
    serd_reader_set_error_sink(
        reader,
        [](void* handle, const SerdError* e) {
            auto* out = static_cast<std::string*>(handle);
            if (out->empty()) {
                char what[256];
                va_list args;
                va_copy(args, *e->args);
                std::vsnprintf(what, sizeof what, e->fmt, args);
                va_end(args);
                *out = "line " + std::to_string(e->line) + ", column " + std::to_string(e->col) + ": " + what;
                while (!out->empty() && out->back() == '\n')
                    out->pop_back();
            }
            return SERD_SUCCESS;
        },
        &first);
    const SerdStatus status = serd_reader_read_string(reader, reinterpret_cast<const uint8_t*>(text.c_str()));
    serd_reader_free(reader);
    if (status != SERD_SUCCESS && first.empty())
        first = serd_strerror(status) != nullptr ? reinterpret_cast<const char*>(serd_strerror(status)) : "unreadable";
    return first;
}

// The file: URI of a path.
std::string fileURI(const std::string& path)
{
    const std::string absolute = fs::absolute(path).lexically_normal().string();
    SerdNode node = serd_node_new_file_uri(reinterpret_cast<const uint8_t*>(absolute.c_str()), nullptr, nullptr, true);
    std::string uri(reinterpret_cast<const char*>(node.buf), node.n_bytes);
    serd_node_free(&node);
    return uri;
}

// The text of a state file; false with a message naming the file for a
// folder, an unreadable or an empty file.
bool readStateFile(const std::string& path, std::string& out, std::string& error)
{
    std::error_code code;
    if (fs::is_directory(path, code))
        return error = "the state file " + path + " is a folder", false;
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return error = "cannot read the state file " + path + ": " + std::strerror(errno != 0 ? errno : ENOENT), false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    if (in.bad())
        return error = "cannot read the state file " + path, false;
    if (out.find_first_not_of(" \t\r\n") == std::string::npos)
        return error = "the state file " + path + " is empty", false;
    const std::string syntax = turtleSyntaxError(out);
    if (!syntax.empty())
        return error = "the state file " + path + " is not a plug-in state in Turtle: " + syntax, false;
    return true;
}

// Refuses file names that would overwrite what the render reads or writes.
bool checkFileNames(const Options& o, std::string& error)
{
    using korvane_render::OutputFile;
    if (!o.demo && OutputFile::isSameFile(o.in, o.out))
        return error = "the output " + o.out + " is the input file", false;
    if (o.saveStateFile.empty())
        return true;
    if (OutputFile::isSameFile(o.saveStateFile, o.out))
        return error = "--save-state names the output file " + o.out, false;
    if (!o.demo && OutputFile::isSameFile(o.saveStateFile, o.in))
        return error = "--save-state names the input file " + o.in, false;
    // Where the state goes is checked before the render, not after it: a
    // stream must be writable, else the folder that gets the file.
    const std::string target = OutputFile::resolveLinks(o.saveStateFile);
    struct stat info{};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        if (::access(target.c_str(), W_OK) != 0)
            return error = "cannot save the state to " + o.saveStateFile + ": " + std::strerror(errno), false;
        return true;
    }
    const fs::path folder = fs::path(target).parent_path();
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    std::error_code code;
    if (!fs::is_directory(where, code))
        return error = "cannot save the state to " + o.saveStateFile + ": there is no folder " + where.string(), false;
    if (::access(where.c_str(), W_OK) != 0)
        return error = "cannot save the state to " + o.saveStateFile + ": " + std::strerror(errno), false;
    return true;
}

// Writes all of text to the open file; false with errno set.
bool writeText(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Without LV2_PATH and without an installed bundle the build's own bundle is
// used, so the program also runs before scripts/setup linked it.
void chooseBundlePath()
{
#ifdef KORVANE_BUILD_BUNDLE_PARENT
    if (std::getenv("LV2_PATH") != nullptr)
        return;
    const char* home = std::getenv("HOME");
    std::error_code error;
    if (home != nullptr && fs::exists(fs::path(home) / ".lv2" / "korvane.lv2", error))
        return;
    ::setenv("LV2_PATH", KORVANE_BUILD_BUNDLE_PARENT, 1);
#endif
}

// The frames a WAV file's data chunk claims, which libsndfile cuts to what
// the file holds; -1 for other files or when the header cannot tell.
int64_t framesTheHeaderPromises(const std::string& path, const SF_INFO& info)
{
    static const struct {
        int subtype;
        int bytes;
    } kSampleBytes[] = {{SF_FORMAT_PCM_U8, 1}, {SF_FORMAT_PCM_S8, 1}, {SF_FORMAT_PCM_16, 2}, {SF_FORMAT_PCM_24, 3},
                        {SF_FORMAT_PCM_32, 4}, {SF_FORMAT_FLOAT, 4},   {SF_FORMAT_DOUBLE, 8}};
    int bytes = 0;
    for (const auto& k : kSampleBytes)
        if ((info.format & SF_FORMAT_SUBMASK) == k.subtype)
            bytes = k.bytes;
    std::ifstream in(path, std::ios::binary);
    char riff[12];
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || bytes == 0 || info.channels <= 0 ||
        !in.read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return -1;
    for (char chunk[8]; in.read(chunk, sizeof chunk);) {
        const uint32_t size = uint32_t(uint8_t(chunk[4])) | uint32_t(uint8_t(chunk[5])) << 8 |
                              uint32_t(uint8_t(chunk[6])) << 16 | uint32_t(uint8_t(chunk[7])) << 24;
        if (std::memcmp(chunk, "data", 4) == 0)
            return int64_t(size) / (int64_t(bytes) * info.channels);
        in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
    }
    return -1;
}

// Opens the input file; false with a message for a folder or a file
// libsndfile cannot read.
bool openInput(const Options& o, SF_INFO& info, SNDFILE*& in, std::string& error)
{
    std::error_code code;
    if (fs::is_directory(o.in, code))
        return error = "the input " + o.in + " is a folder", false;
    in = sf_open(o.in.c_str(), SFM_READ, &info);
    if (in == nullptr)
        return error = "cannot read " + o.in + ": " + sf_strerror(nullptr), false;
    if (o.rate > 0 && int(o.rate) != info.samplerate)
        return error = o.in + " is at " + std::to_string(info.samplerate) + " Hz; --rate must match it", false;
    if (info.samplerate < kMinRate || info.samplerate > kMaxRate)
        return error = o.in + " is at " + std::to_string(info.samplerate) + " Hz; the plug-in runs at 8000 to 768000 Hz",
               false;
    return true;
}

// The factory bank's "Crunch": what --demo plays through.
constexpr int kDemoProgram = 1;

// Sends one program change or bank select (what: its name in messages) in
// one silent block (its output dropped), then waits without running the
// plug-in until it reports the change carried out; loaded tells whether it
// loaded a preset. With no block running, the plug-in's own thread swaps the
// loaded rack in by itself, so that rack has played nothing when the wait
// ends: the render starts from the loaded state at the same point however
// long the load took. False with a message when it is not carried out in
// time.
bool carryOut(RenderHost& host, const std::vector<uint8_t>& midi, const std::string& what, uint32_t block,
              bool& loaded, std::string& error)
{
    uint32_t doneBefore = 0, loadedBefore = 0;
    if (!host.getProgramChanges(doneBefore, loadedBefore))
        return error = "the plug-in does not report its program changes", false;
    std::vector<float> silence(block, 0.0f), scratch(size_t(block) * 2);
    const float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {scratch.data(), scratch.data() + block};
    host.addMidi(0, midi);
    host.run(in, out, block);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    do {
        uint32_t done = doneBefore, loadedNow = loadedBefore;
        host.getProgramChanges(done, loadedNow);
        if (done != doneBefore) {
            loaded = loadedNow != loadedBefore;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < deadline && !Interruption::isRequested());
    return error = "the plug-in did not carry out " + what + " in time", false;
}

// Sends the bank select (bank >= 0) and then the program change (program
// >= 0) before the input's first frame: the plug-in loads a preset on a
// thread of its own, so each is carried out before the next is sent. Banks
// and programs count from 0, as MIDI does (the editor numbers its presets
// from 1). A bank the bank list does not hold is an error before anything
// is sent (a program change after it would load from the bank selected
// before), and so are an empty slot and a last change that loads no preset
// (one the plug-in cannot read, which it names itself).
bool applyProgram(RenderHost& host, int bank, int program, uint32_t block, std::string& error)
{
    bool loaded = false;
    const std::string bankName = "bank " + std::to_string(bank);
    if (bank >= 0 && !host.hasBank(uint32_t(bank)))
        return error = "there is no " + bankName + "; banks count from 0, as MIDI does", false;
    if (bank >= 0 && !carryOut(host, {0xB0, 32, uint8_t(bank)}, bankName, block, loaded, error))
        return false;
    if (program < 0 && !loaded)
        return error = bankName + " loads nothing: its selected program is empty", false;
    if (program < 0)
        return true;
    const std::string programName = "program " + std::to_string(program);
    if (!host.hasPreset(uint32_t(program)))
        return error = programName + " is empty; programs count from 0, as MIDI does", false;
    if (!carryOut(host, {0xC0, uint8_t(program)}, programName, block, loaded, error))
        return false;
    if (!loaded)
        return error = programName + " loads nothing: its preset cannot be read", false;
    return true;
}

// Runs silent blocks (their output dropped) for a fixed quarter second, so
// that the switch-on fades and ramps of a loaded rack and of set controls
// are over when the input's first frame comes.
void preRoll(RenderHost& host, uint32_t block, double rate)
{
    std::vector<float> silence(block, 0.0f), scratch(size_t(block) * 2);
    const float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {scratch.data(), scratch.data() + block};
    const auto settle = int64_t(rate * 0.25);
    for (int64_t frames = 0; frames < settle && !Interruption::isRequested(); frames += block)
        host.run(in, out, block);
}

// Starts the plug-in with the state file; false with a message. The --set
// controls and values are checked before it starts, so a bad one costs
// nothing.
bool startPlugIn(const Options& o, double rate, const std::string& stateText, RenderHost& host, std::string& error)
{
    if (!host.discover(o.mono ? RenderHost::kMonoURI : RenderHost::kStereoURI, error))
        return false;
    for (const auto& [name, text] : o.sets) {
        double v = 0.0;
        if (!parseNumber(text, v))
            return error = "--set " + name + " takes a number, not " + text, false;
        if (host.checkControl(name, float(v), error) < 0)
            return false;
    }
    if (!host.instantiate(rate, o.block, error))
        return false;
    // An offline render: the plug-in keeps its real-time guards off.
    host.setFreeWheeling(true);
    if (!stateText.empty() && !host.restoreState(stateText, error))
        return error = "the state file " + o.stateFile + ": " + error, false;
    return true;
}

// Sets the --set controls on the rack as the state and the program left it:
// they win over a state's control values, also where the value is the one
// the plug-in saw last (the control's default) and the rack holds another,
// and they act on a loaded preset's own components. A control whose slot
// has no parameter in this rack would change nothing: an error.
bool applySets(const Options& o, RenderHost& host, std::string& error)
{
    for (const auto& [name, text] : o.sets) {
        const int control = host.checkControl(name, float(std::strtod(text.c_str(), nullptr)), error);
        if (control < 0)
            return false;
        if (!host.isControlConnected(size_t(control)))
            return error = "the control " + name + " (" + host.getControls()[size_t(control)].symbol +
                           ") has no parameter in the rack: setting it changes nothing",
                   false;
        host.setControlByIndex(size_t(control), float(std::strtod(text.c_str(), nullptr)));
        host.insistOnControl(size_t(control));
    }
    return true;
}

// Everything but the end by a signal; the program's exit status.
int render(int argc, char** argv)
{
    Interruption::install();
    Options o;
    std::string error;
    if (argc == 1)
        return std::fprintf(stderr, "%s", kUsage), 2;
    if (!parseArguments(argc, argv, o, error))
        return std::fprintf(stderr, "korvane-render: %s\n%s", error.c_str(), kUsage), 2;
    if (o.help)
        return std::printf("%s%s", kUsage, kHelp), 0;
    if (!checkFileNames(o, error))
        return fail(error);

    // The input: a file, or the synthesised take.
    SF_INFO inInfo{};
    SNDFILE* in = nullptr;
    std::vector<float> take;
    double rate = o.rate > 0 ? o.rate : 48000.0;
    int inChannels = 1;
    int64_t totalFrames = 0;
    int64_t promisedFrames = 0;
    if (o.demo) {
        take = korvane_tools::demoTake(rate);
        totalFrames = int64_t(take.size());
    } else {
        const bool opened = openInput(o, inInfo, in, error);
        if (!opened) {
            if (in != nullptr)
                sf_close(in);
            return fail(error);
        }
        rate = inInfo.samplerate;
        inChannels = inInfo.channels;
        totalFrames = inInfo.frames;
        promisedFrames = std::max(totalFrames, framesTheHeaderPromises(o.in, inInfo));
    }
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> inCloser(in, [](SNDFILE* f) { return f ? sf_close(f) : 0; });
    std::string stateText;
    if (!o.stateFile.empty() && !readStateFile(o.stateFile, stateText, error))
        return fail(error);

    chooseBundlePath();
    // From here a signal stops the render at the next block and lets the
    // plug-in go (the host's end) before the program ends.
    const Interruption::Rendering rendering;
    RenderHost host;
    if (!startPlugIn(o, rate, stateText, host, error))
        return fail(error);

    bool programmed = false;
    if (o.bank >= 0 || o.program >= 0) {
        if (!applyProgram(host, o.bank, o.program, o.block, error))
            return fail(error);
        programmed = true;
    } else if (o.demo && o.stateFile.empty()) {
        // The demo plays through the factory bank's "Crunch" (program 1)
        // unless a state or a program says otherwise; without it the rack
        // stays as it is.
        programmed = applyProgram(host, -1, kDemoProgram, o.block, error);
        if (!programmed && !Interruption::isRequested())
            std::fprintf(stderr, "korvane-render: %s; the demo plays through the plug-in as it starts\n",
                         error.c_str());
    }
    if (!applySets(o, host, error))
        return fail(error);
    if (programmed)
        preRoll(host, o.block, rate);
    if (Interruption::isRequested())
        return 1;

    korvane_render::OutputFile outFile;
    if (!outFile.open(o.out, error))
        return fail(error);
    SF_INFO outInfo{};
    outInfo.samplerate = int(rate);
    outInfo.channels = 2;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open_fd(outFile.getDescriptor(), SFM_WRITE, &outInfo, SF_FALSE);
    if (out == nullptr)
        return fail("cannot write " + o.out + ": " + sf_strerror(nullptr));
    // No PEAK chunk: it carries the time of writing, and identical renders
    // must give identical files.
    sf_command(out, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);

    const uint32_t block = o.block;
    std::vector<float> interleavedIn(size_t(block) * size_t(inChannels));
    std::vector<float> interleavedOut(size_t(block) * 2);
    std::vector<float> channels[4];
    for (auto& c : channels)
        c.assign(block, 0.0f);
    const float* inputs[2] = {channels[0].data(), channels[1].data()};
    float* outputs[2] = {channels[2].data(), channels[3].data()};
    if (o.tempo > 0) {
        korvane_render::Transport t;
        t.beatsPerMinute = o.tempo;
        host.setTransport(t);
    }
    Progress progress(totalFrames);
    bool written = true;
    int64_t done = 0;
    while (done < totalFrames && written && !Interruption::isRequested()) {
        auto n = uint32_t(std::min<int64_t>(block, totalFrames - done));
        if (o.demo) {
            std::copy_n(take.data() + done, n, channels[0].data());
            std::copy_n(take.data() + done, n, channels[1].data());
        } else {
            n = uint32_t(std::max<sf_count_t>(0, sf_readf_float(in, interleavedIn.data(), n)));
            if (n == 0)
                break; // the file ends before its header says
            for (uint32_t i = 0; i < n; ++i) {
                channels[0][i] = interleavedIn[size_t(i) * size_t(inChannels)];
                channels[1][i] = interleavedIn[size_t(i) * size_t(inChannels) + (inChannels > 1 ? 1 : 0)];
            }
        }
        host.run(inputs, outputs, n);
        for (uint32_t i = 0; i < n; ++i) {
            interleavedOut[2 * i] = channels[2][i];
            interleavedOut[2 * i + 1] = channels[3][i];
        }
        written = sf_writef_float(out, interleavedOut.data(), n) == sf_count_t(n);
        done += n;
        progress.update(done);
    }
    if (Interruption::isRequested()) {
        sf_close(out);
        return 1;
    }
    if (!written) {
        error = std::string("writing ") + o.out + " failed: " + sf_strerror(out);
        sf_close(out);
        return fail(error);
    }
    if (sf_close(out) != 0)
        return fail("writing " + o.out + " failed: " + std::strerror(errno));
    if (!o.demo && done < promisedFrames)
        std::fprintf(stderr,
                     "korvane-render: warning: %s ends early: %lld of the %lld frames its header promises are "
                     "missing; rendered the %lld frames there\n",
                     o.in.c_str(), (long long)(promisedFrames - done), (long long)promisedFrames, (long long)done);

    // The state is written aside before either file takes its name, so a
    // failed save leaves neither.
    korvane_render::OutputFile stateFile;
    if (!o.saveStateFile.empty()) {
        std::string text;
        if (!host.saveState(text, error, fileURI(korvane_render::OutputFile::resolveLinks(o.saveStateFile))))
            return fail("cannot save the state to " + o.saveStateFile + ": " + error);
        if (!stateFile.open(o.saveStateFile, error))
            return fail(error);
        if (!writeText(stateFile.getDescriptor(), text))
            return fail("cannot save the state to " + o.saveStateFile + ": " + std::strerror(errno));
    }
    // The state first: a state that cannot be written (a full device) leaves
    // no output behind. A render a signal stopped meanwhile keeps neither.
    if (Interruption::isRequested())
        return 1;
    if (!o.saveStateFile.empty() && !stateFile.commit(error))
        return fail(error);
    if (!outFile.commit(error))
        return fail(error);
    if (o.demo)
        std::printf("The demo take is in %s\n", fs::absolute(o.out).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int status = render(argc, argv);
    // The plug-in and the files not committed are gone by now.
    Interruption::endIfInterrupted();
    return status;
}
