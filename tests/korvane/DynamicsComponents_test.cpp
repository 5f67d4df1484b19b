// The six "Vol" components as the rack sees them: their parameter tables and
// texts, their presets and their audio data across recompilation.
#include "DynamicsRack.h"

#include "src/components/CompPedal/CompPedal_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/components/Limiter/Limiter_COMP.h"
#include "src/components/NoiseGate/NoiseGate_COMP.h"
#include "src/components/NoiseReduction/NoiseReduction_COMP.h"
#include "src/components/TubeCompressor/TubeCompressor_COMP.h"
#include "src/components/VolumePedal/VolumePedal_COMP.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace DynamicsComponents_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// One expected row of a component's parameter table. ParameterTables checks each field against a
// live parameter: stored, automatable, twoState and noModulation stand for the flags kSaved,
// kAutomatable, kSwitch and kNoModulation. The trailing defaults describe an ordinary setting, so
// a row only spells out flags up to the last one that differs, and the field order must not
// change.
struct ParamSpec {
    const char* name;
    const char* id;
    bool isBool;
    float byDefault;
    bool stored = true;
    bool automatable = true;
    bool twoState = false;
    bool noModulation = false;
};

// What a whole component type must look like. The insert function hides the concrete class, so one
// loop can treat the six types alike, and stamp is the version stamp expected on every parameter
// of the type.
struct TypeSpec {
    const char* what;
    Insert insert;
    uint32_t stamp;
    std::vector<ParamSpec> params;
};

const ParamSpec kOnOff{"On/Off", "Pwr", true, 1.0f, true, true, true};
// A switch that a preset does not keep: stored is false while automatable stays true, and it is
// the one row here with noModulation set.
const ParamSpec kLearn{"Learn", "L", true, 0.0f, false, true, true, true};
// A float parameter although it carries the switch flag, so its expected 0.5 is compared with the
// default value and not with the current one.
const ParamSpec kGate{"Gate", "G", false, 0.5f, false, false, true};

std::vector<TypeSpec> typeSpecs()
{
    // Rows are looked up by name and ID, so their order within a type carries no meaning, but
    // their number must match the parameter collection. "Lamp" and "Gate" are neither stored nor
    // automatable, while "Meter" gives up only the storing.
    return {
        {"Volume Pedal", inserter<VolumePedal>(), 0,
         {kOnOff, {"Pedal", "Pd", false, 0.5f}, {"Volume", "Vol", false, 0.5f}, {"Min Volume", "Min", false, 0.5f},
          {"Half Volume", "Mid", false, 0.5f}}},
        {"Limiter", inserter<Limiter>(), 0,
         {kOnOff, {"Limit", "Lm", false, 0.5f}, {"Release Time", "R", false, 0.5f}, {"Hold Time", "H", false, 0.5f},
          {"Lamp", "L", false, 0.5f, false, false, true}, {"Volume", "V", false, 0.5f}}},
        {"Noise Gate", inserter<NoiseGate>(), 0,
         {kOnOff, {"Threshold", "T", false, 0.5f}, {"Hold Time", "H", false, 0.5f}, {"Attack", "A", false, 0.5f},
          {"Release", "R", false, 0.5f}, kLearn, kGate}},
        {"Noise Reduction", inserter<NoiseReduction>(), 510051016,
         {kOnOff, {"Threshold", "T", false, 0.5f}, {"DeHiss", "H", false, 0.5f}, {"Release", "R", false, 0.5f}, kLearn,
          kGate}},
        {"Stomp Compressor", inserter<CompPedal>(), 502091425,
         {kOnOff, {"Volume", "V", false, 0.5f}, {"Sustain", "S", false, 0.5f}, {"Attack", "A", false, 0.5f},
          {"Release", "R", false, 0.5f}, {"Threshold", "T", false, 0.5f}}},
        {"Tube Compressor", inserter<TubeCompressor>(), 0,
         {kOnOff, {"Saturation", "Drv", false, 0.5f}, {"Input Volume", "In", false, 0.5f},
          {"Threshold", "Th", false, 0.75f}, {"Ratio", "Rt", false, 0.675f}, {"Knee", "Kn", false, 0.25f},
          {"Dynamic", "Dyn", false, 0.25f}, {"Attack", "Att", false, 0.0f}, {"Release", "Rl", false, 0.33f},
          {"Output Volume", "Out", false, 0.5f}, {"Meter", "mtr", false, 0.5f, false}}},
    };
}

// Adds nothing to the rack fixture but a suite name of its own. Each test gets a fresh m_db, so
// components left in the rack by one test never reach the next.
class VolComponents : public DynamicsRack {};

TEST(VolRegistry, TheSixTypesAreRegisteredInTheirOrderWithTheirInfoTexts)
{
    struct Row {
        const char* name;
        unsigned long id;
        uint32_t icon, mouseOver, pressed, info;
        const char* file;
    };
    // The row order is the registry's order within the category and is part of the check. It does
    // not follow the table IDs: 67000 comes before 48000 and 24000. The info file need not match
    // the name either, as "Stomp Compressor" with "CompPedal.cid" shows.
    const Row rows[] = {{"Volume Pedal", 14000, 225, 226, 224, 70, "Volume Pedal.cid"},
                        {"Limiter", 18000, 266, 267, 265, 100, "Limiter.cid"},
                        {"Noise Gate", 19000, 115, 116, 114, 105, "Noise Gate.cid"},
                        {"Noise Reduction", 67000, 93, 242, 91, 243, "Noise Reduction.cid"},
                        {"Stomp Compressor", 48000, 327, 328, 326, 329, "CompPedal.cid"},
                        {"Tube Compressor", 24000, 201, 202, 200, 153, "Tube Compressor.cid"}};
    ProductDatabase db;
    DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    std::vector<const ComponentDescriptor*> vol;
    // Keeps the relative order of the full list, so components of other categories may stand in
    // between without disturbing the comparison by index below.
    for (const ComponentDescriptor* descriptor : registry.getOrderedComponentList()) {
        if (descriptor->getCategory() == "Vol")
            vol.push_back(descriptor);
    }
    // Has to stop the test on a mismatch, since the loop below indexes rows with positions in vol
    // and a longer list would read past the array.
    ASSERT_EQ(vol.size(), std::size(rows));
    const std::filesystem::path texts =
        korvane_test::sourcePath("resources/Internal/Info Texts");
    for (size_t i = 0; i < vol.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_STREQ(vol[i]->getName(), row.name);
        EXPECT_EQ(vol[i]->getTableID(), row.id);
        EXPECT_EQ(vol[i]->getIconForm(0), row.icon);
        EXPECT_EQ(vol[i]->getIconForm(1), row.mouseOver);
        EXPECT_EQ(vol[i]->getIconForm(2), row.pressed);
        EXPECT_EQ(vol[i]->getInfoForm(), row.info);
        EXPECT_STREQ(vol[i]->getInfoFile(), row.file);
        EXPECT_STREQ(registry.getComponentName(row.id), row.name);
        // file_size throws when the file does not exist, so a missing text fails the test as well
        // as one of 100 bytes or less.
        EXPECT_GT(std::filesystem::file_size(texts / row.file), 100u) << row.file;
        // A component created straight from the registry is not put into a rack here, so the test
        // owns it and deletes it itself.
        Component* created = registry.createComponent(static_cast<int>(row.id));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->getComponentsTableID(), row.id);
        delete created;
    }
    EXPECT_GT(std::filesystem::file_size(texts / registry.getCategoryInfoCID("Vol")), 100u);
}

TEST_F(VolComponents, ParameterTables)
{
    for (const TypeSpec& type : typeSpecs()) {
        Component* c = type.insert(m_db);
        const ComponentAudio* audio = c->getAudio();
        // Together with the lookups by name below, the equal count rules out additional parameters
        // that the table does not list.
        EXPECT_EQ(audio->getParameterCollection().size(), type.params.size()) << type.what;
        for (const ParamSpec& spec : type.params) {
            SCOPED_TRACE(std::string(type.what) + " / " + spec.name);
            ParameterBase* p = audio->findParameterByName(spec.name);
            ASSERT_NE(p, nullptr);
            // Compares pointers: name and ID must lead to the same parameter object, not merely to
            // two with equal properties.
            EXPECT_EQ(audio->findParameterByID(spec.id), p);
            EXPECT_EQ(p->isBool(), spec.isBool);
            EXPECT_EQ(p->isFloat(), !spec.isBool);
            // Switches start at their value, settings at their default.
            float byDefault = -1.0f;
            if (spec.isBool)
                p->getValue(byDefault);
            else
                p->getDefaultValue(byDefault);
            // The variable started at -1, a value that no row expects, so a getter that leaves its
            // argument untouched is caught here.
            EXPECT_FLOAT_EQ(byDefault, spec.byDefault);
            EXPECT_EQ(p->hasFlag(ParameterBase::kSaved), spec.stored);
            EXPECT_EQ(p->hasFlag(ParameterBase::kAutomatable), spec.automatable);
            EXPECT_EQ(p->hasFlag(ParameterBase::kSwitch), spec.twoState);
            EXPECT_EQ(p->hasFlag(ParameterBase::kNoModulation), spec.noModulation);
            EXPECT_EQ(p->getVersionStamp(), type.stamp);
            // DisplayTexts calls this function without testing it first, so every parameter needs
            // one, including those with no text case there.
            EXPECT_NE(p->getValueToText(), nullptr);
        }
    }
}

TEST_F(VolComponents, ComponentTypesAndPanelForms)
{
    struct Forms {
        Insert insert;
        unsigned long id;
        uint32_t small, mid, big;
    };
    // Two sizes may share one form: the limiter uses 193 and the noise gate 106 for both mid and
    // big.
    for (const Forms& f : {Forms{inserter<VolumePedal>(), 14000, 68, 67, 66}, Forms{inserter<Limiter>(), 18000, 102, 193, 193},
                           Forms{inserter<NoiseGate>(), 19000, 107, 106, 106},
                           Forms{inserter<NoiseReduction>(), 67000, 245, 244, 275},
                           Forms{inserter<CompPedal>(), 48000, 331, 330, 325},
                           Forms{inserter<TubeCompressor>(), 24000, 152, 58, 151}}) {
        Component* c = f.insert(m_db);
        EXPECT_EQ(c->getComponentsTableID(), f.id);
        EXPECT_EQ(c->getSmallUIID(), f.small) << f.id;
        EXPECT_EQ(c->getMidUIID(), f.mid) << f.id;
        EXPECT_EQ(c->getBigUIID(), f.big) << f.id;
        EXPECT_TRUE(c->canBeSuspended());
        EXPECT_TRUE(c->canBeDragged());
    }
    EXPECT_STREQ(CompPedal::getName(), "Stomp Compressor");
}

// One knob position and the exact text expected for it. Padding counts: " +0.0dB" begins with a
// blank that keeps it as wide as "-40.0dB".
struct TextCase {
    Insert insert;
    const char* name;
    float x;
    const char* text;
};

TEST_F(VolComponents, DisplayTexts)
{
    const Insert pedal = inserter<VolumePedal>(), limiter = inserter<Limiter>(), gate = inserter<NoiseGate>(),
                 reduction = inserter<NoiseReduction>(), stomp = inserter<CompPedal>(), tube = inserter<TubeCompressor>();
    // The rows pin each scale at its ends or middle. Some are linear: the noise reduction
    // threshold fits 90x - 80, so 0.5 gives -35 dB and 1.0 gives +10 dB. Times fit geometric
    // scales, where the middle is the root of the product of the ends: the stomp release gives
    // sqrt(0.1 * 20) = 1.41 s. The stomp volume fits a gain of 2x, hence -6 dB at 0.25 and -Inf at
    // 0. The tube ratio fits 30x with a floor of 1, so 0.02 still reads "1 : 1".
    const TextCase cases[] = {
        {pedal, "Pedal", 0.5f, "50.0 %"},
        {pedal, "Volume", 0.5f, " +0.0dB"},
        {pedal, "Volume", 1.0f, "+20.0dB"},
        {pedal, "Min Volume", 0.5f, "-40.0dB"},
        {pedal, "Min Volume", 0.0f, "-80.0dB"},
        {pedal, "Half Volume", 1.0f, "100.0 %"},
        {pedal, "On/Off", 1.0f, "on"},
        {limiter, "Limit", 0.5f, " +0.0dB"},
        {limiter, "Limit", 0.0f, "-40.0dB"},
        {limiter, "Volume", 0.5f, " +0.0dB"},
        {limiter, "Release Time", 0.0f, "0.1 s"},
        {limiter, "Release Time", 0.5f, "1 s"},
        {limiter, "Release Time", 1.0f, "10 s"},
        {limiter, "Hold Time", 0.0f, "0.1 s"},
        {limiter, "Hold Time", 0.5f, "1.7 s"},
        {limiter, "Hold Time", 1.0f, "30 s"},
        {limiter, "Lamp", 1.0f, "on"},
        {limiter, "Lamp", 0.0f, "off"},
        {gate, "Threshold", 0.5f, "-33.0dB"},
        {gate, "Hold Time", 0.5f, "1.7 s"},
        {gate, "Attack", 0.5f, " 10.0ms"},
        {gate, "Attack", 0.0f, "  0.1ms"},
        {gate, "Release", 0.5f, "0.1 s"},
        {gate, "Release", 1.0f, "10 s"},
        {gate, "Learn", 0.0f, "off"},
        {gate, "Gate", 0.6f, "on"},
        {reduction, "Threshold", 0.5f, "-35.0dB"},
        {reduction, "Threshold", 1.0f, "+10.0dB"},
        {reduction, "DeHiss", 0.5f, "5.00"},
        {reduction, "DeHiss", 0.0f, "0.00"},
        {reduction, "Release", 0.0f, " 201ms"},
        {reduction, "Release", 0.5f, " 800ms"},
        {reduction, "Release", 1.0f, "3185ms"},
        {stomp, "Volume", 0.0f, "-Inf dB"},
        {stomp, "Volume", 0.25f, " -6.0dB"},
        {stomp, "Volume", 0.5f, " +0.0dB"},
        {stomp, "Volume", 1.0f, " +6.0dB"},
        {stomp, "Sustain", 0.0f, "0.00"},
        {stomp, "Sustain", 0.5f, "5.00"},
        {stomp, "Sustain", 1.0f, "10.00"},
        {stomp, "Attack", 0.0f, "  1.5ms"},
        {stomp, "Attack", 0.5f, " 12.2ms"},
        {stomp, "Attack", 1.0f, "100.0ms"},
        {stomp, "Release", 0.0f, " 0.10s"},
        {stomp, "Release", 0.5f, " 1.41s"},
        {stomp, "Release", 1.0f, "20.00s"},
        {stomp, "Threshold", 0.0f, "-20.0dB"},
        {stomp, "Threshold", 0.5f, " +0.0dB"},
        {stomp, "Threshold", 1.0f, "+20.0dB"},
        {tube, "Ratio", 0.0f, "1 : 1"},
        {tube, "Ratio", 0.02f, "1 : 1"},
        {tube, "Ratio", 0.5f, "15 : 1"},
        {tube, "Ratio", 0.675f, "20 : 1"},
        {tube, "Ratio", 1.0f, "30 : 1"},
        {tube, "Threshold", 0.75f, "-15 dB"},
        {tube, "Threshold", 1.0f, " 0 dB"},
        {tube, "Saturation", 0.5f, " 0 dB"},
        {tube, "Saturation", 1.0f, "60 dB"},
        {tube, "Input Volume", 0.5f, " 0 dB"},
        {tube, "Output Volume", 0.5f, " 0 dB"},
        {tube, "Output Volume", 0.0f, "-48 dB"},
        {tube, "Dynamic", 0.25f, "2"},
        {tube, "Knee", 0.25f, "2.50"},
        {tube, "Release", 0.33f, "3.30"},
        {tube, "Attack", 0.0f, "0.00"},
        {tube, "Meter", 1.0f, "10.00"},
    };
    for (const TextCase& c : cases) {
        Component* component = c.insert(m_db);
        ParameterBase* p = parameter(component, c.name);
        ASSERT_NE(p, nullptr);
        std::string text;
        // The position goes straight to the text function and the parameter itself is never set,
        // so the result shows the formatting alone and not what setValue might do to the value.
        p->getValueToText()(c.x, text, component);
        EXPECT_EQ(text, c.text) << component->getComponentsTableID() << " " << c.name << " " << c.x;
        // Keeps the rack from growing by one component with every row of the table.
        removeFromRack(m_db, component);
    }
}

// Every stored parameter moved off its default.
void moveEverySetting(Component* c)
{
    // The first setting gets 0.20 and each further one 0.07 more. The longest table has nine
    // stored floats and ends at 0.76, so the values stay between 0 and 1, differ from each other
    // and miss every default in typeSpecs. More parameters or other defaults could break that.
    float x = 0.13f;
    for (const auto& [name, p] : c->getAudio()->getParameterCollection()) {
        // "On/Off" is stored too but is a bool, so it stays on and the component keeps processing.
        // Read-outs such as "Lamp" and "Meter" are left out because they are not stored.
        if (p->hasFlag(ParameterBase::kSaved) && p->isFloat())
            p->setValue(x += 0.07f);
    }
}

TEST_F(VolComponents, PresetsSaveLoadAndSaveAgainByteForByte)
{
    for (const TypeSpec& type : typeSpecs()) {
        SCOPED_TRACE(type.what);
        Component* original = type.insert(m_db);
        moveEverySetting(original);
        const std::vector<uint8_t> saved = saveToBytes([original](QZ::GP::Stream& s) { original->save(s); });
        // The copy still has its defaults here, and moveEverySetting left no float at its default,
        // so a setting that load skips shows up as a difference.
        Component* copy = type.insert(m_db);
        loadFromBytes(saved, [copy](QZ::GP::Stream& s) { copy->load(s); });
        for (const auto& [name, p] : original->getAudio()->getParameterCollection()) {
            if (p->hasFlag(ParameterBase::kSaved) && p->isFloat()) {
                EXPECT_FLOAT_EQ(value(copy, name.c_str()), value(original, name.c_str())) << name;
            }
        }
        // Covers what the comparison of floats leaves out, such as the stored switch and the
        // layout of the stream itself.
        EXPECT_EQ(saveToBytes([copy](QZ::GP::Stream& s) { copy->save(s); }), saved);
        removeFromRack(m_db, copy);
        removeFromRack(m_db, original);
    }
}

TEST_F(VolComponents, ARecompilationMidStreamContinuesIdentically)
{
    std::vector<float> signal(128 * 70);
    // A sine that drops by 40 dB, from 0.6 to 0.006, for the second half of every 3000 samples, so
    // level-dependent components have both loud and quiet passages to react to.
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.6f * static_cast<float>(std::sin(0.05 * static_cast<double>(i))) * (i % 3000 < 1500 ? 1.0f : 0.01f);
    // A whole number of 128-frame blocks. Sample 3840 lies 840 samples into a loud passage (3840 %
    // 3000), so the swap comes while there is signal, and the change to quiet at 4500 falls into
    // the compared part.
    const size_t cut = 128 * 30;
    const std::vector<float> first(signal.begin(), signal.begin() + cut);
    const std::vector<float> second(signal.begin() + cut, signal.end());
    for (const TypeSpec& type : typeSpecs()) {
        SCOPED_TRACE(type.what);
        // Two separate databases with equal settings, because a run advances the state of its
        // rack. Sharing m_db would let one run influence the other.
        ProductDatabase uninterrupted;
        moveEverySetting(type.insert(uninterrupted));
        ProductDatabase recompiled;
        moveEverySetting(type.insert(recompiled));
        const std::vector<float> a = runRack(uninterrupted, signal, signal).left;
        // No audio runs between this call and the one for the second part, so both recompilations
        // fall exactly on the cut.
        std::vector<float> b = runRack(recompiled, first, first).left;
        // Inserting a component stores the live data into the internal copy
        // and copies it into a new block; removing it does so once more.
        removeFromRack(recompiled, insertComponent<VolumePedal>(recompiled));
        const std::vector<float> rest = runRack(recompiled, second, second).left;
        b.insert(b.end(), rest.begin(), rest.end());
        // The rack fades its output in over 10 ms (441 frames, in the four
        // host blocks after the swap); the component itself runs on as if
        // nothing happened.
        for (size_t i = 0; i < a.size(); ++i) {
            // Leaves out samples 3840 to 4351. State lost in the swap can still show from 4352 on,
            // where 4608 samples remain to be compared.
            if (i < cut || i >= cut + 512) {
                // Exact equality, without a tolerance: the same samples through the same state
                // must give the same bits. Stopping at the first mismatch names the sample where
                // the runs part and avoids thousands of follow-up failures.
                ASSERT_EQ(a[i], b[i]) << i;
            }
        }
    }
}

} // namespace

}  // namespace DynamicsComponents_test
