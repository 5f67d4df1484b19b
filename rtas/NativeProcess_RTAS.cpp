/*
 * Connects the host library's view of a plug-in instance with the Synth that the application
 * creates for it. effectInit must succeed first: it obtains the Synth and builds one control per
 * parameter. After that, host values go through the control to the Synth as automation events,
 * while texts and live values are read from the instrument. Controls are numbered from 1 and
 * parameters from 0, so the code shifts by one wherever it crosses between them. Settings travel
 * as a chunk with a fixed header in front of the instrument's data.
 */
#include "rtas/NativeProcess_RTAS.h"

#include "ab/src/Instrument_AB.h"
#include "gp/src/Common/StringHelpers_GP.h"
#include "rtas/App_RTAS.h"
#include "rtas/Synth_RTAS.h"
#include "uia/src/Events/Application_UIA.h"

#include <algorithm>
#include <cstring>

namespace QZ::RTAS {

namespace {

// Shared by all instances and read at each use, so a later registration also reaches instances
// that already exist. Every entry may be null.
NativeProcess::ParameterTexts s_parameterTexts;

} // namespace

void NativeProcess::setParameterTexts(const ParameterTexts& texts)
{
    s_parameterTexts = texts;
}

NativeProcess::NativeProcess() = default;

NativeProcess::~NativeProcess()
{
    // The process owns the Synth; deInit has to run while the object is still whole, before the
    // delete.
    if (m_pSynth != nullptr) {
        m_pSynth->deInit();
        delete m_pSynth;
    }
}

bool NativeProcess::effectInit(const HOSTLIB::EffectType& type, double sampleRate)
{
    m_type = type;
    UIA::Application* app = UIA::Application::getApplication();
    CreateInstanceEventData data;
    data.m_pProcess = this;
    // Rounds to the nearest whole rate, 44099.6 to 44100. A rate that is NaN, not positive or
    // beyond 32 bits is passed as 0.
    data.m_uHostRate = sampleRate > 0.0 && sampleRate < 4294967295.0 ? uint32_t(sampleRate + 0.5) : 0;
    // On failure m_pSynth stays null, which the other methods test for before they use it.
    if (app == nullptr || !app->sendEvent(kCreateInstanceEvent, &data) || data.m_pInterface == nullptr)
        return false;
    // The steps below depend on this pointer: the controls are read through it, and SetSampleRate
    // does nothing while it is null. The instrument hears of the I/O configuration only after
    // setupIO has run.
    m_pSynth = static_cast<Synth*>(data.m_pInterface);
    addAutomationControls();
    SetSampleRate(sampleRate);
    m_pSynth->setupIO();
    if (QZ::AB::IInstrument* instrument = m_pSynth->getInstrument())
        instrument->onIOConfigChanged();
    return true;
}

// Appends the controls in parameter order, so parameter i sits at position i of m_controls and is
// control i + 1. getControl and the identifier both rely on that. Without an instrument the list
// stays empty.
void NativeProcess::addAutomationControls()
{
    const int32_t count = int32_t(m_pSynth->getInstrument() ? m_pSynth->getInstrument()->getNumParameters() : 0);
    for (int32_t i = 0; i < count; ++i) {
        PlugInControl record;
        record.controlType = m_pSynth->isDiscreteType(i) ? 0 : 1;
        record.numSteps = m_pSynth->getControlNumSteps(i);
        record.defaultValue = HOSTLIB::doubleToLongControl(m_pSynth->getControlDefaultVal(i));
        // The whole buffer is copied, not just up to the first NUL, because the shorter names
        // follow behind it. The names must therefore come in a buffer of at least kTextBufferSize
        // bytes.
        if (const char* names = m_pSynth->getControlNameString(i))
            record.nameList.assign(names, Synth::kTextBufferSize);
        if (const char* units = m_pSynth->getControlUnitsString(i))
            record.units = units;
        record.orientation = m_pSynth->getControlOrientation(i);
        record.identifier = i;
        m_controls.push_back(std::make_unique<NativeControl>(record, this));
    }
}

HOSTLIB::ControlDescription NativeProcess::describeControl(int32_t index)
{
    HOSTLIB::ControlDescription d;
    const NativeControl* control = getControl(index + 1);
    if (control == nullptr)
        return d;
    const PlugInControl& r = control->getRecord();
    d.index = uint32_t(index);
    // Names and units leave the program as UTF-8.
    d.name = QZ::GP::makePlatformString(control->GetNameOfLength(32), QZ::GP::eStringEncodingMacRoman);
    d.units = QZ::GP::makePlatformString(r.units, QZ::GP::eStringEncodingMacRoman);
    // This is the value at the time of the call, live or stored, rather than the record's default.
    d.defaultValue = getControlValue(index);
    d.numSteps = r.numSteps;
    d.discrete = r.controlType == 0;
    std::string group;
    if (hasParameters() && s_parameterTexts.componentName != nullptr &&
        s_parameterTexts.componentName(*m_pSynth->getInstrument(), uint32_t(index), group))
        d.group = QZ::GP::makePlatformString(group, QZ::GP::eStringEncodingMacRoman);
    return d;
}

void NativeProcess::addStepLabels(std::vector<HOSTLIB::ControlDescription>& controls)
{
    if (!hasParameters())
        return;
    // Connection is tested inside read, not before it, because withEveryParameter changes which
    // parameters are bound while read runs. The controls are captured by reference, so read must
    // not be kept beyond this call.
    const auto read = [this, &controls] {
        for (HOSTLIB::ControlDescription& d : controls) {
            if (s_parameterTexts.twoState != nullptr && isControlConnected(int32_t(d.index)))
                d.twoState = s_parameterTexts.twoState(*m_pSynth->getInstrument(), d.index);
            // A connected discrete control with a manageable number of steps gets a label for each
            // step, even if it is also a switch. Other switches get just the texts of their two
            // ends.
            if (d.discrete && d.numSteps >= 2 && d.numSteps <= HOSTLIB::ControlDescription::kMaxStepLabels &&
                isControlConnected(int32_t(d.index)))
                addStepLabels(d);
            else if (d.twoState == HOSTLIB::ControlDescription::eSwitch)
                d.stepLabels = {labelAt(int32_t(d.index) + 1, 0.0), labelAt(int32_t(d.index) + 1, 1.0)};
        }
    };
    if (s_parameterTexts.withEveryParameter != nullptr)
        s_parameterTexts.withEveryParameter(*m_pSynth->getInstrument(), read);
    else
        read();
}

std::string NativeProcess::labelAt(int32_t control, double value)
{
    const std::string text =
        getControl(control)->GetValueString(Synth::kTextBufferSize, HOSTLIB::doubleToLongControl(value));
    return QZ::GP::makePlatformString(text, QZ::GP::eStringEncodingMacRoman);
}

void NativeProcess::addStepLabels(HOSTLIB::ControlDescription& d)
{
    const int32_t control = int32_t(d.index) + 1;
    // The caller admits only two or more steps, so this is at least 1. Three steps give 0, 0.5 and
    // 1 as the label values.
    const double last = double(d.numSteps - 1);
    for (int32_t k = 0; k < d.numSteps; ++k)
        d.stepLabels.push_back(labelAt(control, k / last));
    // The steps are the parameter's whole choice when the texts differ from
    // step to step and halfway between two steps the text is one of theirs.
    d.stepsAreChoices = true;
    // With three steps the midpoints are 0.25 and 0.75. If the text at 0.25 is neither that of 0
    // nor that of 0.5, the parameter has values between its steps, and the loop ends with false.
    // Two equal neighbouring labels end it the same way.
    for (int32_t k = 0; k + 1 < d.numSteps && d.stepsAreChoices; ++k) {
        const std::string half = labelAt(control, (k + 0.5) / last);
        d.stepsAreChoices = d.stepLabels[size_t(k)] != d.stepLabels[size_t(k) + 1] &&
                            (half == d.stepLabels[size_t(k)] || half == d.stepLabels[size_t(k) + 1]);
    }
}

double NativeProcess::getControlValue(int32_t index)
{
    const NativeControl* control = getControl(index + 1);
    if (control == nullptr)
        return 0.0;
    // A connected parameter is asked directly, since the instrument may have moved it without the
    // control's stored value following.
    if (isControlConnected(index))
        return m_pSynth->getInstrument()->getParameterValue(uint32_t(index));
    return HOSTLIB::longControlToExt(control->GetValue());
}

std::string NativeProcess::getValueText(int32_t control, int32_t value)
{
    std::string text;
    if (!hasParameters() || getControl(control) == nullptr)
        return text;
    QZ::AB::IInstrument& instrument = *m_pSynth->getInstrument();
    const float normalised = float(HOSTLIB::longControlToExt(value));
    // A registered product text replaces the instrument's own text entirely; the instrument is not
    // asked again if the product returns false.
    const bool known = s_parameterTexts.valueText != nullptr
                           ? s_parameterTexts.valueText(instrument, uint32_t(control - 1), normalised, text)
                           : instrument.getParameterAsString(uint32_t(control - 1), normalised, text);
    // The callee may have written something before it refused, so the text is emptied.
    if (!known)
        text.clear();
    return text;
}

NativeControl* NativeProcess::getControl(int32_t control) const
{
    // Control 0 and numbers past the end give null, which callers use as their range check.
    return control >= 1 && control <= int32_t(m_controls.size()) ? m_controls[size_t(control - 1)].get() : nullptr;
}

bool NativeProcess::hasParameters() const
{
    return m_pSynth != nullptr && m_pSynth->getInstrument() != nullptr &&
           m_pSynth->getInstrument()->getNumParameters() > 0;
}

void NativeProcess::SetSampleRate(double rate)
{
    if (m_pSynth != nullptr)
        m_pSynth->notifySampleRateChange(uint32_t(rate + 0.5));
}

void NativeProcess::activate()
{
    if (m_pSynth != nullptr)
        m_pSynth->onActivate();
}

bool NativeProcess::isControlConnected(int32_t index)
{
    // The order matters: the first two tests ensure that the Synth exists and the index is in
    // range before the Synth is asked.
    return hasParameters() && getControl(index + 1) != nullptr && m_pSynth->isControlConnected(index);
}

void NativeProcess::setOffline(bool offline)
{
    m_bOffline = offline;
    if (m_pSynth != nullptr)
        m_pSynth->onProcessModeChanged(offline ? QZ::AB::eProcessOffline : QZ::AB::eProcessRealtime);
}

void NativeProcess::UpdateControlValue(int32_t control, int32_t value)
{
    NativeControl* c = getControl(control);
    if (c == nullptr || !hasParameters())
        return;
    c->SetValue(value);
    // Unlike SetControlValue, this also posts the value to the instrument, as the change comes
    // from the host.
    m_pSynth->addAutomationEvent(uint32_t(control - 1), float(HOSTLIB::longControlToExt(value)));
}

int32_t NativeProcess::SetControlValue(int32_t control, int32_t value)
{
    // LV2 control inputs belong to the host: a value the plug-in sets is
    // only kept for the control and never written back to the port.
    if (NativeControl* c = getControl(control))
        c->SetValue(value);
    return 0;
}

int32_t NativeProcess::colourCode(int16_t highlighted, int16_t colour)
{
    static const int32_t kCodes[4] = {3, 4, 2, 1};
    // Colours 0 to 3 become codes 3, 4, 2 and 1. Code 0 stands for no highlight and for a colour
    // outside that range.
    return highlighted != 0 && colour >= 0 && colour < 4 ? kCodes[colour] : 0;
}

void NativeProcess::SetControlHighliteInfo(int32_t control, int16_t highlighted, int16_t colour)
{
    NativeControl* c = getControl(control);
    if (c == nullptr || !hasParameters())
        return;
    // The state is only stored here; UpdateHighlight passes it on to the Synth.
    c->m_sHighlighted = highlighted;
    c->m_sColor = colour;
}

void NativeProcess::GetControlHighliteInfo(int32_t control, int16_t* highlighted, int16_t* colour)
{
    const NativeControl* c = getControl(control);
    if (c == nullptr || m_pSynth == nullptr)
        return;
    *highlighted = hasParameters() ? c->m_sHighlighted : 0;
    *colour = hasParameters() ? c->m_sColor : 0;
}

void NativeProcess::UpdateHighlight(int32_t control)
{
    const NativeControl* c = getControl(control);
    if (c == nullptr || !hasParameters())
        return;
    // An exception from the Synth ends here, so a failed colour change does not reach the caller.
    try {
        m_pSynth->setControlColor(control - 1, colourCode(c->m_sHighlighted, c->m_sColor));
    } catch (...) {
    }
}

int32_t NativeProcess::MapControlValToString(int32_t control, int32_t value, char* text, int32_t maxLength)
{
    if (!hasParameters() || getControl(control) == nullptr)
        return 0;
    // Emptied first, so that a text the instrument refuses reads as empty although the result is
    // still 0. Only an exception gives -1.
    if (maxLength > 0)
        text[0] = '\0';
    try {
        std::string s;
        if (!m_pSynth->getInstrument()->getParameterAsString(uint32_t(control - 1),
                                                              float(HOSTLIB::longControlToExt(value)), s))
            return 0;
        if (maxLength <= 1)
            return 0;
        // One byte is kept for the terminator: a maxLength of 8 copies at most 7 bytes.
        const size_t n = std::min<size_t>(s.size(), size_t(maxLength - 1));
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
        return 0;
    } catch (...) {
        return -1;
    }
}

uint32_t NativeProcess::GetDelaySamplesLong() const
{
    return m_pSynth != nullptr ? m_pSynth->getThroughputLatency() : 0;
}

void NativeProcess::DoIdle()
{
    if (m_pSynth != nullptr)
        m_pSynth->doIdle(nullptr);
}

void NativeProcess::DoFicClientIdle()
{
    if (m_pSynth != nullptr)
        m_pSynth->reportNonGUIAutomation();
}

void NativeProcess::updateProgram()
{
    if (!hasParameters())
        return;
    // Only highlighted controls are refreshed, and through SetControlValue, so the values read
    // from the instrument are not sent back to it as automation.
    for (int32_t c = 1; c <= getNumControls(); ++c)
        if (getControl(c)->m_sHighlighted != 0)
            SetControlValue(c, HOSTLIB::doubleToLongControl(m_pSynth->getInstrument()->getParameterValue(uint32_t(c - 1))));
}

int32_t NativeProcess::getChunkSize()
{
    if (m_pSynth == nullptr)
        return 0;
    // The state is serialised here: the staging of a later restore and every
    // saved object reach the host's session files on this thread.
    const QZ::AB::SessionFiles::StateCall call(m_pSynth);
    const int32_t data = m_pSynth->getChunkSize();
    // Instrument data of 1000 bytes makes a record of 1056; any negative size is reported as -1.
    return data < 0 ? -1 : data + int32_t(kChunkHeaderSize);
}

bool NativeProcess::getChunk(void* record, uint32_t capacity)
{
    if (m_pSynth == nullptr || capacity < kChunkHeaderSize)
        return false;
    auto* bytes = static_cast<uint8_t*>(record);
    std::memset(bytes, 0, kChunkHeaderSize);
    // The leading carriage return is the length byte, 13, for the 13 characters that follow. The
    // terminating NUL is left out of the copy.
    static const char kName[] = "\rplug settings";
    std::memcpy(bytes + kChunkNameOffset, kName, sizeof kName - 1);
    const int32_t n = m_pSynth->getChunk(bytes + kChunkHeaderSize);
    const uint32_t size = uint32_t(n) + kChunkHeaderSize;
    if (n < 0 || size > capacity)
        return false;
    // The size includes the header and is written last. Until then the field holds 0 from the
    // memset, which setChunk refuses as shorter than a header.
    std::memcpy(bytes, &size, 4);
    return true;
}

bool NativeProcess::setChunk(const void* record, uint32_t length)
{
    // A record shorter than its header, or whose size field claims more than
    // the host handed over, is refused before the instrument sees it.
    if (m_pSynth == nullptr || record == nullptr || length < kChunkHeaderSize)
        return false;
    uint32_t size = 0;
    std::memcpy(&size, record, 4);
    if (size < kChunkHeaderSize || size > length)
        return false;
    // Lives until the return, so it spans the whole restore.
    const QZ::AB::SessionFiles::StateCall call(m_pSynth);
    // The size field, not the length, decides how much is read: a size of 1056 in 1100 bytes
    // passes on 1000 bytes and ignores the rest.
    return m_pSynth->setChunk(static_cast<const uint8_t*>(record) + kChunkHeaderSize, long(size - kChunkHeaderSize)) >=
           0;
}

} // namespace QZ::RTAS
