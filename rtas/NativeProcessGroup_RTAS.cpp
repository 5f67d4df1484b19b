/*
 * Keeps the bundle's identity and its list of effect types in static storage shared by every group
 * object, and turns that list into the types the host library takes. Entries have to be added
 * before the first group is constructed if they are to replace the defaults, because the
 * constructor fills an empty list.
 */
#include "rtas/NativeProcessGroup_RTAS.h"

namespace QZ::RTAS {

std::string NativeProcessGroup::s_strProductName;
uint32_t NativeProcessGroup::s_uSignature = 0;
uint32_t NativeProcessGroup::s_uCategory = 0;
std::vector<NativeProcessGroup::TypeEntry> NativeProcessGroup::s_collProcessTypes;

namespace {

// Layout code → stem format, for the layouts the host has formats for.
struct tLayoutStem {
    uint32_t layout;
    EPlugIn_StemFormat stem;
};
// Each layout and each stem occurs once, so the two lookups undo each other. Layout 4 has no row
// and gives -1; layout 6 gives stem 5 and back.
constexpr tLayoutStem kLayoutStems[] = {{1, 0}, {2, 1}, {3, 2}, {5, 3}, {6, 5}, {7, 6}, {8, 8}, {9, 10}};

std::string fourCharText(uint32_t code)
{
    std::string text;
    // The highest byte comes first, so 0x717A5353 reads qzSS.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((code >> shift) & 0xFF);
    return text;
}

} // namespace

void setProcessGroupInfo(const char* name, unsigned long signature, unsigned long category)
{
    NativeProcessGroup::s_strProductName = name != nullptr ? name : "";
    NativeProcessGroup::s_uSignature = uint32_t(signature);
    NativeProcessGroup::s_uCategory = uint32_t(category);
}

void NativeProcessGroup::addProcessTypeEntry(unsigned long typeID, EPlugIn_StemFormat in, EPlugIn_StemFormat out)
{
    s_collProcessTypes.push_back({uint32_t(typeID), in, out});
}

void NativeProcessGroup::addDefaultProcessTypeEntries()
{
    addProcessTypeEntry(kStereoType, 1, 1);
    addProcessTypeEntry(kMonoType, 0, 1);
}

EPlugIn_StemFormat NativeProcessGroup::stemFormatOfLayout(uint32_t layout)
{
    for (const tLayoutStem& p : kLayoutStems)
        if (p.layout == layout)
            return p.stem;
    return -1;
}

uint32_t NativeProcessGroup::layoutOfStemFormat(EPlugIn_StemFormat format)
{
    for (const tLayoutStem& p : kLayoutStems)
        if (p.stem == format)
            return p.layout;
    return 0;
}

NativeProcessGroup::NativeProcessGroup()
{
    // A second group finds the list filled and adds nothing, so the defaults are not doubled.
    if (s_collProcessTypes.empty())
        addDefaultProcessTypeEntries();
}

std::vector<HOSTLIB::EffectType> NativeProcessGroup::CreateEffectTypes() const
{
    std::vector<HOSTLIB::EffectType> types;
    for (const TypeEntry& e : s_collProcessTypes) {
        HOSTLIB::EffectType t;
        t.typeID = e.typeID;
        t.inputStem = e.input;
        t.outputStem = e.output;
        // The type ID fixes the URI, and LV2 hosts find a plug-in by its URI: changing an ID makes
        // a different plug-in of it for saved sessions.
        t.uri = std::string(HOSTLIB::kPluginURIBase) + fourCharText(e.typeID);
        types.push_back(t);
    }
    return types;
}

} // namespace QZ::RTAS
