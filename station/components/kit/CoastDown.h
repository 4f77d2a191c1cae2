#pragma once
#include <string>

// A coast-down run of the rollers: drive them up to a start speed, cut the
// drive, and time how long they take to roll down to an end speed. The
// average loss force over the run and the deceleration give the rollers'
// equivalent inertia (mass = force / deceleration).

namespace nimla::station {

class CoastDown {
public:
    enum class Phase { Idle, SpinningUp, Coasting, Done };

    CoastDown(double startKmh, double endKmh) : startKmh_(startKmh), endKmh_(endKmh) {}

    void Begin() { phase_ = Phase::SpinningUp; forceSum_ = 0; forceCount_ = 0; }
    void Abort() { phase_ = Phase::Idle; }
    // One reading at time t (seconds). Returns true when the drive must be cut now.
    bool Feed(double t, double speedKmh, double forceN);

    Phase State() const { return phase_; }
    double Seconds() const { return endAt_ - startAt_; }
    double AverageForce() const { return forceCount_ > 0 ? forceSum_ / forceCount_ : 0.0; }
    // Equivalent inertia in kg; 0 when the run gave no deceleration.
    double EquivalentMass() const;

private:
    double startKmh_;
    double endKmh_;
    Phase phase_ = Phase::Idle;
    double startAt_ = 0;
    double endAt_ = 0;
    double forceSum_ = 0;
    int forceCount_ = 0;
};

}  // namespace nimla::station
