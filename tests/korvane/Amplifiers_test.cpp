// The tube amplifier components: their parameter tables and texts, their
// rows in the registry, the cabinet head they bring, their audio units in the
// rack, the Vezavadez's voicing switches and the conversion of its stored gain,
// the Daruz Uvi's reverb in the rack.
#include "CabinetRig.h"

#include "src/components/AC30/AC30_COMP.h"
#include "src/components/AC30/AC30AU_COMP.h"
#include "src/components/Bassman/Bassman_COMP.h"
#include "src/components/Bassman/BassmanAU_COMP.h"
#include "src/components/CabinetHead/CabinetHeadPresets_COMP.h"
#include "src/components/Fender/FenderAU_COMP.h"
#include "src/components/Fender/Fender_COMP.h"
#include "src/components/RadoZev/RadoZevAU_COMP.h"
#include "src/components/RadoZev/RadoZev_COMP.h"
#include "src/components/Rectifier/RectifierAU_COMP.h"
#include "src/components/Rectifier/RectifierGainStreamConverter_COMP.h"
#include "src/components/Rectifier/Rectifier_COMP.h"
#include "src/components/SVT/SVT_COMP.h"
#include "src/components/SVT/SVTAU_COMP.h"
#include "src/components/Zedo800/Zedo800_COMP.h"
#include "src/components/Zedo800/Zedo800AU_COMP.h"
#include "src/components/Zeruz/Zeruz_COMP.h"
#include "src/components/Zeruz/ZeruzAU_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/ComponentsDatabase_DB.h"
#include "support/DSPStart.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Amplifiers_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

struct tRow {
    const char* name;
    const char* id;
    char type; // 'f' float, 'b' bool, 'i' int
    // Compared exactly, not within a tolerance, which works because the table uses just 0, 0.5 and
    // 1, all exact as floats.
    float normedDefault;
    // The text at the starting value, not at the default: "On/Off" has default 0 but starts at 1,
    // so its text is "on".
    const char* text;
    uint32_t flags; // besides kSaved: kSwitch, kNoModulation, kOwnsConverter
    // A negative number means "same as the default". A plain 0 could not serve as that mark, since
    // 0 is a valid start.
    float start = -1.0f; // the value it starts at when that is not its default
};

// One amplifier's expectations. The number of rows must equal the number of parameters the
// component has, so a new parameter needs a row here even if nothing else about it is tested.
struct tAmp {
    // Only printed in failure messages. It need not match the registry's name: "Zeruz" here is
    // "Zeruz Amp" there.
    const char* label;
    // A factory rather than an instance, because tests change the component's parameters and
    // therefore each needs a fresh one. The caller takes over the raw pointer.
    std::function<AmplifierComponent*()> create;
    unsigned long tableID;
    // Small, mid and big panel form, in that order; IdentityAndTexts compares them by index.
    uint32_t forms[3];
    // Both the name the amplifier reports and the key by which the cabinet head presets are
    // searched, so a preset of exactly this name has to exist.
    const char* headPreset;
    std::vector<tRow> rows;
};

constexpr uint32_t kSw = ParameterBase::kSwitch;

// The order matters: other tests use fixed positions, such as 0 for the Zeruz, 4 for the Vezavadez
// and 6 for the DadiZO. Add a new amplifier at the end, or adjust those indices.
const std::vector<tAmp>& amps()
{
    // Built once, on the first call, and shared by the tests; it is const, so no test can change
    // what another one expects.
    static const std::vector<tAmp> all = {
        {"Zeruz", [] { return new Zeruz(); }, 34000, {289, 298, 290}, "Zeruz INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},          {"Bright Volume", "V1", 'f', 0.5f, "5.00", 0},
          {"Warm Volume", "V2", 'f', 0.5f, "5.00", 0},   {"Bass", "B", 'f', 0.5f, "5.00", 0},
          {"Mid", "M", 'f', 0.5f, "5.00", 0},            {"Treble", "T", 'f', 0.5f, "5.00", 0},
          {"Presence", "Pr", 'f', 0.5f, "5.00", 0},      {"Power", "Pw", 'b', 0, "50 Hz", 0},
          {"Variac", "Var", 'f', 0.5f, "110 VAC", 0},    {"Sag", "Sg", 'f', 0.5f, "5.00", 0},
          {"Response", "Rsp", 'f', 0.5f, "5.00", 0},     {"Bias", "Bi", 'f', 0.5f, "5.00", 0}}},
        {"DA Rir", [] { return new AC30(); }, 38000, {61, 94, 95}, "DA Rir INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},             {"Normal Volume", "Vol", 'f', 0, "0.00", 0},
          {"Brilliant Volume", "Br", 'f', 0.5f, "5.00", 0}, {"Treble", "Tb", 'f', 0.5f, "5.00", 0},
          {"Bass", "Bs", 'f', 0.5f, "5.00", 0},             {"Tone Cut", "Tc", 'f', 0, "0.00", 0},
          {"Tremolo Speed", "TSp", 'f', 0.5f, "4.50 Hz", 0}, {"Tremolo Depth", "TDt", 'f', 0, "0.00", 0},
          {"Power", "Hz", 'b', 0, "50 Hz", kSw},            {"Variac", "Vr", 'f', 0.5f, "110 VAC", 0},
          {"Sag", "Sg", 'f', 0.5f, "5.00", 0},              {"Response", "Rsp", 'f', 0.5f, "5.00", 0},
          {"Bias", "Bia", 'f', 0.5f, "5.00", 0}}},
        {"Videdavu", [] { return new Bassman(); }, 62000, {399, 398, 393}, "Videdavu INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},          {"Volume Bright", "VB", 'f', 0.5f, "6.50", 0},
          {"Volume Normal", "VN", 'f', 0.5f, "6.50", 0}, {"Bass", "B", 'f', 0.5f, "6.50", 0},
          {"Mid", "M", 'f', 0.5f, "6.50", 0},            {"Treble", "T", 'f', 0.5f, "6.50", 0},
          {"Presence", "Pr", 'f', 0.5f, "6.50", 0},      {"Power", "Pw", 'b', 0, "50 Hz", kSw},
          {"Variac", "Var", 'f', 0.5f, "110 VAC", 0},    {"Sag", "Sg", 'f', 0.5f, "5.00", 0},
          {"Response", "Rsp", 'f', 0.5f, "5.00", 0},     {"Bias", "Bi", 'f', 0.5f, "5.00", 0}}},
        {"Zedo 800", [] { return new Zedo800(); }, 56000, {359, 358, 353}, "Zedo 800 INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},           {"Pre Amp Volume", "V1", 'f', 0.5f, "5.00", 0},
          {"Master Volume", "V2", 'f', 0.5f, "5.00", 0},  {"Bass", "B", 'f', 0.5f, "5.00", 0},
          {"Mid", "M", 'f', 0.5f, "5.00", 0},             {"Treble", "T", 'f', 0.5f, "5.00", 0},
          {"Presence", "Pr", 'f', 0.5f, "5.00", 0},       {"Power", "Pw", 'b', 0, "50 Hz", 0},
          {"Variac", "Var", 'f', 0.5f, "110 VAC", 0},     {"Sag", "Sg", 'f', 0.5f, "5.00", 0},
          {"Response", "Rsp", 'f', 0.5f, "5.00", 0},      {"Bias", "Bi", 'f', 0.5f, "5.00", 0},
          {"Boost", "Hg", 'b', 0, "off", 0}}},
        {"Vezavadez Amp", [] { return new Rectifier(); }, 16000, {80, 79, 76}, "Vezavadez INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},
          {"Master", "Mast", 'f', 0.5f, "5.00", 0},
          {"Gain", "Gn", 'f', 0.5f, "5.00", ParameterBase::kOwnsConverter},
          {"Bass", "Bs", 'f', 0.5f, "5.00", 0},
          {"Mid", "Mid", 'f', 0.5f, "5.00", 0},
          {"Treble", "Trb", 'f', 0.5f, "5.00", 0},
          {"Presence", "Prs", 'f', 0.5f, "5.00", 0},
          {"Variac", "Var", 'f', 0.5f, "110 VAC", 0},
          {"Sag", "Sg", 'f', 0.5f, "5.00", 0},
          {"Response", "Rsp", 'f', 0.5f, "5.00", 0},
          {"Clean", "Cl", 'i', 0, "on", kSw | ParameterBase::kNoModulation, 1}, // reads the data's mode
          {"Raw", "Rw", 'i', 0, "off", kSw | ParameterBase::kNoModulation},
          {"Vintage", "Vn", 'i', 0, "off", kSw | ParameterBase::kNoModulation},
          {"Modern", "Md", 'i', 0, "off", kSw | ParameterBase::kNoModulation},
          {"Bias", "Bias", 'f', 0.5f, "5.00", 0},
          {"Power", "Hz", 'b', 1, "60 Hz", kSw}}},
        {"Daruz Uvi", [] { return new Fender(); }, 30000, {183, 181, 182}, "Darez Idazer INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},
          {"Volume", "Vol", 'f', 0.5f, "5.50", 0},
          {"Bright", "Br", 'b', 0, "off", kSw},
          {"Bass", "Bs", 'f', 0.5f, "5.50", 0},
          {"Mid", "Md", 'f', 0.5f, "5.50", 0},
          {"Treble", "Tr", 'f', 0.5f, "5.50", 0},
          {"Variac", "Vr", 'f', 0.5f, "110 VAC", 0},
          {"Sag", "Sg", 'f', 0.5f, "5.00", 0},
          {"Response", "Rsp", 'f', 0.5f, "5.00", 0},
          {"Bias", "Bia", 'f', 0.5f, "5.00", 0},
          {"Power", "Hz", 'b', 1, "60 Hz", kSw},
          {"Reverb Volume", "RvL", 'f', 0.5f, "5.50", 0},
          {"Reverb On", "RvOn", 'b', 0, "off", kSw},
          {"Reverb Time", "RvTm", 'f', 0.5f, "3.16 s", 0},
          {"Reverb Size", "RvSz", 'f', 0.5f, "5.00", 0},
          {"Vibrato Intensity", "ViInt", 'f', 0.5f, "5.50", 0},
          {"Vibrato Speed", "ViSpd", 'f', 0.5f, "5.50", 0},
          {"Vibrato", "ViOn", 'b', 0, "off", kSw}}},
        {"DadiZO", [] { return new SVT(); }, 54000, {352, 351, 346}, "DadiZO INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},        {"Volume", "V", 'f', 0.5f, " +0.0dB", 0},
          {"Gain", "G", 'f', 0.5f, "-15.6dB", 0},      {"Drive", "D", 'f', 0.5f, "  9.0dB", 0},
          {"Bass", "B", 'f', 0.5f, "  0.0dB", 0},      {"Mid", "M", 'f', 0.5f, "  0.0dB", 0},
          {"Mid Frequency", "mF", 'f', 0.5f, " 800 Hz", 0}, {"Treble", "T", 'f', 0.5f, "  0.0dB", 0},
          {"Ultra Lo", "uL", 'b', 0, "off", 0},        {"Bright", "br", 'b', 0, "off", 0},
          {"Ultra Hi", "uH", 'b', 0, "off", 0},        {"Graphic EQ", "gE", 'b', 0, "off", 0},
          {"40 Hz", "40", 'f', 0.5f, "  0.0dB", 0},    {"90 Hz", "90", 'f', 0.5f, "  0.0dB", 0},
          {"180 Hz", "180", 'f', 0.5f, "  0.0dB", 0},  {"300 Hz", "300", 'f', 0.5f, "  0.0dB", 0},
          {"500 Hz", "500", 'f', 0.5f, "  0.0dB", 0},  {"1 kHz", "1", 'f', 0.5f, "  0.0dB", 0},
          {"2 kHz", "2", 'f', 0.5f, "  0.0dB", 0},     {"4 kHz", "4", 'f', 0.5f, "  0.0dB", 0},
          {"10 kHz", "10", 'f', 0.5f, "  0.0dB", 0},   {"EQ Volume", "eQv", 'f', 0.5f, "  0.0dB", 0}}},
        {"Rado Zev", [] { return new RadoZev(); }, 49000, {337, 336, 337}, "Rado Zev INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},     {"Volume", "V", 'f', 0.5f, "5.00", 0},
          {"Bass", "a", 'f', 0.5f, "5.00", 0},      {"Mid", "M", 'f', 0.5f, "5.00", 0},
          {"Treble", "T", 'f', 0.5f, "5.00", 0},    {"Bright", "B", 'b', 0, "off", 0},
          {"Rate", "R", 'f', 0.5f, "6.1 Hz", 0},    {"Depth", "d", 'f', 0.5f, "5.00", 0},
          {"Ensemble Mode", "em", 'i', 1, "Off", 0, 0.5f}}}, // real default 1, shown at 0.5
    };
    return all;
}

// Formats a value handed in from outside, so a test can ask for the text at any position without
// first setting the parameter. The component goes along because the converter takes it as an
// argument.
std::string textOf(ParameterBase* parameter, float normed)
{
    std::string text;
    parameter->getValueToText()(normed, text, parameter->getComponent());
    return text;
}

// Tests that need the DSP start-up use this fixture; SetUp runs before each of them, and
// startDSPOnce() is called every time.
class Amplifiers : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }

    // Created and set up as the rack's insertion does, outside a rack.
    std::unique_ptr<AmplifierComponent> configured(const tAmp& amp)
    {
        // Ownership is taken before the set-up, so the component is released even if configuring
        // it throws.
        std::unique_ptr<AmplifierComponent> component(amp.create());
        configureComponent(component.get(), m_db, true);
        return component;
    }

    // Outlives the components of a test: they are locals of the test body and are destroyed before
    // the fixture.
    FakeDatabase m_db;
};

// Largest absolute sample, so negative swings count too. An empty block gives 0.
float peak(const std::vector<float>& x)
{
    float m = 0.0f;
    for (float v : x)
        m = std::max(m, std::fabs(v));
    return m;
}

// The cast is unchecked: D has to be the data type belonging to this very component. The pointer
// is read afresh on each call, so call again after a compile instead of keeping the old reference.
template <class D>
D& liveData(Component* component)
{
    return *static_cast<D*>(component->getAudioDataPointer());
}

// A real rack: host input, the component, host output.
class AmplifierRack {
public:
    // Takes a raw pointer from new. The tests keep using their copy to reach the component but
    // never delete it.
    explicit AmplifierRack(Component* component)
    {
        insertIntoRack(m_aDatabase, new HostInComponent());
        insertIntoRack(m_aDatabase, new HostOutComponent());
        insertIntoRack(m_aDatabase, component);
    }
    // Runs frames frames of the same input on both channels.
    HostBlock play(int frames, float amplitude)
    {
        // Returned with its inputs as well as its outputs, so that a caller can compare the two,
        // as the switched-off check does.
        HostBlock block(frames, 0.0f, 0.0f);
        // The sine starts at phase 0 on each call, so successive blocks do not join smoothly. The
        // step of 0.05 radians per frame is about 351 Hz at 44100 Hz. An amplitude of 0 gives a
        // silent block, used to let pending changes reach the kernel.
        for (int i = 0; i < frames; ++i)
            block.in(0)[i] = block.in(1)[i] = amplitude * std::sin(0.05f * static_cast<float>(i));
        block.run(m_aDatabase.audioRack());
        return block;
    }
    // Forces a recompile without adding or removing a component. Kernel references taken earlier
    // should be fetched again afterwards.
    void compile() { m_aDatabase.rack().onStructureChange(true); }

private:
    TestDatabase m_aDatabase;
};

// Goes through the product's own preset writer, so the bytes offered to the head have the format
// it reads, with no hand-made copy of the layout here.
std::vector<uint8_t> headPresetBytes(const tCabinetHeadPreset& preset)
{
    return saveToBytes([&](QZ::GP::Stream& s) { CabinetHeadPresets::write(preset, s); });
}

// Looks at the first cabinet only, and the head must have one, since front() on an empty list is
// undefined. The order cabinet, mic, position matches the lists built from a preset for
// comparison.
std::vector<int> tripleOf(CabinetHead* head)
{
    Cabinet* cabinet = head->getCabinets().front();
    return {parameterValue<int>(cabinet, "Cabinet"), parameterValue<int>(cabinet, "Mic"),
            parameterValue<int>(cabinet, "Mic Pos")};
}

} // namespace

TEST_F(Amplifiers, ParameterTables)
{
    for (const tAmp& amp : amps()) {
        auto component = configured(amp);
        ComponentAudio* audio = component->getAudio();
        // Together with the lookup of every row's name below, equal counts show that the amplifier
        // has no parameter the table leaves out.
        EXPECT_EQ(audio->getParameterCollection().size(), amp.rows.size()) << amp.label;
        for (const tRow& row : amp.rows) {
            ParameterBase* p = audio->findParameterByName(row.name);
            // An assertion that ends the test, because the following lines dereference the
            // pointer.
            ASSERT_NE(p, nullptr) << amp.label << ": " << row.name;
            EXPECT_STREQ(p->getShortID(), row.id) << amp.label << ": " << row.name;
            EXPECT_EQ(p->isFloat(), row.type == 'f') << amp.label << ": " << row.name;
            EXPECT_EQ(p->isBool(), row.type == 'b') << amp.label << ": " << row.name;
            EXPECT_EQ(p->isInt(), row.type == 'i') << amp.label << ": " << row.name;
            // Starts outside the valid range, so a getDefaultValue() that wrote nothing would not
            // pass as a default of 0.
            float normedDefault = -1.0f;
            p->getDefaultValue(normedDefault);
            EXPECT_EQ(normedDefault, row.normedDefault) << amp.label << ": " << row.name;
            // Example: "Ensemble Mode" has default 1 and start 0.5, so 0.5 is expected; "Bass"
            // leaves start at -1, so its default 0.5 is expected.
            EXPECT_EQ(p->getNormedValue(), row.start < 0.0f ? row.normedDefault : row.start) << amp.label << ": " << row.name;
            EXPECT_EQ(textOf(p, p->getNormedValue()), row.text) << amp.label << ": " << row.name;
            EXPECT_TRUE(p->hasFlag(ParameterBase::kSaved)) << amp.label << ": " << row.name;
            EXPECT_FALSE(p->hasFlag(ParameterBase::kOwnsAdaptor)) << amp.label << ": " << row.name;
            // Checks absence as well as presence: a parameter that carries one of these three
            // flags without its row saying so fails too.
            for (uint32_t flag : {ParameterBase::kSwitch, ParameterBase::kNoModulation, ParameterBase::kOwnsConverter})
                EXPECT_EQ(p->hasFlag(flag), (row.flags & flag) != 0) << amp.label << ": " << row.name << " flag " << flag;
        }
    }
}

TEST_F(Amplifiers, IdentityAndTexts)
{
    for (const tAmp& amp : amps()) {
        auto component = configured(amp);
        EXPECT_EQ(component->getComponentsTableID(), amp.tableID);
        EXPECT_EQ(component->getSmallUIID(), amp.forms[0]);
        EXPECT_EQ(component->getMidUIID(), amp.forms[1]);
        EXPECT_EQ(component->getBigUIID(), amp.forms[2]);
        EXPECT_STREQ(component->getCabinetHeadPreset(), amp.headPreset);
        // The DadiZO shows its big panel first, the others the framework's mid one.
        EXPECT_EQ(component->getViewMode(), amp.tableID == SVT::c_uTableID ? Component::eBig : Component::eMid)
            << amp.label;
    }
    // Mostly the ends of each range; the table above holds the middle. Together they pin the
    // curve: "Tremolo Speed" runs 2, 4.5, 7 Hz, evenly, while "Reverb Time" runs 0.1, 3.16, 100 s
    // and "Mid Frequency" 200, 800, 3200 Hz, each middle being the geometric mean of its ends.
    const struct {
        // Index into amps(), so these rows depend on the table's order.
        size_t amp;
        const char* name;
        // Some positions are chosen for a jump. The Vezavadez's "Gain" reads 9.99 at 0.999 but
        // 11.00 at 1, so the last step is not on the scale below it. The Zedo 800's "Power" at 0.5
        // already reads as its upper choice, 60 Hz.
        float normed;
        // Compared character by character, so the padding counts: "  0 VAC" carries two leading
        // spaces to fill the width of "220 VAC".
        const char* text;
    } texts[] = {{1, "Tremolo Speed", 0.0f, "2.00 Hz"}, {1, "Tremolo Speed", 1.0f, "7.00 Hz"},
                 {1, "Variac", 1.0f, "220 VAC"},        {0, "Variac", 0.0f, "  0 VAC"},
                 {2, "Volume Bright", 0.0f, "1.00"},    {2, "Volume Bright", 1.0f, "12.00"},
                 {4, "Gain", 0.999f, "9.99"},           {4, "Gain", 1.0f, "11.00"},
                 {4, "Master", 1.0f, "11.00"},          {3, "Power", 0.5f, "60 Hz"},
                 {5, "Reverb Time", 0.0f, "0.1 s"},     {5, "Reverb Time", 1.0f, "100 s"},
                 {5, "Volume", 1.0f, "10.00"},
                 {6, "Gain", 0.0f, "-Inf dB"},          {6, "Gain", 1.0f, " +0.0dB"},
                 {6, "Volume", 0.0f, "-Inf dB"},        {6, "Volume", 1.0f, "+17.0dB"},
                 {6, "Mid Frequency", 0.0f, " 200 Hz"}, {6, "Mid Frequency", 1.0f, "3200 Hz"},
                 {6, "Mid", 0.0f, "-16.0dB"},           {6, "Treble", 1.0f, " 19.0dB"},
                 {6, "40 Hz", 0.0f, "-12.0dB"},         {6, "10 kHz", 1.0f, " 12.0dB"},
                 {6, "EQ Volume", 0.0f, "-10.0dB"},     {6, "EQ Volume", 1.0f, "  8.0dB"},
                 {6, "Drive", 1.0f, " 18.0dB"},         {6, "Bass", 0.0f, "-15.0dB"},
                 {7, "Rate", 0.0f, "3.2 Hz"},           {7, "Rate", 1.0f, "11.6 Hz"},
                 {7, "Ensemble Mode", 0.0f, "Vibrato"}, {7, "Ensemble Mode", 1.0f, "Chorus"}};
    for (const auto& t : texts) {
        // A new component for each text, so no row depends on the one before it.
        auto component = configured(amps()[t.amp]);
        EXPECT_EQ(textOf(component->getAudio()->findParameterByName(t.name), t.normed), t.text)
            << amps()[t.amp].label << ": " << t.name << " at " << t.normed;
    }
}

TEST_F(Amplifiers, SaveLoadSaveIsIdentical)
{
    for (const tAmp& amp : amps()) {
        auto first = configured(amp);
        ComponentAudio* audio = first->getAudio();
        // Only float parameters are moved; switches and integer choices keep their starting
        // values. 0.3 differs from each float default in the table, 0 or 0.5, so a load that did
        // nothing would show.
        for (const auto& entry : audio->getParameterCollection()) {
            if (entry.second->isFloat())
                entry.second->setValue(0.3f);
        }
        const std::vector<uint8_t> saved = saveToBytes([&](QZ::GP::Stream& s) { first->save(s); });
        auto second = configured(amp);
        loadFromBytes(saved, [&](QZ::GP::Stream& s) { second->load(s); });
        // Comparing bytes covers every saved parameter at once, including the Vezavadez's "Gain"
        // with its converter data.
        EXPECT_EQ(saveToBytes([&](QZ::GP::Stream& s) { second->save(s); }), saved) << amp.label;
        float value = 0.0f;
        // Equal bytes alone would not prove that the value was restored to a usable parameter.
        // "Bass" is the check because all the amplifiers in the table have a float of that name.
        second->getAudio()->findParameterByName("Bass")->getValue(value);
        EXPECT_FLOAT_EQ(value, 0.3f) << amp.label;
    }
}

TEST_F(Amplifiers, GainConverterWritesVersionTwoAndConvertsOldGains)
{
    RectifierGainStreamConverter converter;
    // Two numbers are easily confused here: 1 is the version of the converter's own data block,
    // while the 2 read below is the gain version stored inside that block.
    EXPECT_EQ(converter.getVersion(), 1);
    const std::vector<uint8_t> block = saveToBytes([&](QZ::GP::Stream& s) { converter.save(s); });
    loadFromBytes(block, [](QZ::GP::Stream& s) {
        // Reads the block by hand instead of through the converter's load, so a matching mistake
        // in its save and load could not hide. The block has to hold exactly one item, a 32-bit
        // integer.
        QZ::VANE::DB::ChunkBlockRead read(&s);
        EXPECT_EQ(read.getItemVersion(), 1);
        EXPECT_EQ(read.getItemCount(), 1);
        int32_t version = 0;
        EXPECT_TRUE(read >> version);
        EXPECT_EQ(version, 2);
        read.endBlockRead();
    });

    auto amp = configured(amps()[4]);
    // The cast is unchecked; ParameterTables confirms that "Gain" is a float parameter and that it
    // owns a converter.
    auto* gain = static_cast<Parameter<float>*>(amp->getAudio()->findParameterByName("Gain"));
    gain->setValue(0.8f);
    const std::vector<uint8_t> current = saveToBytes([&](QZ::GP::Stream& s) { gain->save(s); });
    // An older version wrote the same value without converter data.
    auto zeruz = configured(amps()[0]);
    // Stands in for old data: this parameter's row has no kOwnsConverter flag, so its save carries
    // no converter block. The same 0.8 is used for both, so any difference after loading comes
    // from the conversion.
    ParameterBase* plain = zeruz->getAudio()->findParameterByName("Bass");
    plain->setValue(0.8f);
    const std::vector<uint8_t> old = saveToBytes([&](QZ::GP::Stream& s) { plain->save(s); });

    float value = 0.0f;
    loadFromBytes(current, [&](QZ::GP::Stream& s) { gain->load(s); });
    gain->getValue(value);
    // Data of the present version comes back as it was saved, with no conversion.
    EXPECT_FLOAT_EQ(value, 0.8f);
    // Every load starts at version 1: the old value is converted even after
    // a load of this version's data.
    loadFromBytes(old, [&](QZ::GP::Stream& s) { gain->load(s); });
    gain->getValue(value);
    // The same stored 0.8 now ends at about 0.584. If the version from the previous load were
    // remembered, the result would stay at 0.8.
    EXPECT_FLOAT_EQ(value, 0.5839416f);
}

// The category's rows in the product's registry, in the order of the
// component box: the cabinet head first, then the amplifiers built; the
// head's cabinet is a hidden type.
TEST(AmpsRegistry, TheCabinetHeadAndTheAmplifiersInTableOrder)
{
    QZ::VANE::DB::Database db;
    db.init();
    const QZ::VANE::DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    std::vector<std::string> rows;
    // Keeps the registry's order and drops other categories, so components added elsewhere do not
    // disturb this test.
    for (const ComponentDescriptor* d : registry.getOrderedComponentList()) {
        if (d->getCategory() != "Amps")
            continue;
        // Each row is flattened to one string: name, table ID, the three icon forms, info form,
        // info file. A mismatch then prints whole rows.
        rows.push_back(std::string(d->getName()) + " " + std::to_string(d->getTableID()) + " " +
                       std::to_string(d->getIconForm(0)) + "/" + std::to_string(d->getIconForm(1)) + "/" +
                       std::to_string(d->getIconForm(2)) + " " + std::to_string(d->getInfoForm()) + " " +
                       d->getInfoFile());
        // Catches a descriptor whose factory builds a different class than its table ID promises.
        std::unique_ptr<Component> created(registry.getDescriptor(d->getTableID())->create());
        EXPECT_EQ(created->getComponentsTableID(), d->getTableID()) << d->getName();
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Cabinet Head 11000 110/111/109 112 CabinetsAndMics.cid",
                        "Videdavu 62000 395/396/394 397 Bassman.cid",
                        "DA Rir 38000 5/6/4 16 DA Rir.cid",
                        "Daruz Uvi 30000 222/223/221 199 Darez Idazer.cid",
                        "Zeruz Amp 34000 286/287/285 288 Zeruz.cid",
                        "Rado Zev 49000 333/334/332 335 RadoZev.cid",
                        "Zedo 800 56000 355/356/354 357 Zedo800.cid",
                        "Vezavadez Amp 16000 118/119/117 78 Instant Vezavadez.cid",
                        "DadiZO 54000 348/349/347 350 SVT.cid",
                    }));
    // Fetched by ID because the loop above skips its category.
    ComponentDescriptor* cabinet = registry.getDescriptor(Cabinet::kTableID);
    ASSERT_NE(cabinet, nullptr);
    EXPECT_STREQ(cabinet->getName(), "Cabinet&Mic");
    EXPECT_EQ(cabinet->getCategory(), "Hidden");
}

// A cabinet head is wanted unless one stands anywhere below the amplifier;
// the head it brings gets the head's local preset named after the
// amplifier, when there is one.
TEST_F(Amplifiers, CabinetHeadFollowsUnlessOneIsBelow)
{
    for (const tAmp& amp : amps()) {
        // A new rig for each amplifier, so heads and presets from the previous round cannot count.
        CabinetRig rig;
        rig.addHead(); // above the amplifier: does not count
        AmplifierComponent* component = rig.add(amp.create());
        // Something other than a head below the amplifier must not satisfy it. It also keeps the
        // head added later from being the direct neighbour, which tests "anywhere below".
        rig.add(new GainStageComponent());
        EXPECT_TRUE(component->wantsAutoFollowingComponents()) << amp.label;
        EXPECT_EQ(component->getNumAutoFollowingComponents(), 1);
        EXPECT_EQ(component->getAutoFollowingComponentID(0), CabinetHead::kTableID);

        CabinetHead* head = rig.addHead();
        EXPECT_FALSE(component->wantsAutoFollowingComponents()) << amp.label;
        // Read before any preset is applied, as the baseline for the check that follows.
        const std::vector<int> fresh = tripleOf(head);

        const tCabinetHeadPreset* own = CabinetHeadPresets::find(amp.headPreset);
        ASSERT_NE(own, nullptr) << amp.label;
        // A precondition of the test: if a new head already had the preset's values, the
        // comparison after loading would pass even when nothing was loaded.
        ASSERT_NE(fresh, (std::vector<int>{own->cabinet, own->mic, own->position})) << amp.label;
        // A decoy, placed first in the list, so that taking the first preset instead of searching
        // by name would fail.
        const tCabinetHeadPreset other = {"Other", 20, 2, 2};
        // A reference to the rig's own list, so the assignments below change what the component
        // finds.
        auto& presets = rig.edits().m_aPresets[CabinetHead::kTableID];
        presets = {{"Other", headPresetBytes(other)}, {amp.headPreset, headPresetBytes(*own)}};
        // Called directly with index 0, the one following component reported above; the test takes
        // the place of the code that would normally add the head.
        component->initAutoFollowingComponent(0, head);
        EXPECT_EQ(tripleOf(head), (std::vector<int>{own->cabinet, own->mic, own->position})) << amp.label;

        // Without the amplifier's preset the head keeps what it has.
        presets = {{"Other", headPresetBytes(other)}};
        CabinetHead* plain = rig.addHead();
        // Cabinet 3 differs from the decoy's 20, so wrongly loading the remaining preset would
        // show.
        setParameter(plain->getCabinets().front(), "Cabinet", 3);
        const std::vector<int> kept = tripleOf(plain);
        component->initAutoFollowingComponent(0, plain);
        EXPECT_EQ(tripleOf(plain), kept) << amp.label;
    }
}

// In the rack: the recompile hands the kernel the flat load, the rate
// reaches it once per real change, the amplifier plays, and switched off it
// passes its input unchanged once the fade is over.
TEST_F(Amplifiers, AudioUnitInTheRack)
{
    auto* amp = new Zeruz();
    AmplifierRack rack(amp);
    auto& live = liveData<ZeruzAudioData>(amp).getKernel();
    live.setCabinetImpedance(3, kResonantSpeakerRow);
    // The impedance is checked only after a block has run. From then on the coupling is 0.0005
    // times entry 23 of the speaker row.
    rack.play(256, 0.2f);
    EXPECT_FLOAT_EQ(live.outputCoupling(), 0.0005f * kResonantSpeakerRow[23]);
    rack.compile();
    // Fetched again because the compile may have put other audio data in place; the earlier
    // reference is not used from here on.
    auto& recompiled = liveData<ZeruzAudioData>(amp).getKernel();
    HostBlock played = rack.play(8192, 0.2f);
    // The bare 0.0005 means a load factor of exactly 1, so nothing of the resonant row set earlier
    // is left.
    EXPECT_EQ(recompiled.outputCoupling(), 0.0005f);
    EXPECT_GT(peak(played.out(0)), 0.01f);
    // Both channels get the same input, so their outputs must agree exactly, not just closely.
    EXPECT_EQ(played.out(0), played.out(1));

    amp->getAudio()->setSampleRate(48000.0f, 128);
    // setSampleRate() only stages the new rate; the next block takes it over, which the check
    // after play() confirms.
    EXPECT_TRUE(recompiled.hasStagedRates());
    rack.play(128, 0.2f);
    EXPECT_EQ(recompiled.rates().fSampleRate, 48000.0f);
    amp->getAudio()->setSampleRate(48000.0f, 128);
    // Setting the rate already in use must stage nothing.
    EXPECT_FALSE(recompiled.hasStagedRates());
    // Back to 44100 Hz, so that the frame count for the fade below equals the intended time.
    amp->getAudio()->setSampleRate(44100.0f, 128);

    amp->getAudio()->findParameterByName("On/Off")->setValue(false);
    // 4410 frames are 0.1 s at 44100 Hz; the extra 128 carry the run past the end of the fade. The
    // comparison uses a separate block, so no faded sample is in it.
    rack.play(4410 + 128, 0.2f);
    played = rack.play(1024, 0.2f);
    EXPECT_EQ(played.out(0), played.in(0));
    EXPECT_EQ(played.out(1), played.in(1));
}

// A new Vezavadez plays Clean without a panel ever shown; the four switches
// are radio buttons on the mode the audio data holds.
TEST_F(Amplifiers, VezavadezModesAreRadioButtons)
{
    auto* amp = new Rectifier();
    AmplifierRack rack(amp);
    // A silent block is enough to bring the mode from the audio data into the kernel; without it
    // the model check would come too early.
    rack.play(128, 0.0f);
    auto& data = liveData<RectifierAudioData>(amp);
    EXPECT_EQ(data.getMode(), 0);
    EXPECT_EQ(data.getKernel().model().iMode, 0);

    ComponentAudio* audio = amp->getAudio();
    ParameterBase* clean = audio->findParameterByName("Clean");
    ParameterBase* modern = audio->findParameterByName("Modern");
    // Starts at -1, which is no switch state, so a getValue() that wrote nothing would be noticed.
    auto value = [](ParameterBase* p) {
        int v = -1;
        p->getValue(v);
        return v;
    };
    clean->updateInternalValue(); // a panel's first refresh
    EXPECT_EQ(value(clean), 1);
    // Only one switch is set. The mode becomes 3, and "Clean" reads 0 after its refresh although
    // nobody switched it off.
    modern->setValue(1);
    rack.play(128, 0.0f);
    EXPECT_EQ(data.getMode(), 3);
    EXPECT_EQ(data.getKernel().model().iMode, 3);
    clean->updateInternalValue();
    EXPECT_EQ(value(clean), 0);
    modern->setValue(0); // switching the selected one off keeps the mode
    // The refresh takes the value from the mode again, so the 0 just written gives way to 1.
    modern->updateInternalValue();
    EXPECT_EQ(value(modern), 1);
    EXPECT_EQ(data.getMode(), 3);

    // A resume hands the data's mode to the kernel again.
    amp->suspend();
    amp->resume();
    // The kernel's model is read only after a block, here as after each earlier change.
    rack.play(128, 0.0f);
    EXPECT_EQ(data.getKernel().model().iMode, 3);
}

// The Daruz Uvi in the rack: its reverb's springs lie in the unit's memory,
// sized for the rate; with the reverb on a burst leaves a tail, and a new
// rate gives the springs a new block while the kernel keeps playing.
TEST_F(Amplifiers, DaruzUviReverbPlaysInTheRack)
{
    auto* amp = new Fender();
    AmplifierRack rack(amp);
    // The cast is needed to reach reverbMemory(), which the test uses through the concrete unit
    // type.
    auto* unit = static_cast<FenderAU*>(amp->getAudio());
    rack.play(128, 0.0f);
    EXPECT_EQ(unit->reverbMemory().size(), QZ::DSP::VaneFender::reverbStorageFloatsFor(44100.0f));

    // Plays a burst of 2048 frames, lets 4096 silent ones pass, then measures the left channel
    // over the next 2048. At 44100 Hz that window lies about 93 to 139 ms after the burst, at
    // 96000 Hz about 43 to 64 ms.
    auto tail = [&] {
        rack.play(2048, 0.3f);
        rack.play(4096, 0.0f);
        return peak(rack.play(2048, 0.0f).out(0));
    };
    // Measured with the reverb still off, as the reference for both later comparisons, including
    // the one at 96000 Hz.
    const float dry = tail();
    ComponentAudio* audio = amp->getAudio();
    audio->findParameterByName("Reverb Volume")->setValue(1.0f);
    audio->findParameterByName("Reverb On")->setValue(true);
    // Lets the kernel take over both reverb parameters before its state is checked.
    rack.play(128, 0.0f);
    EXPECT_TRUE(liveData<FenderAudioData>(amp).getKernel().isReverbActive());
    const float wet = tail();
    // A wide factor, so small leftovers of the amplifier itself cannot pass for reverb. Even with
    // a dry tail of exactly 0, the wet one has to be above 0.
    EXPECT_GT(wet, 10.0f * dry);

    amp->suspend();
    // The rate changes between suspend and resume, and the memory's size is compared only once the
    // unit is resumed.
    audio->setSampleRate(96000.0f, 128);
    amp->resume();
    EXPECT_EQ(unit->reverbMemory().size(), QZ::DSP::VaneFender::reverbStorageFloatsFor(96000.0f));
    const float rerated = tail();
    EXPECT_TRUE(std::isfinite(rerated));
    EXPECT_GT(rerated, 10.0f * dry);
    audio->setSampleRate(44100.0f, 128);
}

}  // namespace Amplifiers_test
