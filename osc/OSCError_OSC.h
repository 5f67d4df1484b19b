// The codec's exceptions. The argument readers raise OSC::TParseError with
// "OSC: parse error" for a wrong type, a short argument or a bad string.
#pragma once

#include <stdexcept>
#include <string>

namespace OSC {

class TError : public std::exception {
public:
    explicit TError(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

class TParseError : public TError {
public:
    TParseError() : TError("OSC: parse error") {}
};

} // namespace OSC
