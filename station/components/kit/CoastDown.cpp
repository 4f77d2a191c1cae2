/*
 * Steps a coast-down run through its phases, one reading at a time, and derives the equivalent
 * mass once it is Done.
 */
#include "station/components/kit/CoastDown.h"

namespace nimla::station {

bool CoastDown::Feed(double t, double speedKmh, double forceN)
{
    switch (phase_) {
    case Phase::SpinningUp:
        if (speedKmh >= startKmh_) {
            phase_ = Phase::Coasting;
            startAt_ = t;
            return true;
        }
        return false;
    case Phase::Coasting:
        forceSum_ += forceN;
        ++forceCount_;
        if (speedKmh <= endKmh_) {
            endAt_ = t;
            phase_ = Phase::Done;
        }
        return false;
    case Phase::Idle:
    case Phase::Done:
        return false;
    }
    return false;
}

double CoastDown::EquivalentMass() const
{
    const double seconds = Seconds();
    if (phase_ != Phase::Done || seconds <= 0)
        return 0.0;
    // Dividing by 3.6 turns km/h into m/s: 48 down to 12 is 10 m/s, over 20 s that is 0.5 m/s², so
    // 500 N gives 1000 kg.
    const double deceleration = (startKmh_ - endKmh_) / 3.6 / seconds;
    return deceleration > 0 ? AverageForce() / deceleration : 0.0;
}

}  // namespace nimla::station
