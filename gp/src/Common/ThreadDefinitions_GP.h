// Priority classes of the system's threads and the scheduler priorities
// they stand for.
#pragma once

#include <cstdint>

namespace QZ::GP {

class ThreadDefinitions {
public:
    // Class 0 is the normal class of every thread; the hardware controller
    // layer's polling thread uses 1.
    enum ePriority : int32_t {
        ePriority0 = 0,
        ePriority1,
        ePriority2,
        ePriority3,
        ePriority4,
        ePriority5,
        ePriority6,
        ePriority7,
        eNormalPriority = ePriority0
    };

    // The scheduler priority of each class; classes outside 0..7 get the
    // first entry's value. Kept as data: threads are created with the
    // system's default time-sharing policy, which on this system takes only
    // priority 0, so the table does not reach the scheduler.
    static constexpr int32_t kSchedulerPriorities[8] = {31, 37, 25, 47, 43, 31, 21, 25};
    static constexpr int32_t kDefaultSchedulerPriority = 31;

    class Priority {
    public:
        constexpr Priority(int32_t priorityClass = ePriority0)
            : m_value(priorityClass >= 0 && priorityClass < 8 ? kSchedulerPriorities[priorityClass]
                                                              : kDefaultSchedulerPriority)
        {
        }
        // A priority as the scheduler reports it.
        static constexpr Priority fromScheduler(int32_t value)
        {
            Priority p;
            p.m_value = value;
            return p;
        }
        constexpr int32_t get() const { return m_value; }
        constexpr bool operator==(const Priority&) const = default;

    private:
        int32_t m_value;
    };
};

} // namespace QZ::GP
