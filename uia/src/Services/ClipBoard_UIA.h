// The program's clipboard: held in the process, one entry per
// four-character flavour, the bytes stored exactly as given (no length,
// header or terminator). Every write replaces the whole content. Plain text
// is the flavour 'TEXT'. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::GP {
class MemoryStorage;
class MemoryStream;
} // namespace QZ::GP

namespace QZ::UIA {

struct ClipBoardFormat {
    uint32_t type = 0; // four-character flavour
};

class ClipBoard {
public:
    // Spare bytes after the data in a buffer that getData prepares.
    static constexpr uint32_t kSpareBytes = 10;

    // The format of the flavour; the name is not kept.
    static ClipBoardFormat registerFormat(const char* name, long type);
    static void unregisterAllFormats() {}

    static bool containsFormat(const ClipBoardFormat& format);
    static bool containsText();

    // The flavour's bytes at the start of out, prepared afresh (an owned
    // buffer of size + 10 bytes, read and write, growing by 1024) and left
    // at position 0. False, with out untouched, when the clipboard holds
    // no such data.
    static bool getData(const ClipBoardFormat& format, GP::MemoryStorage& out);
    static bool getData(const ClipBoardFormat& format, GP::MemoryStream& out);
    // The text up to its first zero byte, carriage returns turned into
    // line feeds; false, with out untouched, when there is no text.
    static bool getText(std::string& out);

    static void setData(const ClipBoardFormat& format, const void* data, uint32_t size);
    // The storage's (stream's) bytes from its start up to its position.
    static void setData(const ClipBoardFormat& format, GP::MemoryStorage& in);
    static void setData(const ClipBoardFormat& format, GP::MemoryStream& in);
    // The text up to its first zero character.
    static void setText(const std::string& text);
    static void setText(const char* text);

    // Empties the clipboard.
    static void clear();
};

} // namespace QZ::UIA
