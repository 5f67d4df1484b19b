// An OSC address built from a word: "/" and at most 126 characters of it.
#pragma once

#include <cstring>

class TOSCLabel {
public:
    static constexpr size_t kMaxLength = 126;

    TOSCLabel() : m_pText(m_buffer + 1) { m_buffer[0] = '/'; }
    TOSCLabel(const TOSCLabel&) = delete;
    TOSCLabel& operator=(const TOSCLabel&) = delete;

    void setLabel(const char* text)
    {
        const size_t length = strnlen(text, kMaxLength);
        std::memcpy(m_pText, text, length);
        m_pText[length] = '\0';
    }
    const char* get() const { return m_buffer; }

private:
    char m_buffer[kMaxLength + 2] = {};
    char* m_pText;
};
