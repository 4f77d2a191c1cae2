#pragma once
#include <chrono>
#include <optional>

// Time since a start, on the monotonic clock: a coast-down's timing must not
// jump with the wall clock.

namespace nimla::station {

class Stopwatch {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop() { start_.reset(); }
    bool Running() const { return start_.has_value(); }
    // 0 when not running.
    double Seconds() const
    {
        return start_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *start_).count() : 0.0;
    }

private:
    std::optional<std::chrono::steady_clock::time_point> start_;
};

}  // namespace nimla::station
