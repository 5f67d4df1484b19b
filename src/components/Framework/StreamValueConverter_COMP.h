// Translation of a parameter's value on its way into a stored chunk and back,
// for components whose stored values changed meaning between versions.
#pragma once

#include <type_traits>

namespace QZ::GP {
class Stream;
}

namespace QZ::VANE::COMP {

// The identity here. A subclass keeps a version number (1 after construction),
// writes it in save as a chunk block of version 1 holding one S32, reads it
// back in load (the parameter calls load only when its nested block holds
// data), and maps values stored under an older version in streamed2Real.
template <typename T>
class StreamValueConverter {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, int>,
                  "StreamValueConverter serves float, bool and int parameters");

public:
    virtual ~StreamValueConverter() = default;

    virtual T real2Streamed(const T& real) const { return real; }
    virtual T streamed2Real(const T& streamed) const { return streamed; }
    virtual void load(QZ::GP::Stream&) {}
    virtual void save(QZ::GP::Stream&) {}
};

} // namespace QZ::VANE::COMP
