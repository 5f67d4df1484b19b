// The cabinet's audio unit: its parameters with their texts, the consistency
// of cabinet, microphone and position as the kernel receives them, the text
// variants, the conversion of old presets and the switching of its slot.
#include "CabinetRig.h"

#include "src/components/Cabinet/CabinetIDStreamConverter_COMP.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CabinetAudio_test {

using namespace korvane_test;
using QZ::DSP::VaneCabinet;

namespace {

// Formats the given normed value, not the parameter's current one, so a text can be checked
// without setting the parameter. The component is passed along because some texts depend on its
// other settings. The name must exist, as the result of the lookup is not checked.
std::string textOf(Component* component, const char* name, float normed)
{
    ParameterBase* parameter = component->getAudio()->findParameterByName(name);
    // A marker: a text function that writes nothing shows up as "unchanged" instead of an empty
    // string.
    std::string text = "unchanged";
    parameter->getValueToText()(normed, text, component);
    return text;
}

// The cast holds because a Cabinet's audio unit is a CabinetAudio. The kernel is shared by the
// cabinets of a head: asked through the first cabinet, it also counts the second as active.
VaneCabinet& kernelOf(Cabinet* cabinet) { return *static_cast<CabinetAudio*>(cabinet->getAudio())->getVaneCabinet(); }

// The sign is ignored, so {0.2, -0.5} gives 0.5; an empty vector gives 0.
float peakOf(const std::vector<float>& v)
{
    float p = 0.0f;
    for (float x : v)
        p = std::max(p, std::fabs(x));
    return p;
}

} // namespace

TEST(CabinetAudio, ParametersWithTheirTexts)
{
    CabinetRig rig;
    Cabinet* cabinet = rig.addHead()->getCabinets().front();
    // normedDefault is what a new cabinet holds, while at is a separate normed value used just for
    // the text. Volume, for example, starts at 0.5 but is checked at 0.25, which reads "-10.0dB".
    struct Case {
        const char* name;
        const char* id;
        float normedDefault;
        float at;
        const char* text;
        bool modulatable;
        int steps;
    };
    // The ends and middles show the scales: Bass at 1 is +15 dB and Treble at 0 is -15 dB, both
    // with 0.5 as default. A step count of 0 marks a parameter without a list of values.
    const Case cases[] = {
        {"On/Off", "Pwr", 1.0f, 1.0f, "on", true, 0},
        {"Volume", "Vol", 0.5f, 0.25f, "-10.0dB", true, 0},
        {"Pan", "Pan", 0.5f, 0.25f, " 50 Left", true, 0},
        {"Air", "Air", 0.0f, 0.0f, " 0.0 %", true, 0},
        {"Distance", "Dst", 0.0f, 0.5f, "1.25 m", true, 0},
        {"Bass", "Bs", 0.5f, 1.0f, "+15.0dB", true, 0},
        {"Treble", "Trb", 0.5f, 0.0f, "-15.0dB", true, 0},
        {"Size", "Sz", 0.5f, 1.0f, "+42.9%", false, 0},
        {"Cabinet", "Cab", 0.0f, 0.2f, "2x12 BRIT 60s", true, 26},
        {"Phase", "Phs", 0.0f, 1.0f, "+", false, 0},
        {"Mic", "Mic", 0.0f, 0.0f, "DYNAMIC 57", true, 5},
        {"Mic Pos", "MPos", 0.0f, 0.0f, "ON AXIS", true, 5},
    };
    // Comparing the count makes the test fail when a parameter is added without a row in the
    // table.
    EXPECT_EQ(cabinet->getAudio()->getParameterCollection().size(), std::size(cases));
    for (const Case& c : cases) {
        ParameterBase* p = cabinet->getAudio()->findParameterByName(c.name);
        // Stops here on a missing name, since the checks below dereference the pointer.
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p, cabinet->getAudio()->findParameterByID(c.id)) << c.name;
        EXPECT_FLOAT_EQ(p->getNormedValue(), c.normedDefault) << c.name;
        EXPECT_EQ(textOf(cabinet, c.name, c.at), c.text) << c.name;
        EXPECT_TRUE(p->hasFlag(ParameterBase::kSaved)) << c.name;
        EXPECT_EQ(p->hasFlag(ParameterBase::kModulatable), c.modulatable) << c.name;
        EXPECT_EQ(p->getStepCount(), c.steps) << c.name;
        // Independent of kModulatable: Cabinet, Mic and Mic Pos carry both flags, while Size and
        // Phase carry neither.
        EXPECT_EQ(p->hasFlag(ParameterBase::kNoModulation), c.steps != 0) << c.name; // the list mark
    }
    EXPECT_TRUE(cabinet->getAudio()->findParameterByName("Phase")->hasFlag(ParameterBase::kSwitch));
    // Without a component the kernel's texts leave the text as it was.
    std::string text = "kept";
    CabinetAudio::getVolumeString(0.3f, text, nullptr);
    EXPECT_EQ(text, "kept");
}

// Goes through all 26 * 5 * 5 = 650 combinations and compares the unit's correction with the rules
// written out again below, then with the filter row the kernel selected.
TEST(CabinetAudio, TheKernelReceivesTheCorrectedTripleForEveryRawOne)
{
    CabinetRig rig;
    Cabinet* cabinet = rig.addHead()->getCabinets().front();
    const int slot = cabinet->getSubCabID();
    for (int cab = 0; cab < 26; ++cab) {
        for (int mic = 0; mic < 5; ++mic) {
            for (int pos = 0; pos < 5; ++pos) {
                setParameter(cabinet, "Cabinet", cab);
                setParameter(cabinet, "Mic", mic);
                setParameter(cabinet, "Mic Pos", pos);
                // The rig has to run before the data and the kernel are read, so that the three
                // new values have been taken over together.
                rig.silence(1);
                const CabinetAudioData& d = cabinetData(cabinet);
                // The raw values stay; the kernel and the parameters see the corrected ones.
                EXPECT_EQ(d.getCabID(false), cab);
                EXPECT_EQ(d.getMicPosID(false), pos);
                const int c = d.getCabID(true), m = d.getMicID(true), p = d.getMicPosID(true);
                // A closed cabinet has no rear position, which is position 4.
                const bool closed = !CabinetAudioData::hasBackMicPos(cab);
                int wantM = mic, wantP = pos;
                // The position is settled before the microphone. Cabinet 12 with microphone 0 at
                // position 4 moves to position 3 and so keeps its microphone; with the two steps
                // swapped it would wrongly expect microphone 3.
                if (closed && wantP == 4)
                    wantP = 3;
                // A rear position that is still there forces microphone 3, whatever was chosen.
                if (wantP == 4)
                    wantM = 3;
                // Comes after the rear rule and overrides it: these four cabinets expect
                // microphone 0 even at position 4.
                if (cab >= 21 && cab <= 24)
                    wantM = 0;
                // Cabinet 25 has no microphone, so both values fall to 0: microphone 2 at position
                // 3 becomes 0 and 0.
                if (cab == 25)
                    wantM = wantP = 0;
                // ASSERT ends the test at the first wrong combination instead of reporting
                // hundreds that share one cause.
                ASSERT_EQ(c, cab);
                ASSERT_EQ(m, wantM) << cab << " " << mic << " " << pos;
                ASSERT_EQ(p, wantP) << cab << " " << mic << " " << pos;
                // The parameter itself shows the corrected position, although getMicPosID(false)
                // still returns the raw one.
                ASSERT_EQ(parameterValue<int>(cabinet, "Mic Pos"), wantP);
                // Closes the loop: the row in this cabinet's slot must be the one that belongs to
                // the corrected triple, not to the raw one.
                ASSERT_EQ(kernelOf(cabinet).getSelectedRow(slot), VaneCabinet::getFilterRow(c, m, p))
                    << cab << " " << mic << " " << pos;
            }
        }
    }
    // Out of range, negative and beyond: brought into the vocabulary.
    int cab = -1, mic = -3, pos = 9;
    // The arguments are changed in place. A cabinet outside the range goes to the opposite end: -1
    // becomes 25, and 26 below becomes 0.
    CabinetAudioData::checkCabMicConsistency(cab, mic, pos);
    EXPECT_EQ(cab, 25);
    cab = 26;
    mic = 2;
    pos = 1;
    CabinetAudioData::checkCabMicConsistency(cab, mic, pos);
    EXPECT_EQ(cab, 0);
}

// The names in the microphone and position lists depend on the cabinet. The last position, at 1,
// reads "HORN" for cabinets 16 and 17, "BACK" for 0 and 23, and nothing for 12.
TEST(CabinetAudio, MicrophoneAndPositionTextsFollowTheCabinet)
{
    CabinetRig rig;
    Cabinet* cabinet = rig.addHead()->getCabinets().front();
    // x is the normed value whose text is asked for and need not match the mic and pos that are
    // set. With five entries the steps are 0, 0.25, 0.5, 0.75 and 1.
    struct Case {
        int cab, mic, pos;
        float x;
        const char* micText;
        const char* posText;
    };
    const Case cases[] = {
        {25, 2, 3, 0.5f, "NO MIC", "NO MIC"},
        {12, 0, 4, 1.0f, "TUBE CONDENS.", ""},       // no rear position: the text at 1 is empty
        {3, 1, 4, 0.25f, "CONDENSER 87", "OFF AXIS"}, // rear: always the condenser
        {17, 0, 4, 1.0f, "CONDENS.460", "HORN"},
        {16, 0, 0, 0.0f, "DYNAMIC 7", "ON AXIS"},
        {16, 4, 0, 1.0f, "CONDESER 47", "HORN"},
        {16, 3, 0, 0.75f, "DYNAMIC 20", "FAR"},
        {22, 3, 1, 0.5f, "CONDENS.460", "EDGE"},
        {23, 1, 4, 1.0f, "CONDENSER 87", "BACK"},
        {0, 4, 0, 1.0f, "TUBE CONDENS.", "BACK"},
    };
    for (const Case& c : cases) {
        // The cabinet's settings come first because the text functions read them from the
        // component.
        setParameter(cabinet, "Cabinet", c.cab);
        setParameter(cabinet, "Mic", c.mic);
        setParameter(cabinet, "Mic Pos", c.pos);
        EXPECT_EQ(textOf(cabinet, "Mic", c.x), c.micText) << c.cab << " " << c.mic << " " << c.pos;
        EXPECT_EQ(textOf(cabinet, "Mic Pos", c.x), c.posText) << c.cab << " " << c.mic << " " << c.pos;
    }
    std::string text;
    // Without a component these two fall back to general names, unlike the volume text, which then
    // leaves the string alone.
    CabinetAudio::getMicPosString(1.0f, text, nullptr);
    EXPECT_EQ(text, "Back/Horn");
    CabinetAudio::getMicTypeString(0.5f, text, nullptr);
    EXPECT_EQ(text, "DYNAMIC 609");
}

// Saves with and without the converters to make chunks of both versions, then loads each through
// the converters and checks the number and phase that arrive.
TEST(CabinetAudio, PresetsOfVersionOneAreRenumberedAndTheirPhaseTurned)
{
    CabinetRig rig;
    Cabinet* cabinet = rig.addHead()->getCabinets().front();
    CabinetAudio* unit = static_cast<CabinetAudio*>(cabinet->getAudio());

    // A version-1 chunk: written without the converters' blocks.
    auto chunk = [&](int cab, bool phase, bool withConverters) {
        setParameter(cabinet, "Cabinet", cab);
        setParameter(cabinet, "Phase", phase);
        auto* cabParam = static_cast<Parameter<int>*>(unit->findParameterByName("Cabinet"));
        auto* phaseParam = static_cast<Parameter<bool>*>(unit->findParameterByName("Phase"));
        auto* cabConverter = cabParam->getStreamConverter();
        auto* phaseConverter = phaseParam->getStreamConverter();
        if (!withConverters) {
            // Taken out without being deleted, put back afterwards.
            cabParam->setStreamConverter(cabConverter, false);
            phaseParam->setStreamConverter(phaseConverter, false);
            // Ownership was given up in the two calls above; otherwise putting null in would
            // delete the converters that the local pointers still need.
            cabParam->setStreamConverter(nullptr, false);
            phaseParam->setStreamConverter(nullptr, false);
        }
        auto bytes = saveToBytes([&](QZ::GP::Stream& s) { unit->save(s); });
        // Done for both kinds of chunk, since the load that follows needs the converters; true
        // hands ownership back to the parameters.
        cabParam->setStreamConverter(cabConverter, true);
        phaseParam->setStreamConverter(phaseConverter, true);
        return bytes;
    };
    // stored and phase are what is written, cab and loadedPhase what must come out of the load.
    struct Case {
        int stored;
        bool phase;
        bool version2;
        int cab;
        bool loadedPhase;
    };
    // In these version-1 rows numbers from 8 up move by one: 8 to 9, 11 to 12, 16 to 17. The phase
    // turns for the results 9 and 17 but not for 12, so renumbering alone does not turn it.
    const Case cases[] = {
        {8, false, false, 9, true},   // version 1: 8 is today's 9, whose phase turned
        {7, false, false, 7, false},  // below 8: unchanged
        {16, true, false, 17, false}, // 17 too
        {11, false, false, 12, false},
        {8, false, true, 8, false},   // version 2 as it stands
        {9, true, true, 9, true},
    };
    for (const Case& c : cases) {
        const auto bytes = chunk(c.stored, c.phase, c.version2);
        // chunk() leaves the stored number in the parameter; resetting it shows that the value
        // checked below came from the load.
        setParameter(cabinet, "Cabinet", 0);
        loadFromBytes(bytes, [&](QZ::GP::Stream& s) { unit->load(s); });
        EXPECT_EQ(parameterValue<int>(cabinet, "Cabinet"), c.cab) << c.stored;
        EXPECT_EQ(parameterValue<bool>(cabinet, "Phase"), c.loadedPhase) << c.stored;
    }
    // A version-2 load does not make the next version-1 load skip its
    // conversion.
    loadFromBytes(chunk(4, false, true), [&](QZ::GP::Stream& s) { unit->load(s); });
    // The same converter objects serve both loads, so a version remembered from the first would
    // leave this 8 as it is instead of making it 9.
    loadFromBytes(chunk(8, false, false), [&](QZ::GP::Stream& s) { unit->load(s); });
    EXPECT_EQ(parameterValue<int>(cabinet, "Cabinet"), 9);
}

TEST(CabinetAudio, ConverterBlockWithBrokenBoundsIsRefused)
{
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eReadWrite, 0, 64);
    // A block header whose end lies before its start.
    stream.writeU32(QZ::VANE::DB::ChunkBlock::kMagic);
    stream.writeS32(2);
    stream.writeS32(1);
    stream.writeS32(1);
    stream.writeS32(4);
    stream.writeS32(2);
    // Writing left the position behind the header; the converter has to read from its start.
    stream.getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
    CabinetIDStreamConverter converter;
    // The exact exception type matters: the block must be refused for its bounds, not fail in some
    // other way.
    EXPECT_THROW(converter.load(stream), QZ::VANE::DB::ChunkBlockError);
}

// The kernel's active count shows which slots sound. It stays 1 for a lone cabinet that is
// switched off, but drops from 2 to 1 when one of two is.
TEST(CabinetAudio, OnOffSwitchesTheSlotLikeSuspensionButALoneCabinetSounds)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    Cabinet* first = head->getCabinets().front();
    setParameter(first, "Cabinet", 25);
    // Gives the newly chosen cabinet time to settle before its state is checked.
    rig.silence(40);
    const std::vector<float> tone(4 * 128, 0.5f);

    // Lone: "On/Off" off leaves it sounding.
    setParameter(first, "On/Off", false);
    rig.silence(40);
    EXPECT_EQ(kernelOf(first).getActiveCount(), 1);
    setParameter(first, "On/Off", true);

    // With a neighbour, off switches the slot off; on brings it back.
    Cabinet* second = rig.addCabinet();
    setParameter(second, "Cabinet", 25);
    rig.silence(40);
    EXPECT_EQ(kernelOf(first).getActiveCount(), 2);
    setParameter(second, "On/Off", false);
    rig.silence(2);
    EXPECT_EQ(kernelOf(first).getActiveCount(), 1);
    rig.compile(); // a recompilation keeps it off
    rig.silence(2);
    EXPECT_EQ(kernelOf(first).getActiveCount(), 1);
    setParameter(second, "On/Off", true);
    rig.silence(2);
    EXPECT_EQ(kernelOf(first).getActiveCount(), 2);
}

// Tells by level and delay who is sounding: the kernel delays the click by three samples, and a
// centred cabinet gives 0.5 where one panned fully left gives 1.
TEST(CabinetAudio, ALoneSuspendedCabinetSoundsASuspendedNeighbourIsSilent)
{
    CabinetRig rig;
    CabinetHead* head = rig.addHead();
    Cabinet* first = head->getCabinets().front();
    setParameter(first, "Cabinet", 25);
    first->suspend();
    rig.compile();
    rig.silence(40);
    // Rendered by the kernel: the D.I. path's three samples of latency.
    std::vector<float> click(256, 0.0f);
    // A single sample shows both delay and gain: where it comes out and how high.
    click[0] = 1.0f;
    auto out = rig.run(click);
    EXPECT_NEAR(out[3], 0.5f, 1e-5f);
    // A signal passed through without the kernel would appear here at once, undelayed.
    EXPECT_EQ(out[0], 0.0f);

    Cabinet* second = rig.addCabinet();
    setParameter(second, "Cabinet", 25);
    // Panned left so that its level differs from the first cabinet's 0.5; if both sounded, sample
    // 3 would be about 1.5 instead of 1.
    setParameter(second, "Pan", 0.0f);
    rig.silence(40);
    out = rig.run(click);
    // Only the second (panned left, 0 dB) sounds.
    EXPECT_NEAR(out[3], 1.0f, 1e-5f);
    // The exception for a lone cabinet ends as soon as it has a neighbour, and the head then
    // reports its slot as suspended.
    EXPECT_EQ(head->getSubCabState(first->getSubCabID()), CabinetHead::eSubCabSuspended);
    // No other sample is louder than the delayed click, so the suspended cabinet adds no peak of
    // its own elsewhere.
    EXPECT_EQ(peakOf(out), out[3]);
}

}  // namespace CabinetAudio_test
