// A key of the computer keyboard going down or up (only when the program
// runs on its own). The key code is the window layer's 8-bit code.
#pragma once

#include "src/database/Event_AUDIO.h"

namespace QZ::VANE::AUDIO {

class KeyboardEvent : public Event {
public:
    bool isSupported() const override { return true; }
    bool isBinary() const override { return true; }
    // Kind 20 with the key code in bits 8-15.
    RealEventFingerprint getFingerprint() const override
    {
        return makeFingerprint(eKeyboardEvent, static_cast<unsigned char>(m_cKey), 0);
    }
    int32_t getEventType() const override { return eKeyboardEvent; }
    // 1 while the key is down.
    float getFloatValue() const override { return m_bDown ? 1.0f : 0.0f; }

    void setupEvent(char key, bool down)
    {
        m_cKey = key;
        m_bDown = down;
    }
    char getKey() const { return m_cKey; }
    bool getDown() const { return m_bDown; }

    // "Key " and the key's name.
    static std::string getHumanReadable(RealEventFingerprint fingerprint);
    // Replaces the text with the name of the key code: the names of the
    // special keys, else the single character with that code.
    static void makeKeyVisible(std::string& text, char key);

private:
    char m_cKey = 0;
    bool m_bDown = false;
};

} // namespace QZ::VANE::AUDIO
