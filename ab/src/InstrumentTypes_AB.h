// Descriptions that pass between the host interface and the instrument:
// parameters, buses, thread kinds and the host's processing mode.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::AB {

// Which thread makes a parameter, program or automation call.
enum eThread : int32_t { eThreadOther = 0, eThreadUI = 1, eThreadAudio = 2, eThreadEvents = 3 };

// The host's processing mode; passed on unchanged.
enum eProcessMode : int32_t { eProcessRealtime = 0, eProcessOffline = 1 };

// Kinds of parameter description changes announced to the host.
enum eParameterInfoChange : int32_t { eParameterInfoAll = 0, eParameterInfoName = 1, eParameterInfoValue = 2 };

// One automatable parameter. A scaled value is the normalised 0..1 value
// the host sees; an unscaled value lies between minimum and maximum.
struct ParameterInfo {
    int32_t maxNameLength = 0;  // set by the caller; 0: no name wanted
    std::string name;
    std::string units;
    int32_t stepped = 0;
    bool flagA = false;         // automatable (offered to outside control)
    bool flagB = false;
    bool flagC = false;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.5f;
    int32_t numSteps = 0;       // 0 continuous, 2 on/off, n steps
    int32_t reserved1 = 0;
    int32_t orientation = 0;
    int32_t discreteKind = 0;   // 0 continuous, 1 on/off or >= 6 steps, 2 fewer steps
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
};

// One input or output bus.
struct BusProperties {
    int32_t maxNameLength = 0;
    std::string name;
    int32_t channelFormat = 0;
};

// Channels of a bus's channel format: 0..8 give 0, 1, 2, 3, 3, 4, 5, 6, 7;
// anything larger gives 8 (negative formats give 0).
// The most channels a bus carries.
constexpr uint32_t kMaxBusChannels = 8;

inline uint32_t channelsOfFormat(int32_t format)
{
    static const uint8_t table[9] = {0, 1, 2, 3, 3, 4, 5, 6, 7};
    if (format < 0)
        return 0;
    return format <= 8 ? table[format] : kMaxBusChannels;
}

} // namespace QZ::AB
