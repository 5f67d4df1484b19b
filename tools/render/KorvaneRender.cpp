// korvane-render: renders an audio file through the Korvane plug-in, loaded
// through lilv as any LV2 host loads it.
//
//   korvane-render [--plugin mono|stereo] [--state FILE] [--set NAME=VALUE]...
//                  [--program N] [--tempo BPM] [--rate R] [--block N]
//                  [--save-state FILE] IN OUT
//   korvane-render [options] --demo OUT
//
// --demo synthesises a short plucked-string guitar take and renders it.
// The output is a 32-bit float WAV with two channels at the input's rate. It
// is written to a temporary file beside OUT and renamed when complete, so a
// failed render never leaves a file behind.
#include "tools/render/RenderHost.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korvane_render::RenderHost;

struct Options {
    bool mono = false;
    std::string stateFile;
    std::vector<std::pair<std::string, std::string>> sets;
    int program = -1;
    double tempo = 0.0;
    double rate = 0.0;
    uint32_t block = 512;
    std::string saveStateFile;
    bool demo = false;
    std::string in;
    std::string out;
};

const char* kUsage =
    "usage: korvane-render [--plugin mono|stereo] [--state FILE] [--set NAME=VALUE]... [--program N]\n"
    "                      [--tempo BPM] [--rate R] [--block N] [--save-state FILE] IN OUT\n"
    "       korvane-render [options] --demo OUT\n";

int fail(const std::string& message)
{
    std::fprintf(stderr, "korvane-render: %s\n", message.c_str());
    return 1;
}

bool parseNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0' && std::isfinite(out);
}

// False with a message for anything it cannot use.
bool parseArguments(int argc, char** argv, Options& o, std::string& error)
{
    std::vector<std::string> files;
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
        if (a == "--plugin") {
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
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0)
                return error = "--set takes NAME=VALUE, not " + v, false;
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--program" || a == "--tempo" || a == "--rate" || a == "--block") {
            if (!value(v))
                return false;
            if (!parseNumber(v, n))
                return error = a + " takes a number, not " + v, false;
            if (a == "--program") {
                if (n < 0 || n > 127 || n != std::floor(n))
                    return error = "--program is 0 to 127", false;
                o.program = int(n);
            } else if (a == "--tempo") {
                if (n < 10 || n > 999)
                    return error = "--tempo is 10 to 999 beats per minute", false;
                o.tempo = n;
            } else if (a == "--rate") {
                if (n < 8000 || n > 384000)
                    return error = "--rate is 8000 to 384000 Hz", false;
                o.rate = n;
            } else {
                if (n < 1 || n > 8192 || n != std::floor(n))
                    return error = "--block is 1 to 8192 frames", false;
                o.block = uint32_t(n);
            }
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return error = "unknown option " + a, false;
        } else {
            files.push_back(a);
        }
    }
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

// A plucked-string take (Karplus-Strong): a few chords strummed down and up.
std::vector<float> demoTake(double rate)
{
    const double chords[][6] = {{82.41, 123.47, 164.81, 207.65, 246.94, 329.63},  // E
                                {110.0, 164.81, 220.0, 277.18, 329.63, 0.0},      // A
                                {123.47, 185.0, 246.94, 311.13, 369.99, 0.0},     // B
                                {82.41, 123.47, 164.81, 207.65, 246.94, 329.63}}; // E
    const size_t chordFrames = size_t(rate * 1.0);
    std::vector<float> take(chordFrames * 4 + size_t(rate), 0.0f);
    std::mt19937 noise(1234);
    std::uniform_real_distribution<float> burst(-1.0f, 1.0f);
    for (size_t k = 0; k < 4; ++k) {
        for (size_t s = 0; s < 6; ++s) {
            if (chords[k][s] <= 0.0)
                continue;
            const size_t start = k * chordFrames + s * size_t(rate * 0.012); // a strum
            std::vector<float> line(size_t(rate / chords[k][s]));
            for (float& x : line)
                x = burst(noise) * 0.25f;
            for (size_t i = start, p = 0; i < take.size(); ++i, p = (p + 1) % line.size()) {
                const float next = line[(p + 1) % line.size()];
                take[i] += line[p];
                line[p] = 0.996f * 0.5f * (line[p] + next);
            }
        }
    }
    return take;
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

bool readText(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return bool(in) || in.eof();
}

bool writeTextAtomically(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        if (!(out << text) || !out.flush())
            return false;
    }
    std::error_code error;
    fs::rename(temp, path, error);
    return !error;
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

} // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (argc == 1)
        return std::fprintf(stderr, "%s", kUsage), 2;
    if (!parseArguments(argc, argv, o, error))
        return std::fprintf(stderr, "korvane-render: %s\n%s", error.c_str(), kUsage), 2;

    // The input: a file, or the synthesised take.
    SF_INFO inInfo{};
    SNDFILE* in = nullptr;
    std::vector<float> take;
    double rate = o.rate > 0 ? o.rate : 48000.0;
    int inChannels = 1;
    int64_t totalFrames = 0;
    if (o.demo) {
        take = demoTake(rate);
        totalFrames = int64_t(take.size());
    } else {
        in = sf_open(o.in.c_str(), SFM_READ, &inInfo);
        if (in == nullptr)
            return fail("cannot read " + o.in + ": " + sf_strerror(nullptr));
        if (o.rate > 0 && int(o.rate) != inInfo.samplerate) {
            sf_close(in);
            return fail(o.in + " is at " + std::to_string(inInfo.samplerate) + " Hz; --rate must match it");
        }
        rate = inInfo.samplerate;
        inChannels = inInfo.channels;
        totalFrames = inInfo.frames;
    }
    std::string stateText;
    if (!o.stateFile.empty() && !readText(o.stateFile, stateText)) {
        if (in)
            sf_close(in);
        return fail("cannot read the state file " + o.stateFile);
    }

    chooseBundlePath();
    // Controls are checked before the plug-in starts, so a bad --set costs
    // nothing.
    RenderHost host;
    bool ready = host.discover(o.mono ? RenderHost::kMonoURI : RenderHost::kStereoURI, error);
    for (size_t i = 0; ready && i < o.sets.size(); ++i) {
        double v = 0.0;
        const auto& [name, text] = o.sets[i];
        ready = parseNumber(text, v) ? host.setControl(name, float(v), error)
                                     : (error = "--set " + name + " takes a number, not " + text, false);
    }
    ready = ready && host.instantiate(rate, o.block, error) &&
            (stateText.empty() || host.restoreState(stateText, error));
    if (!ready) {
        if (in)
            sf_close(in);
        return fail(error);
    }
    // A state file carries control values too; --set wins over them.
    for (const auto& [name, text] : o.sets)
        host.setControl(name, float(std::strtod(text.c_str(), nullptr)), error);

    const std::string temp = o.out + ".part";
    SF_INFO outInfo{};
    outInfo.samplerate = int(rate);
    outInfo.channels = 2;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(temp.c_str(), SFM_WRITE, &outInfo);
    if (out == nullptr) {
        if (in)
            sf_close(in);
        return fail("cannot write " + o.out + ": " + sf_strerror(nullptr));
    }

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
    if (o.program >= 0)
        host.addMidi(0, {0xC0, uint8_t(o.program)});
    Progress progress(totalFrames);
    bool ok = true;
    for (int64_t done = 0; done < totalFrames && ok;) {
        const auto n = uint32_t(std::min<int64_t>(block, totalFrames - done));
        if (o.demo) {
            std::copy_n(take.data() + done, n, channels[0].data());
            std::copy_n(take.data() + done, n, channels[1].data());
        } else {
            ok = sf_readf_float(in, interleavedIn.data(), n) == sf_count_t(n);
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
        ok = ok && sf_writef_float(out, interleavedOut.data(), n) == sf_count_t(n);
        done += n;
        progress.update(done);
    }
    if (in)
        sf_close(in);
    ok = sf_close(out) == 0 && ok;
    std::error_code renameError;
    if (ok)
        fs::rename(temp, o.out, renameError);
    if (!ok || renameError) {
        fs::remove(temp, renameError);
        return fail("writing " + o.out + " failed");
    }
    if (!o.saveStateFile.empty()) {
        std::string text;
        if (!host.saveState(text, error) || !writeTextAtomically(o.saveStateFile, text))
            return fail("cannot save the state to " + o.saveStateFile + (error.empty() ? "" : ": " + error));
    }
    if (o.demo)
        std::printf("The demo take is in %s\n", fs::absolute(o.out).c_str());
    return 0;
}
