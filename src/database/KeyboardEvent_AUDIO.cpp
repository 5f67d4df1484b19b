/*
 * Turns a key event's fingerprint, or a bare 8-bit key code, into readable text. The fingerprint
 * route takes the code out of byte 1 and hands it to the code route, which looks in three name
 * tables, works out digits and function keys by subtraction, and otherwise uses the character
 * itself.
 */
#include "src/database/KeyboardEvent_AUDIO.h"

namespace QZ::VANE::AUDIO {

namespace {

// Names of the codes 1 to 25 (the row starts at code 1).
constexpr const char* kKeyNamesLow[] = {
    "ESC",     "ESC",       "Minus",  "Equals", "BkSpace", "Tab",   "Left Bracket", "Right Bracket", "CapsLock",
    "Semicolon", "Quote",   "Backslash", "Enter", "Shift", "Comma", "Period",       "Slash",         "Control",
    "Space",   "Insert",    "Del",    "Home",   "End",     "PgUp",  "PgDown"};
// Names of the codes 128 to 132.
constexpr const char* kKeyNamesArrows[] = {"NumLock", "Up", "Down", "Left", "Right"};
// Names of the codes 154 to 159, after the ten numpad digits.
constexpr const char* kKeyNamesNumpad[] = {"Numpad /", "Numpad *", "Numpad -", "Numpad +", "Numpad Point",
                                           "Numpad Enter"};

} // namespace

std::string KeyboardEvent::getHumanReadable(RealEventFingerprint fingerprint)
{
    std::string name;
    makeKeyVisible(name, static_cast<char>(byte1Of(fingerprint)));
    return "Key " + name;
}

void KeyboardEvent::makeKeyVisible(std::string& text, char key)
{
    // Where char is signed, codes from 128 up would be negative and miss their ranges.
    const auto code = static_cast<unsigned char>(key);
    // Subtracting a row's first code gives the index: 130 becomes kKeyNamesArrows[2], "Down"; 163
    // becomes "F3".
    if (code >= 1 && code <= 25)
        text = kKeyNamesLow[code - 1];
    else if (code >= 128 && code <= 132)
        text = kKeyNamesArrows[code - 128];
    else if (code >= 144 && code <= 153)
        text = "Numpad " + std::to_string(code - 144);
    else if (code >= 154 && code <= 159)
        text = kKeyNamesNumpad[code - 154];
    else if (code >= 161 && code <= 172)
        text = "F" + std::to_string(code - 160);
    else
        text.assign(1, key);
}

} // namespace QZ::VANE::AUDIO
