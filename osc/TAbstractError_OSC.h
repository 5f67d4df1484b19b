// The base of the network tempo sync's exceptions: a standard exception that
// can show itself to the user in a message box. Logging does nothing.
#pragma once

#include <exception>

class TAbstractError : public std::exception {
public:
    ~TAbstractError() override = default;

    // Shows what() in a message box with the OK button.
    virtual void show() const;
    virtual void log() const {}

    static void show(const char* text);
    static void log(const char*) {}
};
