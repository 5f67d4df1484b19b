// A scoped pair of calls: the first is made at once, the second when the
// returned object goes away, however the scope is left (return or exception).
#pragma once

#include <memory>
#include <utility>

namespace QZ::VANE::TOOLS {

class AutoCallBase {
public:
    virtual ~AutoCallBase() = default;
};

template <typename Enter, typename Leave>
class AutoCall : public AutoCallBase {
public:
    explicit AutoCall(Leave leave) : m_leave(std::move(leave)) {}
    AutoCall(const AutoCall&) = delete;
    AutoCall& operator=(const AutoCall&) = delete;
    ~AutoCall() override
    {
        if (m_bArmed)
            m_leave();
    }
    void arm() { m_bArmed = true; }

private:
    Leave m_leave;
    bool m_bArmed = false;
};

// Makes the enter call and returns the object that makes the leave call.
// The holder is allocated before the enter call, so that once enter has run
// nothing can fail any more and the leave call is certain; when enter throws,
// nothing is left allocated and leave is not called.
template <typename Enter, typename Leave>
std::unique_ptr<AutoCallBase> createAutoCall(Enter enter, Leave leave)
{
    auto call = std::make_unique<AutoCall<Enter, Leave>>(std::move(leave));
    enter();
    call->arm();
    return call;
}

} // namespace QZ::VANE::TOOLS
