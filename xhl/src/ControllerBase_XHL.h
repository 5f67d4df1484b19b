// The controller of the hardware controller layer: one object per device
// model, shared by every client of the process. It keeps the registry of
// client callbacks with one active handle, the connection state, LED
// levels, the device's pedals and encoders, and forwards output requests to
// its helper object (the polling thread and the transport). Output requests
// carry the caller's handle and do nothing unless it is the active one.
#pragma once

#include "ab/src/Event_AB.h"
#include "gp/src/Common/CriticalSection_GP.h"
#include "xhl/src/XHLCallback_XHL.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QZ::XHL {

class Encoder;
class HelperBase;
class MidiParser;
class Pedal;

class ControllerBase {
public:
    enum eHWElement { eSwitches = 0, ePedals = 1, eEncoders = 2 };

    ControllerBase(int numEncoders, int numPedals, int numLEDLevels);
    virtual ~ControllerBase();
    ControllerBase(const ControllerBase&) = delete;
    ControllerBase& operator=(const ControllerBase&) = delete;

    virtual bool init();
    virtual bool isInitialized() const { return m_bInitialized; }
    virtual bool connect();
    virtual void disconnect();
    virtual bool addCallback(XHLCallback* callback, unsigned long& handle);
    virtual bool removeCallback(unsigned long handle, bool flag);
    virtual void setActiveCallbackHandle(unsigned long handle);
    virtual XHLCallback* getActiveCallback();
    virtual unsigned long getActiveCallbackHandle() const { return m_uActiveHandle.load(); }
    virtual void doControllerSpecificStuff() {}
    virtual bool setLEDLevel(unsigned long handle, int index, float level);
    virtual void turnAllDisplaysOff() = 0;
    virtual const char* getProductName() const = 0;
    virtual bool getInvertButtons() const = 0;
    virtual bool getEncoderBytePosition(int /*encoder*/, int& /*first*/, int& /*second*/) const { return false; }
    virtual void preProcessDigitalBuffer(unsigned char* /*buffer*/) {}
    virtual Encoder* getEncoderForSwitch(int /*switchIndex*/) { return nullptr; }
    // The device model's identifier; no model of this build has one.
    virtual std::string getGUID() const = 0;
    virtual int getEncoderMinDiff() const { return 0; }
    virtual int getNumMidiInputs() const { return 0; }
    virtual int getNumMidiOutputs() const { return 0; }

    bool isConnected() const { return m_bConnected.load(); }
    bool isThreaded() const { return m_bThreaded; }
    bool getEncoderTouchRequired() const { return m_bEncoderTouchRequired; }
    bool checkHandleExist(unsigned long handle);
    void sendConnectionStatus(bool connected);
    void sendCallbackMapChanged();

    void checkSwitches(unsigned long handle);
    void checkPedals(unsigned long handle);
    void checkEncoders(unsigned long handle);
    void checkMidiEvents(unsigned long handle);
    void setCallbackActive(eHWElement element, bool active);
    void setFilterSampleRate(unsigned long handle, double rate);
    bool updateLEDs(unsigned long handle);
    bool updateTouchSensitivity(unsigned long handle);
    bool setDirectMonitorMode(unsigned long handle, int mode);
    bool getDirectMonitorMode(int* mode);
    bool I2Cread(int a, unsigned char* buffer, int b, int c, int d);
    bool I2Cwrite(int a, unsigned char* buffer, int b, int c, int d);
    bool sendMidiEvent(int port, AB::Event& event);
    MidiParser* getMidiParser(XHLCallback::ePortType type, int index);
    int getFirmwareVersion() const;
    std::string getDriverVersion() const;

    int getNumPedals() const { return m_iNumPedals; }
    int getNumEncoders() const { return m_iNumEncoders; }
    Pedal* getPedal(int index);
    Encoder* getEncoder(int index);
    uint8_t getLEDLevel(int index) const;
    HelperBase* getHelper() { return m_pHelper.get(); }
    // Device input not yet handled by the polling thread (its switch and
    // pedal callbacks not yet made); any thread, no lock.
    bool isInputPending() const;
    GP::CriticalSection& getLock() { return m_lock; }

    static ControllerBase* getInstance() { return m_sInstance; }

    // Short-message length by status byte.
    static int getMidiMessageLength(uint8_t status);
    // The largest system-exclusive piece the transport carries.
    static constexpr int kSysExPieceSize = 62;

protected:
    // Stops the helper's notifications and disconnects it; a concrete
    // controller's destructor calls it while its overrides still exist.
    void shutdownHelper();
    // Called by a concrete controller's constructor.
    void setHelper(std::unique_ptr<HelperBase> helper);
    bool isActive(unsigned long handle) const { return handle != 0 && handle == m_uActiveHandle.load(); }

    static ControllerBase* m_sInstance;

private:
    bool m_bInitialized = false;
    std::atomic<bool> m_bConnected{false};
    const bool m_bThreaded = true;
    const bool m_bEncoderTouchRequired = false;
    int32_t m_iNumEncoders;
    int32_t m_iNumPedals;
    int32_t m_iNumLEDLevels;
    std::vector<std::unique_ptr<Encoder>> m_aEncoders;
    std::vector<std::unique_ptr<Pedal>> m_aPedals;
    std::vector<uint8_t> m_aLEDLevels;
    uint32_t m_uNextHandle = 1;
    std::atomic<unsigned long> m_uActiveHandle{0};
    std::map<unsigned long, XHLCallback*> m_aCallbacks;
    std::unique_ptr<HelperBase> m_pHelper;
    GP::CriticalSection m_lock;
};

} // namespace QZ::XHL
