/*
 * Polls the audio side on the window's timer and shows it in the bar's meters, engine switch and
 * limiter lamps. init looks up the meters once and keeps the pointers, while onDatabaseSet binds
 * the volume knob and output lamp to parameters of the Audio Out component. Clicks take the other
 * direction: onControlEvent starts or stops the audio engine or asks the BarHost for the about
 * screen.
 */
#include "src/gui/Bars/TitleBar_GUI.h"

#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/LevelMeter_GUI.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace QZ::VANE::GUI {

namespace {
// Walks from the database over the sound database and the rack to Audio Out; a null at one of
// these steps ends the walk with null.
QZ::VANE::COMP::Component* audioOutOf(QZ::VANE::DB::Database* database)
{
    QZ::VANE::DB::SoundDatabase* sound = database ? database->getSoundDatabase() : nullptr;
    QZ::VANE::DB::Rack* rack = sound ? sound->getRack() : nullptr;
    return rack ? rack->getAudioOut() : nullptr;
}

// Parameters are found on the component's audio object, so a component without one gives null just
// like a missing Audio Out.
QZ::VANE::COMP::ParameterBase* audioOutParameter(QZ::VANE::DB::Database* database, const char* id)
{
    QZ::VANE::COMP::Component* out = audioOutOf(database);
    return out && out->getAudio() ? out->getAudio()->findParameterByID(id) : nullptr;
}

void feed(LevelMeter* meter, float peak)
{
    meter->setLevel(QZ::VANE::DB::UIDatabaseBase::convertAmpToMeter(peak));
}
} // namespace

bool TitleBar::init()
{
    if (!QZ::XGL::Form::init())
        return false;
    // A control that is missing or of another type leaves its pointer null, which
    // updateLevelMeters tests before it does anything.
    m_pInput1 = dynamic_cast<LevelMeter*>(getControl(eInput1Meter));
    m_pInput2 = dynamic_cast<LevelMeter*>(getControl(eInput2Meter));
    m_pOutput1 = dynamic_cast<LevelMeter*>(getControl(eOutput1Meter));
    m_pOutput2 = dynamic_cast<LevelMeter*>(getControl(eOutput2Meter));
    // Of the two sized about buttons, the bar listens only to the one for its own size.
    for (uint32_t id : {m_bSmall ? uint32_t(eAboutSmall) : uint32_t(eAboutLarge), uint32_t(eAudioEngine),
                        uint32_t(eAboutLogo)})
        if (QZ::XGL::Control* control = getControl(id))
            control->addEventListener(this);
    if (auto* engine = dynamic_cast<HintSwitch*>(getControl(eAudioEngine)))
        engine->setHintText("turn on/off audio engine");
    if (QZ::XGL::Control* lamp = getControl(eOutputLamp))
        lamp->setEnable(false);
    return true;
}

void TitleBar::onDatabaseSet()
{
    // Without a database or an Audio Out, the knob and the lamp are handed a null parameter.
    if (auto* knob = dynamic_cast<CapsulePoller*>(getControl(eMasterVolume)))
        knob->setParameter(audioOutParameter(getDatabasePtr(), "MV"));
    if (auto* lamp = dynamic_cast<CapsulePoller*>(getControl(eOutputLamp)))
        lamp->setParameter(audioOutParameter(getDatabasePtr(), "L"));
}

bool TitleBar::onEvent(uint32_t event, QZ::UIA::EventData* data)
{
    if (event == QZ::UIA::eEvtTimer)
        updateLevelMeters();
    return QZ::XGL::Form::onEvent(event, data);
}

void TitleBar::updateLevelMeters()
{
    QZ::VANE::DB::Database* database = getDatabasePtr();
    // One missing meter stops the whole update, including the engine switch and the limiter lamps
    // further down.
    if (database == nullptr || m_pInput1 == nullptr || m_pInput2 == nullptr || m_pOutput1 == nullptr ||
        m_pOutput2 == nullptr)
        return;
    if (QZ::VANE::AUDIO::Rack* rack = database->getAudioRack()) {
        // The rack measures while read: the first reading after a pause
        // starts it and shows nothing new; a second without a measured
        // block finds a host that runs none, so nothing sounds.
        float levels[4] = {};
        const bool measured = rack->getPeakLevels().take(levels[0], levels[1], levels[2], levels[3]);
        // With the flag clear, a first failed take leaves the meters as they are and sets it; a
        // second failed take in a row feeds the levels. A measured reading feeds them too and
        // clears the flag again.
        if (measured || m_bPeaksAsked) {
            feed(m_pInput1, levels[0]);
            feed(m_pInput2, levels[1]);
            feed(m_pOutput1, levels[2]);
            feed(m_pOutput2, levels[3]);
        }
        m_bPeaksAsked = !measured;
    }
    QZ::VANE::DB::SoundDatabase* sound = database->getSoundDatabase();
    // Read back on each update, so the switch also follows a start or stop that did not come from
    // this bar.
    if (auto* engine = dynamic_cast<QZ::XGL::SwitchControl*>(getControl(eAudioEngine)); engine && sound)
        engine->setValue(sound->getAudioEnabled() ? 1 : 0);
    if (m_bSmall)
        return;
    if (QZ::VANE::COMP::ParameterBase* limiter = audioOutParameter(database, "LP")) {
        bool on = false;
        limiter->getValue(on);
        // The two lamps are complementary: with the limiter on, eLimiterOn is visible and enabled
        // while eLimiterOff is hidden and disabled. The value starts as false, so the off lamp
        // shows if getValue leaves it untouched.
        for (auto [id, shown] : {std::pair{uint32_t(eLimiterOn), on}, std::pair{uint32_t(eLimiterOff), !on}}) {
            if (QZ::XGL::Control* lamp = getControl(id)) {
                lamp->setVisible(shown);
                lamp->setEnable(shown);
            }
        }
    }
}

bool TitleBar::onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data)
{
    if (event != QZ::XGL::eCtlValueChanged)
        return false;
    if (controlID == eAudioEngine) {
        QZ::VANE::DB::SoundDatabase* sound = getDatabasePtr() ? getDatabasePtr()->getSoundDatabase() : nullptr;
        // An event without data counts as off and stops the engine.
        const bool on = data != nullptr && static_cast<QZ::XGL::SwitchEventData*>(data)->value != 0;
        if (sound != nullptr) {
            if (on)
                sound->startAudio();
            else
                sound->stopAudio();
        }
        return true;
    }
    // The about button of the other size is not claimed and ends in the false below.
    if (controlID == eAboutLogo || controlID == (m_bSmall ? eAboutSmall : eAboutLarge)) {
        if (BarHost* host = BarHost::of(this))
            host->showAboutScreen();
        return true;
    }
    return false;
}

} // namespace QZ::VANE::GUI
