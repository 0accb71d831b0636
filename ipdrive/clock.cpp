/*
 * Supplies the tick count through a replaceable function pointer, held atomically so that one
 * thread can swap the source while another reads it.
 */
#include "ipdrive/clock.h"

#include <atomic>
#include <chrono>

namespace {

uint32_t steadyMilliseconds()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits, which wrap after about 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

std::atomic<TickSource> currentSource{&steadyMilliseconds};

} // namespace

uint32_t systemTickCount() { return currentSource.load()(); }

TickSource setTickSource(TickSource source)
{
    return currentSource.exchange(source ? source : &steadyMilliseconds);
}
