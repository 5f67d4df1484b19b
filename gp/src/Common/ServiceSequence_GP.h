// Starts a fixed list of library services in order and stops them in an
// order of their own: a failed or throwing start stops what was started and
// reports failure; a stop call stops only what is running.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QZ::GP::DETAIL {

class ServiceSequence {
public:
    struct tService {
        const char* name;
        bool (*start)();  // null: started elsewhere (stopped here all the same)
        void (*stop)();
    };

    static constexpr size_t kMaxServices = 16;

    // `services` in start order; `stopOrder` holds indices into it.
    ServiceSequence(const tService* services, size_t count, const size_t* stopOrder, size_t stopCount);

    // Starts each service in order. When one answers false or throws, stops
    // those started and answers false.
    bool start();
    // Stops, in stop order, each service that was started here and each one
    // started elsewhere.
    void stop();

    bool isRunning(size_t index) const { return index < m_count && m_running[index]; }

private:
    const tService* m_services;
    size_t m_count;
    const size_t* m_stopOrder;
    size_t m_stopCount;
    bool m_running[kMaxServices] = {};
};

} // namespace QZ::GP::DETAIL
