#include "uia/src/Headless/KeyboardLayoutHeadless_UIA.h"

#include <iterator>

namespace QZ::UIA::DETAIL {

namespace {

// What the keys of the Mac virtual codes 0..50 type on a US keyboard,
// without and with Shift (code 10 is the ISO key that a US keyboard lacks).
constexpr char kUsUnshifted[] = {'a', 's', 'd', 'f', 'h', 'g', 'z',  'x', 'c', 'v', 0,    'b', 'q',
                                 'w', 'e', 'r', 'y', 't', '1', '2',  '3', '4', '6', '5',  '=', '9',
                                 '7', '-', '8', '0', ']', 'o', 'u',  '[', 'i', 'p', '\r', 'l', 'j',
                                 '\'', 'k', ';', '\\', ',', '/', 'n', 'm', '.', '\t', ' ', '`'};
constexpr char kUsShifted[] = {'A', 'S', 'D', 'F', 'H', 'G', 'Z', 'X', 'C', 'V', 0,    'B', 'Q',
                               'W', 'E', 'R', 'Y', 'T', '!', '@', '#', '$', '^', '%',  '+', '(',
                               '&', '_', '*', ')', '}', 'O', 'U', '{', 'I', 'P', '\r', 'L', 'J',
                               '"', 'K', ':', '|', '<', '?', 'N', 'M', '>', '\t', ' ', '~'};
static_assert(std::size(kUsUnshifted) == std::size(kUsShifted));

} // namespace

uint8_t KeyboardLayoutHeadless::getCharacter(int level, int macKey) const
{
    if (macKey < 0 || macKey >= int(std::size(kUsUnshifted)) || level < 0 || level > 1)
        return 0;
    return uint8_t(level == 0 ? kUsUnshifted[macKey] : kUsShifted[macKey]);
}

} // namespace QZ::UIA::DETAIL
