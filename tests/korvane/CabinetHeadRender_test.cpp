// From outside: a state saved by the product with an amplifier and the
// cabinet head it brings renders, through the plug-in bundle and
// korvane-render, through the head's cabinet: its response falls off above
// the speaker's range where the amplifier's alone does not.
#include "AudioClassHost.h"

#include "src/components/AC30/AC30_COMP.h"
#include "src/components/Cabinet/Cabinet_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace CabinetHeadRender_test {

using namespace korvane_test;

#if defined(KORVANE_RENDER)

namespace {

// Builds two plug-in states in memory, one holding an AC30 alone and one holding an AC30 with the
// head it asks for, and compares how they sound once rendered by a separate process.
// ProductInstance runs the product inside a test host and packs its rack into a settings chunk.
// render() wraps such a chunk in a Turtle file, starts the renderer on it and reads the left
// channel back, and brightness() reduces that to one number. The shared noise.wav must exist
// before the first render, because render() only passes its path along. The subclass here exposes
// the instrument's database so that the test can edit the rack directly.
class ProductAudioClass : public QZ::VANE::AUDIO::KorvaneAudioClassKV {
public:
    using KorvaneAudioClassKV::KorvaneAudioClassKV;
    DB::Database& database() { return *m_pDatabase; }
};

// One instance of the product (its own Database and registry) in a host.
class ProductInstance {
public:
    ProductInstance() : m_aHost(2, 2)
    {
        m_pClass = new ProductAudioClass(&m_aHost);
        m_aHost.attachInstrument(m_pClass);
        m_aHost.init();
        m_aHost.notifySampleRateChange(44100);
        // Edits while the host holds the instance muted: each compile
        // hands its lists over at once.
        m_aHost.doMute(true);
    }
    // Lifts the constructor's mute while the host still exists; the member m_aHost is destroyed
    // only after this body.
    ~ProductInstance() { m_aHost.doMute(false); }
    DB::Rack& rack() { return *m_pClass->database().getSoundDatabase()->getRack(); }
    Component* create(unsigned long id)
    {
        return m_pClass->database().getComponentsDatabase()->createComponent(static_cast<int>(id));
    }
    // The host's settings chunk: the chunk header, then the instrument's chunk.
    std::vector<uint8_t> settingsChunk()
    {
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eReadWrite, 4096, 1.0f);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(m_pClass->getChunk(stream, false));
        std::vector<uint8_t> chunk(56, 0);
        // The stored size counts the 56 header bytes too: an instrument chunk of 1000 bytes is
        // recorded as 1056.
        const auto size = static_cast<uint32_t>(stream.getPos() + 56);
        std::memcpy(chunk.data(), &size, 4);
        const char name[] = "\rplug settings";
        // Copies the 14 characters without their terminator; the zero-filled header already
        // supplies the zeros after them.
        std::memcpy(chunk.data() + 24, name, sizeof name - 1);
        chunk.insert(chunk.end(), stream.getBuffer(), stream.getBuffer() + stream.getPos());
        return chunk;
    }

private:
    TestHost m_aHost;
    ProductAudioClass* m_pClass;
};

// Packs three bytes into 24 bits and emits four 6-bit digits. Bytes missing at the end count as
// zero and their digits become '=': the single byte 0x4D gives "TQ==". Empty input gives an empty
// string.
std::string base64(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= bytes[i + 2];
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// The base64 alphabet has no quote or backslash, so the text can stand unescaped in the
// triple-quoted literal. The stream closes on return, so the file is complete before the renderer
// is started.
void writeState(const std::filesystem::path& file, const std::vector<uint8_t>& chunk)
{
    std::ofstream out(file);
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n"
           "<urn:quazar:korvane2:state>\n\ta pset:Preset ;\n\tlv2:appliesTo <urn:quazar:korvane2:qzSS> ;\n"
           "\tstate:state [\n\t\t<urn:quazar:korvane2:settings-chunk> \"\"\""
        << base64(chunk) << "\"\"\"^^xsd:base64Binary\n\t] .\n";
}

void put32(std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); }
void put16(std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); }

// A mono 32-bit float WAV of deterministic white noise.
void writeNoise(const std::filesystem::path& file, int frames)
{
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
    // data header make 36, so 22050 frames give 88236.
    put32(out, 36 + frames * 4);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 3); // IEEE float
    put16(out, 1);
    put32(out, 44100);
    put32(out, 44100 * 4);
    put16(out, 4);
    put16(out, 32);
    out.write("data", 4);
    put32(out, frames * 4);
    uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        // Unsigned overflow wraps, which is the generator's modulus; the fixed seed makes every
        // run produce the same samples.
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits keeps the better-mixed high ones and leaves 24 bits, which a
        // float holds exactly. The result runs from -0.2 to just under 0.2.
        const float v = 0.2f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        out.write(reinterpret_cast<const char*>(&v), 4);
    }
}

// The left channel of the float WAV korvane-render writes.
std::vector<float> readLeft(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> left;
    // Walks the chunks after the 12-byte RIFF/WAVE header until "data" is found. A missing file or
    // one without that chunk yields an empty vector, which the test's size checks then reject.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // Steps by one stereo frame of two 4-byte floats, bounded by both the declared size
            // and the bytes really read.
            for (size_t i = at + 8; i + 8 <= at + 8 + size && i + 8 <= bytes.size(); i += 8) {
                float v = 0.0f;
                std::memcpy(&v, bytes.data() + i, 4);
                left.push_back(v);
            }
            break;
        }
        // RIFF pads odd-sized chunks to an even length: a body of 5 bytes advances by 14.
        at += 8 + size + (size & 1);
    }
    return left;
}

// The share of the signal's power in its first difference: about 2 for
// white noise, far less once a speaker's roll-off has taken the highs.
double brightness(const std::vector<float>& x)
{
    double power = 0.0;
    double diff = 0.0;
    // Measures only the second half, leaving out the start-up of the signal. It also keeps x[i -
    // 1] in range, given two or more samples; 22050 samples start at 11025.
    for (size_t i = x.size() / 2; i < x.size(); ++i) {
        power += double(x[i]) * x[i];
        diff += double(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    }
    return power > 0.0 ? diff / power : 0.0;
}

std::vector<float> render(const std::filesystem::path& dir, const char* name, const std::vector<uint8_t>& chunk)
{
    const std::filesystem::path state = dir / (std::string(name) + ".ttl");
    const std::filesystem::path out = dir / (std::string(name) + ".wav");
    writeState(state, chunk);
    // The quotes keep paths with spaces together as single shell arguments.
    const std::string command = std::string("\"") + KORVANE_RENDER + "\" --state \"" + state.string() + "\" \"" +
                                (dir / "noise.wav").string() + "\" \"" + out.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readLeft(out);
}

} // namespace

TEST(CabinetHeadRender, AStateWithAnAmplifierAndItsHeadRendersThroughTheCabinet)
{
    const std::filesystem::path dir = std::filesystem::path(std::getenv("TMPDIR")) / "head-render";
    std::filesystem::create_directories(dir);
    writeNoise(dir / "noise.wav", 22050);

    std::vector<uint8_t> ampAlone;
    std::vector<uint8_t> ampAndHead;
    {
        // The scope ends this instance before the next one is created, so the two racks share no
        // instance.
        ProductInstance instance;
        instance.rack().appendComponent(instance.create(QZ::VANE::COMP::AC30::c_uTableID), true, true);
        ampAlone = instance.settingsChunk();
    }
    {
        // As the component box inserts an amplifier: the head it brings
        // follows it.
        ProductInstance instance;
        Component* amp = instance.create(QZ::VANE::COMP::AC30::c_uTableID);
        instance.rack().appendComponent(amp, true, true);
        ASSERT_TRUE(amp->wantsAutoFollowingComponents());
        // The head's table ID comes from the amplifier, so the test follows whatever pairing the
        // amplifier declares.
        Component* head = instance.create(amp->getAutoFollowingComponentID(0));
        instance.rack().appendComponent(head, true, true);
        amp->initAutoFollowingComponent(0, head);
        // Only the head was appended explicitly, so a cabinet right after it shows that the head
        // brought its own along.
        ASSERT_NE(head->getNext(), nullptr);
        ASSERT_EQ(head->getNext()->getComponentsTableID(), QZ::VANE::COMP::Cabinet::kTableID);
        ampAndHead = instance.settingsChunk();
    }
    const std::vector<float> plain = render(dir, "amp", ampAlone);
    const std::vector<float> cabinet = render(dir, "amp-head", ampAndHead);
    ASSERT_EQ(plain.size(), 22050u);
    ASSERT_EQ(cabinet.size(), 22050u);
    // Dividing by signal power cancels any overall level difference between the renders. If the
    // amplifier alone measures 1.2, the cabinet render must stay below 0.3.
    EXPECT_LT(brightness(cabinet), 0.25 * brightness(plain));
}

#endif

}  // namespace CabinetHeadRender_test
