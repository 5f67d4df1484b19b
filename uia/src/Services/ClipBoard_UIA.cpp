/*
 * Holds the clipboard as a map from flavour to bytes inside the process. All writes end in the raw
 * setData, which empties the map first, so at most one flavour is present at a time. Reads copy
 * the bytes out, so callers never hold a pointer into the map.
 */
#include "uia/src/Services/ClipBoard_UIA.h"

#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/MemoryStream_GP.h"
#include "uia/src/Events/FourCC_UIA.h"

#include <cstring>
#include <map>
#include <vector>

namespace QZ::UIA {

namespace {

constexpr uint32_t kTextFlavour = fourCC("TEXT");
constexpr uint64_t kClipGrowStep = 1024;

std::map<uint32_t, std::vector<uint8_t>>& clipEntries()
{
    static std::map<uint32_t, std::vector<uint8_t>> s_entries;
    return s_entries;
}

const std::vector<uint8_t>* clipEntry(uint32_t flavour)
{
    auto found = clipEntries().find(flavour);
    return found == clipEntries().end() ? nullptr : &found->second;
}

bool copyClipInto(const std::vector<uint8_t>& bytes, GP::MemoryStorage& out)
{
    // The old buffer is given up before the new one is made, so a failed init leaves the storage
    // without its former content. Five bytes of data ask for a buffer of 15.
    out.deInit();
    if (!out.init(GP::IStorage::eReadWrite, uint64_t(bytes.size()) + ClipBoard::kSpareBytes, kClipGrowStep))
        return false;
    std::memcpy(out.getBuffer(), bytes.data(), bytes.size());
    out.seek(0, GP::IStorage::eFromBegin);
    return true;
}

} // namespace

ClipBoardFormat ClipBoard::registerFormat(const char*, long type)
{
    return ClipBoardFormat{uint32_t(type)};
}

bool ClipBoard::containsFormat(const ClipBoardFormat& format)
{
    return clipEntry(format.type) != nullptr;
}

bool ClipBoard::containsText()
{
    return clipEntry(kTextFlavour) != nullptr;
}

bool ClipBoard::getData(const ClipBoardFormat& format, GP::MemoryStorage& out)
{
    const std::vector<uint8_t>* bytes = clipEntry(format.type);
    // An entry with no bytes counts as no data here, although containsFormat reports it.
    return bytes && !bytes->empty() && copyClipInto(*bytes, out);
}

bool ClipBoard::getData(const ClipBoardFormat& format, GP::MemoryStream& out)
{
    return getData(format, out.getMemoryStorage());
}

bool ClipBoard::getText(std::string& out)
{
    const std::vector<uint8_t>* bytes = clipEntry(kTextFlavour);
    if (!bytes || bytes->empty())
        return false;
    out.clear();
    for (uint8_t c : *bytes) {
        // The bytes "a\rb", a zero and "c" give "a\nb"; a zero in first place gives an empty text
        // and still true.
        if (c == 0)
            break;
        out.push_back(c == '\r' ? '\n' : char(c));
    }
    return true;
}

void ClipBoard::setData(const ClipBoardFormat& format, const void* data, uint32_t size)
{
    // Clearing comes before the copy, so data must not point into the stored bytes.
    clear();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data stores an empty entry whatever the size says.
    clipEntries()[format.type].assign(bytes, bytes + (bytes ? size : 0));
}

void ClipBoard::setData(const ClipBoardFormat& format, GP::MemoryStorage& in)
{
    // The position serves as the length, so a storage must stand at the end of its data. One just
    // filled by getData stands at 0 and would store an empty entry.
    const int64_t length = in.getPos();
    setData(format, in.getBuffer(), uint32_t(length > 0 ? length : 0));
}

void ClipBoard::setData(const ClipBoardFormat& format, GP::MemoryStream& in)
{
    setData(format, in.getMemoryStorage());
}

void ClipBoard::setText(const std::string& text)
{
    setText(text.c_str());
}

void ClipBoard::setText(const char* text)
{
    // A null text replaces the content with an empty entry: containsText is then true and getText
    // false.
    if (!text)
        text = "";
    setData(ClipBoardFormat{kTextFlavour}, text, uint32_t(std::strlen(text)));
}

void ClipBoard::clear()
{
    clipEntries().clear();
}

} // namespace QZ::UIA
