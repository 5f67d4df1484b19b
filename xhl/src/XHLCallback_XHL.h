// The client interface of the hardware controller layer: each client
// registers one and gets a handle; only the active handle hears input.
#pragma once

#include "ab/src/Event_AB.h"

#include <string>

namespace QZ::XHL {

class XHLCallback {
public:
    enum ePortType { eInputPort = 0, eOutputPort = 1 };

    virtual void switchChanged(unsigned long /*handle*/, int /*switchIndex*/, bool /*pressed*/) {}
    // value 0..1 for a continuous pedal, 0 or 1 in switch mode.
    virtual void pedalChanged(unsigned long /*handle*/, int /*pedalIndex*/, float /*value*/) {}
    virtual void encoderChanged(unsigned long /*handle*/, int /*encoderIndex*/, float /*change*/) {}
    virtual void connectionChanged(bool /*connected*/) {}
    virtual void newActiveCallbackHandle(unsigned long /*handle*/) {}
    virtual void callbackMapChanged() {}
    virtual void getName(std::string& name) { name.clear(); }
    // A system-exclusive event's bytes are released after the call.
    virtual void callbackMidiEvent(ePortType /*portType*/, int /*portIndex*/, const AB::Event& /*event*/) {}

protected:
    // The layer never deletes a client.
    ~XHLCallback() = default;
};

} // namespace QZ::XHL
