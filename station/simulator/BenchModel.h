#pragma once
#include <string>

// The simulated test bench: the dynamometer with its lift and emergency stop,
// the frequency inverter that drives the rollers, the exhaust gas analyser
// bench (with the flow meter) and the smoke meter. Each device has its own
// line; Answer() turns one request line of the line protocol into its answer
// (the protocol is described in station/simulator/README.md).
//
// Time is passed in, never read here, so the bench behaves the same in a test
// as on the simulator's clock.

namespace nimla::station {

enum class BenchDevice { Dynamometer, Inverter, Analyser, SmokeMeter };

class BenchModel {
public:
    // One request line (without its line end) at time nowSeconds; the answer
    // line without its line end: "OK ..." or "ERR <reason>".
    std::string Answer(BenchDevice device, const std::string& request, double nowSeconds);

    bool LiftUp() const { return liftUp_; }
    bool EmergencyStopLatched(double nowSeconds) const { return nowSeconds < estopUntil_; }
    double Rate() const { return rate_; }
    double Speed(double nowSeconds);

    // Seconds the drive stays locked after an emergency stop.
    static constexpr double kEmergencyLockSeconds = 5.0;
    // Roller speed, km/h, per Hz of inverter output.
    static constexpr double kSpeedPerHz = 1.2;
    // Equivalent inertia of the rollers while they coast, kg.
    static constexpr double kInertiaKg = 30.0;
    // Above this roller speed the lift does not move.
    static constexpr double kLiftSpeedLimit = 1.0;

    // The rollers' loss force at a speed, N.
    static double LossForce(double speedKmh);

private:
    std::string AnswerDynamometer(const std::string& verb, const std::string& rest, double now);
    std::string AnswerInverter(const std::string& verb, const std::string& rest, double now);
    std::string AnswerAnalyser(const std::string& verb, double now);
    std::string AnswerSmokeMeter(const std::string& verb, double now);

    bool liftUp_ = false;
    double estopUntil_ = -1.0;
    double rate_ = 0.0;
    double speed_ = 0.0;
    double speedAt_ = 0.0;
    bool analyserRunning_ = false;
    double analyserZero_ = 0.0;
    bool smokeRunning_ = false;
};

}  // namespace nimla::station
