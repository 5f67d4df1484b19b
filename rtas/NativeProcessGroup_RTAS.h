// What the bundle tells the host about itself: product name, signature,
// category, and the effect types (one per channel configuration) that become
// the bundle's plug-in URIs. The start-up entry stores the identity; the
// plug-in entry publishes the types.
#pragma once

#include "platform/hostlib/HostLibLV2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::RTAS {

// Stem formats: 0 mono, 1 stereo; -1 none.
using EPlugIn_StemFormat = int32_t;

void setProcessGroupInfo(const char* name, unsigned long signature, unsigned long category);

class NativeProcessGroup {
public:
    struct TypeEntry {
        uint32_t typeID;
        EPlugIn_StemFormat input;
        EPlugIn_StemFormat output;
    };

    static constexpr uint32_t kStereoType = 0x717A5353; // 'qzSS'
    static constexpr uint32_t kMonoType = 0x717A4D53;   // 'qzMS'
    static constexpr uint32_t kVersion = 0x00010002;

    static void addProcessTypeEntry(unsigned long typeID, EPlugIn_StemFormat in, EPlugIn_StemFormat out);
    static void addDefaultProcessTypeEntries();
    // Channel layout codes to stem formats (-1: none) and back (0: none).
    static EPlugIn_StemFormat stemFormatOfLayout(uint32_t layout);
    static uint32_t layoutOfStemFormat(EPlugIn_StemFormat format);

    // Builds the group: the default types when none were added, then one
    // host effect type per entry, in list order.
    NativeProcessGroup();
    std::vector<HOSTLIB::EffectType> CreateEffectTypes() const;

    static std::string s_strProductName;
    static uint32_t s_uSignature;
    static uint32_t s_uCategory;
    static std::vector<TypeEntry> s_collProcessTypes;
};

} // namespace QZ::RTAS
