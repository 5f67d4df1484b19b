// The Stompdesk 2 component in the product's rack: its registry row, its
// parameters and flags, the pass-through, and "InstanceActive".
#include "FootEventSink.h"
#include "HeapCallCounter.h"
#include "ProductEngine.h"

#include "src/components/Stompdesk2/Stompdesk2AudioData_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2Audio_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/components/Stompdesk2/Stompdesk2_COMP.h"
#include "src/database/Rack_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "xhl/src/KV2Control_XHL.h"

#include <gtest/gtest.h>

namespace Stompdesk2Component_test {

using namespace korvane_test;
using QZ::VANE::COMP::ParameterBase;
using QZ::VANE::COMP::Stompdesk2;
using QZ::VANE::COMP::Stompdesk2Audio;
using QZ::VANE::COMP::Stompdesk2AudioData;
using QZ::VANE::COMP::Stompdesk2Interface;

namespace {

// The product's Database with an audio class, as a plug-in instance has it.
class InstanceDatabase : public DB::Database {
public:
    // The audio class is set before init(), so that the Database already has it while its parts
    // start up. As a member it is fully built by the time this body runs.
    InstanceDatabase()
    {
        setIInstrument(&m_aAudioClass);
        init();
        setSampleRate(44100.0f);
    }
    // Members are destroyed before the base class, so the Database is shut down and its pointer
    // cleared here, while the audio class still exists.
    ~InstanceDatabase() override
    {
        deInit();
        setIInstrument(nullptr);
    }
    // The log is declared first because the audio class is built with a reference to it.
    CallLog m_aLog;
    FakeAudioClass m_aAudioClass{m_aLog};
};

// The rack holds this component from the start, so the tests fetch it and never insert one.
Component* stompdeskOf(DB::Database& db) { return db.getSoundDatabase()->getRack()->getStompdesk2(true); }

bool boolOf(ParameterBase* p)
{
    bool v = false;
    p->getValue(v);
    return v;
}

} // namespace

TEST(Stompdesk2Component, StandsInTheRackWithItsParameters)
{
    ProductDatabase db;
    Component* c = stompdeskOf(db);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getComponentsTableID(), 63000u);
    EXPECT_FALSE(c->isComponentVisible());
    EXPECT_FALSE(c->canBeSuspended());
    // The big view is refused: the component stays in the middle one.
    c->setViewMode(Component::eBig);
    EXPECT_EQ(c->getViewMode(), Component::eMid);
    EXPECT_EQ(c->getSmallUIID(), 400u);
    const char* ids[] = {"iA", "1",  "2",  "3",  "4",  "5",  "6",  "K",  "i1", "i2", "i3",
                         "i4", "i5", "i6", "iK", "l1", "l2", "l3", "l4", "l5", "l6", "lK", "P"};
    ComponentAudio* audio = c->getAudio();
    // Comparing the count with the table makes the list complete: a parameter added to the
    // component without a row here fails the test.
    EXPECT_EQ(audio->getParameterCollection().size(), std::size(ids));
    for (const char* id : ids) {
        ParameterBase* p = audio->findParameterByID(id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_EQ(p->getFlags() & ParameterBase::kAutomatable, 0u) << id;
        // The id is wrapped in a std::string so that its characters are compared and not two
        // pointers. "iA" is the one saved parameter and "P" the one owned by the engine.
        EXPECT_EQ((p->getFlags() & ParameterBase::kSaved) != 0, std::string(id) == "iA") << id;
        EXPECT_EQ((p->getFlags() & ParameterBase::kEngineOwned) != 0, std::string(id) == "P") << id;
        EXPECT_EQ(p->getVersionStamp(), 510051015u) << id;
    }
    EXPECT_EQ(audio->findParameterByName("Kick Down Img"), audio->findParameterByID("iK"));
    EXPECT_EQ(audio->findParameterByName("LED KickDown"), audio->findParameterByID("lK"));
}

TEST(Stompdesk2Component, SwitchParametersDriveTheInterface)
{
    ProductDatabase db;
    Stompdesk2Interface* i = db.getStompdesk2Interface();
    ASSERT_NE(i, nullptr);
    ComponentAudio* audio = stompdeskOf(db)->getAudio();
    // The switch ids count from one and the interface's controls from zero, so "3" drives control
    // 2.
    audio->findParameterByID("3")->setValue(true);
    EXPECT_EQ(i->getControlValue(2), 1.0f);
    // The blocker is handed over to reach the audio data and lives to the end of the test, as long
    // as the data pointer is used.
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* data = static_cast<Stompdesk2AudioData*>(stompdeskOf(db)->getAudioData(blocker));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->getSwitch3());
    // A change from the device reaches the audio data but does not write back into the parameter,
    // so the two differ from here on.
    i->onHardwareStateChanged(2, 0.0f); // released on the device
    EXPECT_FALSE(data->getSwitch3());
    EXPECT_TRUE(boolOf(audio->findParameterByID("3"))); // the kept value
    // Setting the LED and image parameters of switch 2 leaves its control in the interface, index
    // 1, untouched: display and value both stay 0.
    audio->findParameterByID("l2")->setValue(true);
    audio->findParameterByID("i2")->setValue(true);
    EXPECT_EQ(i->getDisplay(1), 0.0f);
    EXPECT_EQ(i->getControlValue(1), 0.0f);
    audio->findParameterByID("P")->setValue(0.25f);
    EXPECT_FLOAT_EQ(i->getControlValue(Stompdesk2Interface::ePedal), 0.25f);
}

TEST(Stompdesk2Component, OneInstanceIsActiveAndCanStepBack)
{
    InstanceDatabase db;
    Stompdesk2Interface* i = db.getStompdesk2Interface();
    EXPECT_TRUE(i->isActive());
    ComponentAudio* audio = stompdeskOf(db)->getAudio();
    // Nobody takes over when the only active instance steps back: the controller, which all
    // instances share, then reports handle 0 for no active callback.
    audio->findParameterByID("iA")->setValue(false);
    EXPECT_FALSE(i->isActive());
    EXPECT_EQ(Stompdesk2Interface::getController()->getActiveCallbackHandle(), 0u);
    audio->findParameterByID("iA")->setValue(true);
    EXPECT_TRUE(i->isActive());
    // A Database without an audio class (a staging one) stays out.
    ProductDatabase staging;
    EXPECT_FALSE(staging.getStompdesk2Interface()->isActive());
    // Even an explicit request from the staging Database must not take the device away from the
    // instance that has it.
    stompdeskOf(staging)->getAudio()->findParameterByID("iA")->setValue(true);
    EXPECT_TRUE(i->isActive());
}

TEST(Stompdesk2Component, PassesTheSignalThrough)
{
    Stompdesk2AudioData d;
    float in0[64], in1[64];
    for (int n = 0; n < 64; ++n) {
        // The two channels differ in slope and sign, so swapped or mixed channels would show.
        in0[n] = 0.01f * n;
        in1[n] = -0.02f * n;
    }
    d.m_pInputs[0] = in0;
    d.m_pInputs[1] = in1;
    // The marker value shows that a call with 0 frames writes nothing. The full call must then
    // replace it with in0[0], which is 0.
    d.m_pOutputs[0][0] = 7.0f;
    Stompdesk2Audio::doBuffer(&d, nullptr, 0);
    EXPECT_EQ(d.m_pOutputs[0][0], 7.0f);
    Stompdesk2Audio::doBuffer(&d, nullptr, 64);
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(d.m_pOutputs[0][n], in0[n]);
        EXPECT_EQ(d.m_pOutputs[1][n], in1[n]);
    }
}

// The built-in pedal's smoother runs on the audio thread: its events and
// touch requests neither allocate nor free.
TEST(Stompdesk2Smoother, NeitherAllocatesNorFrees)
{
    korvane_test::FootEventSink sink;
    Stompdesk2Interface i;
    i.setEventReceiver(&sink);
    i.setSampleRate(44100.0f);
    // The calibrators are static and shared by all interfaces, so the range set here is reset at
    // the end of the test. With 0 to 1 set, the raw value 1 below gives the smoother the target 1.
    Stompdesk2Interface::getCalibrator(2).set(0.0f, 1.0f);
    i.pedalChanged(i.getHandle(), 2, 1.0f);
    // The sink stores its events in a vector. Without the room reserved up front, its growth would
    // be counted as calls of the smoother.
    sink.m_aEvents.reserve(1024);
    long calls = 0;
    {
        // The counter lives only around the loop, and its result is copied out before the
        // assertions, which may use the heap themselves.
        korvane_test::HeapCallCounter counter;
        for (int n = 0; n < 60; ++n)
            i.onControlRate();
        calls = counter.calls();
    }
    EXPECT_EQ(calls, 0);
    // Zero heap calls would mean nothing if the smoother had stood still, so it must also have
    // reported several steps on its way to the target.
    EXPECT_GE(sink.events().size(), 5u);
    Stompdesk2Interface::resetCalibrators();
}

}  // namespace Stompdesk2Component_test
