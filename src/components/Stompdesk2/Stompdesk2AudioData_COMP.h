// Stompdesk 2's audio data: two channels passed through, and accessors that
// reach the instance's foot-controller interface through the database.
#pragma once

#include "src/components/Framework/ComponentAudioDataBase_COMP.h"

namespace QZ::VANE::COMP {

class Stompdesk2Interface;

class Stompdesk2AudioData : public ComponentAudioDataBase<2, 2> {
public:
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}

    // Null without a database or an interface.
    Stompdesk2Interface* getInterface() const;

    void setSwitch(int control, bool on);
    bool getSwitch(int control) const;   // the interface's control value > 0.5
    bool getLED(int control) const;      // its display value > 0.5
    void setPedal(float v);
    float getPedal() const;
    void setInstanceActive(bool active);
    bool getInstanceActive() const;

    void setSwitch1(bool on) { setSwitch(0, on); }
    void setSwitch2(bool on) { setSwitch(1, on); }
    void setSwitch3(bool on) { setSwitch(2, on); }
    void setSwitch4(bool on) { setSwitch(3, on); }
    void setSwitch5(bool on) { setSwitch(4, on); }
    void setSwitch6(bool on) { setSwitch(5, on); }
    void setKickDown(bool on) { setSwitch(6, on); }
    bool getSwitch1() const { return getSwitch(0); }
    bool getSwitch2() const { return getSwitch(1); }
    bool getSwitch3() const { return getSwitch(2); }
    bool getSwitch4() const { return getSwitch(3); }
    bool getSwitch5() const { return getSwitch(4); }
    bool getSwitch6() const { return getSwitch(5); }
    bool getKickDown() const { return getSwitch(6); }
    bool getLED1() const { return getLED(0); }
    bool getLED2() const { return getLED(1); }
    bool getLED3() const { return getLED(2); }
    bool getLED4() const { return getLED(3); }
    bool getLED5() const { return getLED(4); }
    bool getLED6() const { return getLED(5); }
    bool getLEDKickDown() const { return getLED(6); }
};

} // namespace QZ::VANE::COMP
