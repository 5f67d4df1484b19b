// The ten drive pedals as rack components, created through the product's
// registry and run in the real rack: identity and panel forms, their
// parameter lists, display texts, defaults, the framework pattern every
// pedal follows (sample rate, on/off fade, lamps, presets, view modes) and
// their audio.
#include "ProductEngine.h"

#include "src/components/BigFuzzPsi/BigFuzzPsiAU_COMP.h"
#include "src/components/BigFuzzPsi/BigFuzzPsi_COMP.h"
#include "src/components/Cat/CatAU_COMP.h"
#include "src/components/Cat/Cat_COMP.h"
#include "src/components/Demon/DemonAU_COMP.h"
#include "src/components/Demon/Demon_COMP.h"
#include "src/components/Distortion/DistortionAU_COMP.h"
#include "src/components/Distortion/Distortion_COMP.h"
#include "src/components/Framework/ComponentDescriptorBase_COMP.h"
#include "src/components/FuzzAce/FuzzAceAU_COMP.h"
#include "src/components/FuzzAce/FuzzAce_COMP.h"
#include "src/components/GainBooster/GainBoosterAU_COMP.h"
#include "src/components/GainBooster/GainBooster_COMP.h"
#include "src/components/MeZone/MeZoneAU_COMP.h"
#include "src/components/MeZone/MeZone_COMP.h"
#include "src/components/SansAmp/SansAmpAU_COMP.h"
#include "src/components/SansAmp/SansAmp_COMP.h"
#include "src/components/TrebleBooster/TrebleBoosterAU_COMP.h"
#include "src/components/TrebleBooster/TrebleBooster_COMP.h"
#include "src/components/Zedavedo/ZedavedoAU_COMP.h"
#include "src/components/Zedavedo/Zedavedo_COMP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace DrivePedalComponents_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// One parameter as registered: display name, ID, kind ('f' float, 'b' bool,
// 'L' lamp) and display function.
struct tParam {
    // Looked up with findParameterByName, which must return the same object as a lookup by id, so
    // a name has to be unique within its pedal.
    const char* name;
    const char* id;
    // Steers the tests: 'f' parameters must default to 0.5 and get ramped preset values, 'b' ones
    // are set to true, and 'L' ones must be neither saved nor automatable.
    char kind;
    // Compared as a function pointer, so a different function producing the same text still fails.
    ValueToTextFunction display;
};

// Expected data for one pedal. Some tests pick rows by index (3 Zedavedo, 7 TransAmp, 9 Gain
// Booster) and the registry test pairs rows by position, so inserting or reordering rows means
// updating those places.
struct tPedal {
    const char* display;
    unsigned long table;
    // UI form IDs of the three views. A big of 0 means the pedal has no big panel, as with the
    // Gain Booster.
    uint32_t small, mid, big;
    const char* staticName; // getName(), when the class has one
    // Hides the pedal's own audio data type behind one signature, so a loop over all pedals can
    // ask each kernel whether a rate change is waiting.
    bool (*ratesPending)(ComponentAudioData*);
    // Whether the lamp carries kSwitch; read only for pedals that have an 'L' parameter.
    bool lampTwoState;
    // Version stamp expected on every parameter of the pedal, On/Off included.
    uint32_t stamp; // 0: no stamp
    // Leaves out On/Off, which all pedals share; hence the "+ 1" where the collection size is
    // checked.
    std::vector<tParam> params;
};

// The static_cast is unchecked: D must be the data class of the very pedal in the same table row,
// or the call is undefined behaviour.
template <class D>
bool pendingOf(ComponentAudioData* data)
{
    return static_cast<D*>(data)->getKernel().ratesPending();
}

constexpr ValueToTextFunction zt = CONV::zero_to_ten;
constexpr ValueToTextFunction oo = CONV::on_off;

const std::vector<tPedal>& pedals()
{
    // Built once, on the first call, and alive until the program ends, so the tests can hold
    // references to its rows.
    static const std::vector<tPedal> all = {
        {"Fuzz Ace", 41000, 56, 187, 188, FuzzAce::getName(),
         pendingOf<FuzzAceAudioData>, true, 411161018u,
         {{"Volume", "V", 'f', zt}, {"Fuzz", "F", 'f', zt}, {"Bass", "B", 'f', zt}, {"Treble", "T", 'f', zt},
          {"Lamp", "L", 'L', oo}}},
        {"Big Fuzz Psi", 43000, 190, 189, 138, BigFuzzPsi::getName(),
         pendingOf<BigFuzzPsiAudioData>, true, 411161021u,
         {{"Volume", "V", 'f', zt}, {"Sustain", "S", 'f', zt}, {"Tone", "T", 'f', zt}, {"Lamp", "L", 'L', oo},
          {"Bass", "B", 'f', zt}, {"Treble", "R", 'f', zt}}},
        {"Cat", 42000, 77, 130, 104, Cat::getName(), pendingOf<CatAudioData>, true,
         411161020u,
         {{"Volume", "V", 'f', zt}, {"Distortion", "D", 'f', zt}, {"Filter", "F", 'f', zt}, {"Bass", "B", 'f', zt},
          {"Balls", "Bl", 'f', zt}, {"Treble", "T", 'f', zt}, {"Tone", "O", 'f', zt}, {"Lamp", "L", 'L', oo}}},
        {"Zedavedo", 15000, 75, 74, 71, nullptr, pendingOf<ZedavedoAudioData>,
         false, 0u,
         {{"Volume", "Vol", 'f', zt}, {"Tone", "Tn", 'f', zt}, {"Drive", "Dr", 'f', zt}, {"Lamp", "Lmp", 'L', oo},
          {"Bass", "Bs", 'f', zt}, {"Clean", "Cl", 'f', zt}, {"Bright", "Br", 'f', zt}}},
        {"Distortion", 17000, 85, 84, 81, nullptr,
         pendingOf<DistortionAudioData>, false, 0u,
         {{"Tone", "tn", 'f', zt}, {"Volume", "vol", 'f', zt}, {"Distortion", "Dst", 'f', zt}, {"Bass", "Bs", 'f', zt},
          {"Mid", "M", 'f', zt}, {"Treble", "T", 'f', zt}}},
        {"MeZone", 46000, 317, 316, 311, MeZone::getName(),
         pendingOf<MeZoneAudioData>, false, 412061016u,
         {{"Volume", "V", 'f', mezone_volume}, {"Bass", "B", 'f', mezone_boost}, {"Mid", "M", 'f', mezone_boost},
          {"Mid Freq", "MF", 'f', mezone_freq}, {"Treble", "T", 'f', mezone_boost},
          {"Distortion", "D", 'f', mezone_dist}, {"Pre Bass", "PB", 'f', mezone_prebass},
          {"Pre Mid-Q", "PQ", 'f', zt}, {"Pre Mid Freq", "PM", 'f', mezone_premid},
          {"Pre Treble", "PT", 'f', mezone_pretreble}}},
        {"Demon", 44000, 146, 113, 139, Demon::getName(), pendingOf<DemonAudioData>,
         true, 411161022u,
         {{"Volume", "V", 'f', zt}, {"Gain", "G", 'f', zt}, {"Bass", "B", 'f', zt}, {"Mid", "M", 'f', zt},
          {"Treble", "T", 'f', zt}, {"Scoop", "S", 'b', oo}, {"Bottom Freq", "O", 'f', zt},
          {"Boost Freq", "BO", 'f', zt}, {"Bass Freq", "FB", 'f', zt}, {"Mid Freq", "FM", 'f', zt},
          {"Treble Freq", "R", 'f', zt}, {"Bright Freq", "FR", 'f', zt}, {"Lamp", "L", 'L', zt}}},
        {"TransAmp", 45000, 297, 239, 69, SansAmp::getName(),
         pendingOf<SansAmpAudioData>, true, 411291124u,
         {{"Volume", "V", 'f', zt}, {"Treble", "T", 'f', zt}, {"Bass", "B", 'f', zt}, {"Drive", "D", 'f', zt},
          {"Lamp", "L", 'L', oo}, {"Amp", "A", 'f', SansAmpAU::ampStringizer}, {"Clean", "C", 'b', oo},
          {"Cab&Mic", "CM", 'b', oo}, {"Mic Position", "MP", 'f', SansAmpAU::micposStringizer},
          {"Hot", "H", 'f', zt}}},
        {"Treble Booster", 40000, 50, 49, 49, nullptr,
         pendingOf<TrebleBoosterAudioData>, false, 0u, {{"Boost", "Bs", 'f', zt}, {"Bright", "Br", 'f', zt}}},
        {"Gain Booster", 65000, 406, 405, 0, GainBooster::getName(),
         pendingOf<GainBoosterAudioData>, false, 510101234u, {{"Boost", "B", 'f', boost_disp}}},
    };
    return all;
}

class DrivePedalComponents : public ::testing::Test {
protected:
    // Runs before each test, so every test starts with a rack of its own; tests that need a fresh
    // rack per pedal call reset() again in their loop.
    void SetUp() override
    {
        startDSPOnce();
        reset();
    }

    // A new rack with only the fixed components.
    void reset()
    {
        // Destroys the old database before the new one is constructed. Assigning the result of
        // make_unique alone would have both alive for a moment. Component pointers obtained before
        // this call must not be used afterwards.
        m_db.reset();
        m_db = std::make_unique<ProductDatabase>();
    }

    // A pedal made by the registry and inserted before the fixed tail.
    Component* insert(const tPedal& p)
    {
        Component* c = m_db->getComponentsDatabase()->createComponent(static_cast<int>(p.table));
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and so cannot be
        // used in a function that returns a pointer.
        EXPECT_NE(c, nullptr) << p.display;
        insertIntoRack(*m_db, c);
        return c;
    }

    // frames frames of a 220 Hz tone on the left input (and the right one,
    // unless leftOnly), through the rack.
    void run(int frames, float level = 0.5f, bool leftOnly = false)
    {
        // Each call gets a new block, so the previous outputs are gone, while the rack keeps its
        // state from call to call. The tone restarts at phase zero every time.
        m_block = std::make_unique<HostBlock>(frames, 0.0f, 0.0f);
        const std::vector<float> tone = sineWave(frames, level);
        std::copy(tone.begin(), tone.end(), m_block->in(0).begin());
        // With leftOnly the right input keeps the zeros given to the constructor; the channel
        // separation check of the boosters depends on that.
        if (!leftOnly)
            std::copy(tone.begin(), tone.end(), m_block->in(1).begin());
        m_block->run(m_db->audioRack());
    }
    // Refers into the current m_block, so the reference is valid only until the next run(), and
    // there must have been a run() before.
    const std::vector<float>& outL() { return m_block->out(0); }
    const std::vector<float>& outR() { return m_block->out(1); }

    static std::vector<float> sineWave(int frames, float level)
    {
        std::vector<float> x(frames);
        // 44100 is also the rate the rack runs at in these tests, so one cycle takes about 200.45
        // frames. The sine is computed in double and narrowed at the end.
        for (int i = 0; i < frames; ++i)
            x[i] = level * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * i / 44100.0));
        return x;
    }

    // Reads through the float overload of getValue; the preset test uses it for bool parameters as
    // well.
    static float value(ParameterBase* p)
    {
        float v = 0.0f;
        p->getValue(v);
        return v;
    }

    std::unique_ptr<ProductDatabase> m_db;
    std::unique_ptr<HostBlock> m_block;
};

// Calls a display function directly, with a null third argument, so only functions that work
// without that argument can be tested this way.
std::string text(ValueToTextFunction f, float v)
{
    std::string s;
    f(v, s, nullptr);
    return s;
}

} // namespace

TEST_F(DrivePedalComponents, IdentityPanelFormsAndNames)
{
    // No reset() in this loop: the pedals pile up in one rack, and each must keep its own identity
    // next to the others.
    for (const tPedal& p : pedals()) {
        Component* c = insert(p);
        EXPECT_EQ(c->getComponentsTableID(), p.table) << p.display;
        EXPECT_EQ(c->getSmallUIID(), p.small) << p.display;
        EXPECT_EQ(c->getMidUIID(), p.mid) << p.display;
        EXPECT_EQ(c->getBigUIID(), p.big) << p.display;
        EXPECT_EQ(c->getComponentName(), p.display);
        // The view of a freshly inserted pedal, before anything has set it.
        EXPECT_EQ(c->getViewMode(), Component::eMid);
        if (p.staticName != nullptr) {
            // Both sides are C strings; EXPECT_EQ would compare their addresses instead of the
            // text.
            EXPECT_STREQ(p.staticName, p.display);
        }
    }
}

// The category "Distortion" of the registry: the ten pedals in the order of
// the component box, with their icon forms, info pages and info texts.
TEST_F(DrivePedalComponents, RegisteredInTheDistortionCategoryInTableOrder)
{
    // Must stay in the order of pedals(), since one index i addresses both tables. The file name
    // need not resemble the display name: TransAmp uses AmpVitamin.cid.
    const struct {
        unsigned long table;
        uint32_t icon, mouseOver, pressed, info;
        const char* file;
    } rows[] = {{41000, 62, 63, 57, 64, "Fuzz.cid"},           {43000, 135, 136, 131, 137, "Big Fuzz.cid"},
                {42000, 97, 99, 82, 101, "Cat.cid"},           {15000, 121, 122, 120, 73, "Zedavedo.cid"},
                {17000, 86, 296, 98, 83, "Distortion.cid"},    {46000, 313, 314, 312, 315, "MeZone.cid"},
                {44000, 161, 165, 158, 170, "Demon.cid"},      {45000, 191, 194, 72, 230, "AmpVitamin.cid"},
                {40000, 26, 29, 23, 30, "Treble_Booster.cid"}, {65000, 402, 403, 401, 404, "GainBooster.cid"}};
    std::vector<const ComponentDescriptor*> category;
    // Filtering keeps the relative order of the full list, so the positions in category show the
    // order in which the pedals are listed.
    for (const ComponentDescriptor* d : m_db->getComponentsDatabase()->getOrderedComponentList()) {
        if (d->getCategory() == "Distortion")
            category.push_back(d);
    }
    // An ASSERT, because the loop below indexes ten entries and would read past the end of a
    // shorter list.
    ASSERT_EQ(category.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const ComponentDescriptor* d = category[i];
        EXPECT_EQ(d->getTableID(), rows[i].table) << i;
        EXPECT_EQ(d->getIconForm(0), rows[i].icon) << i;
        EXPECT_EQ(d->getIconForm(1), rows[i].mouseOver) << i;
        EXPECT_EQ(d->getIconForm(2), rows[i].pressed) << i;
        EXPECT_EQ(d->getInfoForm(), rows[i].info) << i;
        EXPECT_STREQ(d->getInfoFile(), rows[i].file) << i;
        EXPECT_STREQ(d->getName(), pedals()[i].display) << i;
    }
    EXPECT_EQ(m_db->getComponentsDatabase()->getCategoryInfoFormID("Distortion"), 420);
    EXPECT_STREQ(m_db->getComponentsDatabase()->getCategoryInfoCID("Distortion"), "Distortions.cid");
}

TEST_F(DrivePedalComponents, ParameterListsFlagsAndStamps)
{
    for (const tPedal& p : pedals()) {
        Component* c = insert(p);
        ComponentAudio* unit = c->getAudio();
        // The extra one is On/Off. Checking the size also catches a parameter that was registered
        // but is missing from the table.
        EXPECT_EQ(unit->getParameterCollection().size(), p.params.size() + 1) << p.display;
        ParameterBase* onOff = unit->findParameterByID("Pwr");
        ASSERT_NE(onOff, nullptr);
        EXPECT_EQ(onOff, unit->findParameterByName("On/Off"));
        EXPECT_TRUE(onOff->hasFlag(ParameterBase::kSwitch) && onOff->hasFlag(ParameterBase::kSaved));
        EXPECT_EQ(onOff->getVersionStamp(), p.stamp) << p.display;
        for (const tParam& e : p.params) {
            ParameterBase* param = unit->findParameterByName(e.name);
            ASSERT_NE(param, nullptr) << p.display << " " << e.name;
            EXPECT_EQ(param, unit->findParameterByID(e.id)) << p.display << " " << e.name;
            EXPECT_EQ(param->getValueToText(), e.display) << p.display << " " << e.name;
            // A lamp is not a bool parameter even when it has kSwitch: the Fuzz Ace lamp must
            // report isBool() false and the flag set.
            EXPECT_EQ(param->isBool(), e.kind == 'b') << p.display << " " << e.name;
            EXPECT_EQ(param->getVersionStamp(), p.stamp) << p.display << " " << e.name;
            const bool lamp = e.kind == 'L';
            // Saved and automatable are expected on everything except lamps, whose value comes
            // from the kernel and not from the user.
            EXPECT_EQ(param->hasFlag(ParameterBase::kSaved), !lamp) << p.display << " " << e.name;
            EXPECT_EQ(param->hasFlag(ParameterBase::kAutomatable), !lamp) << p.display << " " << e.name;
            if (lamp) {
                EXPECT_EQ(param->hasFlag(ParameterBase::kSwitch), p.lampTwoState) << p.display;
            }
        }
    }
}

TEST_F(DrivePedalComponents, DisplayTexts)
{
    // Three points fix the shape of each curve. Volume is linear: -20 + 40 * 0.5 = 0 dB. The
    // frequencies are geometric: 200 Hz to 5000 Hz is a factor of 25, so the middle is 200 * 5 =
    // 1000 Hz. The leading blanks are part of the expected text, since the numbers are padded to a
    // fixed width.
    const struct {
        ValueToTextFunction f;
        const char* at0;
        const char* atHalf;
        const char* at1;
    } cases[] = {
        {mezone_volume, "-20.0dB", " +0.0dB", "+20.0dB"},
        {mezone_boost, "-15.0dB", " +0.0dB", "+15.0dB"},
        {mezone_freq, " 200 Hz", "1000 Hz", "5000 Hz"},
        {mezone_dist, " +0.0dB", "+20.0dB", "+40.0dB"},
        {mezone_prebass, "-48.0dB", "-24.0dB", " +0.0dB"},
        {mezone_premid, " 250 Hz", " 500 Hz", "1000 Hz"},
        {mezone_pretreble, "-40.0dB", "-20.0dB", " +0.0dB"},
        {boost_disp, " +0.0dB", "+15.0dB", "+30.0dB"},
        {SansAmpAU::ampStringizer, "100% Tweed /   0% British", "100% British /   0% California",
         "  0% British / 100% California"},
        {SansAmpAU::micposStringizer, "  0% Off-Axis", "100% Off-Axis", "100% Far"},
        {CONV::zero_to_ten, "0.00", "5.00", "10.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.f, 0.0f), c.at0);
        EXPECT_EQ(text(c.f, 0.5f), c.atHalf);
        EXPECT_EQ(text(c.f, 1.0f), c.at1);
    }
    // The mic position has two halves, off-axis up to 0.5 and far above it. 0.75 lies halfway
    // through the upper one: (0.75 - 0.5) / 0.5 = 50%. The exact middle still reads as 100%
    // Off-Axis, whereas the amp display already counts 0.5 to its upper half.
    EXPECT_EQ(text(SansAmpAU::micposStringizer, 0.75f), " 50% Far");
}

TEST_F(DrivePedalComponents, DefaultsAndCabAndMicOn)
{
    Component* amp = insert(pedals()[7]);
    // Both variables start with the opposite of the expected value, so a getValue that writes
    // nothing makes the test fail.
    bool cab = false;
    bool clean = true;
    amp->getAudio()->findParameterByName("Cab&Mic")->getValue(cab);
    amp->getAudio()->findParameterByName("Clean")->getValue(clean);
    EXPECT_TRUE(cab);
    EXPECT_FALSE(clean);
    bool cabDefault = false;
    amp->getAudio()->findParameterByName("Cab&Mic")->getDefaultValue(cabDefault);
    EXPECT_TRUE(cabDefault);
    run(128);
    // Looks past the parameter into the kernel: the default has to arrive there without anyone
    // having set it, once a block has been processed.
    EXPECT_TRUE(static_cast<SansAmpAudioData*>(amp->getAudioDataPointer())->getKernel().isCabOn());
    for (const tPedal& p : pedals()) {
        // Adds a second TransAmp to the one inserted above, so the defaults must hold for each
        // instance.
        Component* c = insert(p);
        for (const tParam& e : p.params) {
            if (e.kind == 'f') {
                EXPECT_FLOAT_EQ(value(c->getAudio()->findParameterByName(e.name)), 0.5f) << p.display << e.name;
            }
        }
    }
}

// A sample rate and period the kernel already has reach no further.
TEST_F(DrivePedalComponents, EqualSampleRateDoesNotTouchTheKernel)
{
    for (const tPedal& p : pedals()) {
        reset();
        Component* c = insert(p);
        run(128); // the first tick takes the rates of the insertion
        // Fetched after the run, so it is the data the rack has just processed.
        ComponentAudioData* live = c->getAudioDataPointer();
        // An ASSERT, because a flag still set from the insertion would make the next two checks
        // meaningless.
        ASSERT_FALSE(p.ratesPending(live)) << p.display;
        c->getAudio()->setSampleRate(44100.0f, 128);
        EXPECT_FALSE(p.ratesPending(live)) << p.display;
        // Only the rate differs now, the period stays 128. No run() follows before the check, so
        // no tick can take the rate and clear the flag.
        c->getAudio()->setSampleRate(48000.0f, 128);
        EXPECT_TRUE(p.ratesPending(live)) << p.display;
    }
}

// Switching off and on again before the 0.1 s fade has ended runs back from
// where the fade stands.
TEST_F(DrivePedalComponents, OnOffReversalRunsBackFromWhereTheFadeStands)
{
    for (const tPedal& p : pedals()) {
        reset();
        Component* c = insert(p);
        ParameterBase* onOff = c->getAudio()->findParameterByName("On/Off");
        onOff->setValue(false);
        ComponentAudioData* live = c->getAudioDataPointer();
        // The full fade length in frames: 0.1 s * 44100 = 4410.
        EXPECT_EQ(live->getFadeCounter(), 4410u) << p.display;
        run(1000);
        const uint32_t left = live->getFadeCounter();
        // Only some progress is required, not an exact count. If the fade had not moved, the
        // reversal below would prove nothing.
        ASSERT_LT(left, 4410u);
        onOff->setValue(true);
        // The way back is as long as the way already gone. With 3410 frames left, for example,
        // 1000 have passed, so the counter restarts at 4410 - 3410 = 1000 and not at the full
        // 4410.
        EXPECT_EQ(live->getFadeCounter(), 4410u - left) << p.display;
    }
}

// A lamp shows the kernel's drive: dark while suspended, and writing it
// changes nothing.
TEST_F(DrivePedalComponents, LampsAreDarkWhileSuspendedAndDeafToWrites)
{
    for (const tPedal& p : pedals()) {
        reset();
        // Pedals without an 'L' entry (Distortion, MeZone and the two boosters) are skipped.
        const auto lamp = std::find_if(p.params.begin(), p.params.end(), [](const tParam& e) { return e.kind == 'L'; });
        if (lamp == p.params.end())
            continue;
        Component* c = insert(p);
        ParameterBase* param = c->getAudio()->findParameterByName(lamp->name);
        // Half a second of a loud tone, enough drive for the lamp to show a value above zero.
        run(22050, 0.9f);
        const float lit = value(param);
        EXPECT_GT(lit, 0.0f) << p.display;
        param->setValue(0.0f);
        // Exact equality works because nothing is processed between the two reads. As lit is above
        // zero, an accepted write of 0 would show.
        EXPECT_EQ(value(param), lit) << p.display;
        c->suspend();
        // Read without another run(): the lamp has to be dark as soon as the pedal is suspended,
        // not after the next block.
        EXPECT_EQ(value(param), 0.0f) << p.display;
    }
}

// A preset saved, loaded into a new pedal and saved again gives the same
// bytes; the lamp is not part of it.
TEST_F(DrivePedalComponents, PresetRoundTripIsByteExact)
{
    for (const tPedal& p : pedals()) {
        reset();
        Component* c = insert(p);
        // Raised by 0.07 before each use, so every float gets a value of its own (0.17, 0.24, ...)
        // and two swapped parameters would be noticed. Demon's eleven floats end near 0.87, still
        // within 0 to 1.
        float v = 0.1f;
        for (const tParam& e : p.params) {
            ParameterBase* param = c->getAudio()->findParameterByName(e.name);
            if (e.kind == 'f')
                param->setValue(v += 0.07f);
            else if (e.kind == 'b')
                param->setValue(true);
        }
        // Taken before any audio has run. Comparing it with the later save shows that neither the
        // lamp nor processing leaks into the preset.
        const auto quiet = saveToBytes([c](QZ::GP::Stream& s) { c->saveLocalPreset(s); });
        run(22050, 0.9f); // lights the lamp, if any
        const auto loud = saveToBytes([c](QZ::GP::Stream& s) { c->saveLocalPreset(s); });
        EXPECT_EQ(quiet, loud) << p.display;
        // A second instance beside the first, still at its defaults, so matching values can only
        // come from the loaded bytes.
        Component* copy = insert(p);
        loadFromBytes(loud, [copy](QZ::GP::Stream& s) { copy->loadLocalPreset(s); });
        EXPECT_EQ(saveToBytes([copy](QZ::GP::Stream& s) { copy->saveLocalPreset(s); }), loud) << p.display;
        for (const tParam& e : p.params) {
            // The lamps may differ: the original has been playing, the copy has not.
            if (e.kind != 'L') {
                EXPECT_EQ(value(copy->getAudio()->findParameterByName(e.name)),
                          value(c->getAudio()->findParameterByName(e.name)))
                    << p.display << " " << e.name;
            }
        }
    }
}

// A stored view without a panel (the Gain Booster's big view) loads as mid.
TEST_F(DrivePedalComponents, StoredViewWithoutAPanelLoadsAsMid)
{
    Component* gain = insert(pedals()[9]);
    gain->setViewMode(Component::eBig);
    // Makes the big view the stored one too, so the chunk holds a view that has no panel, both as
    // current and as stored mode.
    gain->storeViewMode();
    const auto chunk = saveToBytes([gain](QZ::GP::Stream& s) { gain->save(s); });
    Component* copy = insert(pedals()[9]);
    // A new pedal already starts in the mid view. Moving the copy to small first ensures that the
    // mid found below was set by load().
    copy->setViewMode(Component::eSmall);
    loadFromBytes(chunk, [copy](QZ::GP::Stream& s) { copy->load(s); });
    EXPECT_EQ(copy->getViewMode(), Component::eMid);
    EXPECT_EQ(copy->getStoredViewMode(), Component::eMid);
    EXPECT_EQ(copy->getCurrentUIID(), 405u);
    // A pedal with a big panel keeps its big view.
    Component* zed = insert(pedals()[3]);
    // No storeViewMode() here: the current view alone has to survive save() and load(). The new
    // pedal below starts as mid, so big must come from the chunk.
    zed->setViewMode(Component::eBig);
    const auto big = saveToBytes([zed](QZ::GP::Stream& s) { zed->save(s); });
    Component* other = insert(pedals()[3]);
    loadFromBytes(big, [other](QZ::GP::Stream& s) { other->load(s); });
    EXPECT_EQ(other->getViewMode(), Component::eBig);
    EXPECT_EQ(other->getCurrentUIID(), 71u);
}

// Every pedal sounds in the rack: mono pedals send one signal to both
// outputs, the boosters keep the channels apart.
TEST_F(DrivePedalComponents, RenderInTheRack)
{
    for (const tPedal& p : pedals()) {
        reset();
        insert(p);
        run(8192, 0.3f, true);
        float peakL = 0.0f, peakR = 0.0f;
        // Measures only the second half, about 20 cycles of the tone, which leaves the first 93 ms
        // for the start-up to pass.
        for (int f = 4096; f < 8192; ++f) {
            // Checked before the peaks, because std::max(peak, NaN) returns peak and would swallow
            // a NaN silently.
            ASSERT_TRUE(std::isfinite(outL()[f]) && std::isfinite(outR()[f])) << p.display;
            peakL = std::max(peakL, std::fabs(outL()[f]));
            peakR = std::max(peakR, std::fabs(outR()[f]));
        }
        EXPECT_GT(peakL, 1e-4f) << p.display;
        const bool booster = p.table == 40000 || p.table == 65000;
        if (booster) {
            // Exactly zero, since the right input was silent: any sound here would have crossed
            // over from the left channel.
            EXPECT_EQ(peakR, 0.0f) << p.display;
        } else {
            // Compares the whole blocks sample by sample, including the first half that the peaks
            // leave out.
            EXPECT_EQ(outL(), outR()) << p.display;
        }
    }
}

// A pedal outside the compiled rack takes parameter and rate changes into its
// internal copy; the rack's copy of that image carries them.
TEST_F(DrivePedalComponents, ChangesOutsideTheRackReachItWithTheImage)
{
    // Does not use insert(), which would put the pedal into the rack before the changes are made.
    Component* c = m_db->getComponentsDatabase()->createComponent(65000);
    configureForRack(*m_db, c);
    c->getAudio()->setSampleRate(44100.0f, 128);
    c->getAudio()->findParameterByName("Boost")->setValue(1.0f);
    auto* unit = static_cast<GainBoosterAU*>(c->getAudio());
    // The values equal the rack's own rate and period, yet they are still pending: this copy has
    // not been through a tick that would take them.
    EXPECT_TRUE(unit->internalCopy().getKernel().ratesPending());
    // Comes after the parameter and rate changes on purpose, so the rack can only learn of them
    // through the copied image.
    insertIntoRack(*m_db, c);
    c->resume();
    // +30 dB of a quiet tone stays below the host output's full scale.
    run(1024, 0.02f); // past the fade-in that follows the compilation and the gain's glide
    // Continues with the rack state of the first run, and its output replaces the one from the
    // settling phase, so the comparison starts at frame 0.
    run(4096, 0.02f);
    // A boost of 1.0 is +30 dB, a factor of 10^(30/20) = 31.6228. The peak becomes 0.02 * 31.6228
    // = 0.63 before the host gain. Steps of 97 frames take 43 samples spread over different phases
    // of the tone.
    for (int f = 0; f < 4096; f += 97)
        EXPECT_NEAR(outL()[f], m_block->in(0)[f] * 31.6228f * m_db->hostGain(), 1e-3f) << f;
}

}  // namespace DrivePedalComponents_test
