/*
 * Turns one request line into one answer line, with four devices sharing a single bench state.
 * Answer() splits off the verb, replies to PING itself and hands the rest to the device's own
 * handler. The inverter's rate drives the roller speed that the dynamometer reports, while the
 * lift and the emergency stop, both worked through the dynamometer, decide which rates the
 * inverter accepts. Nothing runs in the background: Speed() brings the rollers up to the time of
 * the call, so a handler that changes the rate must also settle or overwrite the speed.
 */
#include "station/simulator/BenchModel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nimla::station {

namespace {

// Cuts at the first blank: "rate 50" gives the verb "RATE" and the rest "50". Without a blank the
// whole line is the verb.
void SplitRequest(const std::string& request, std::string& verb, std::string& rest)
{
    const std::size_t blank = request.find(' ');
    verb = request.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : request.substr(blank + 1);
    for (char& c : verb)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
}

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0, double e = 0,
                   double f = 0)
{
    // All six values are passed whatever the format uses, since printf ignores surplus arguments;
    // each conversion must be one for a double.
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
    return text;
}

// A whole number in decimal, nothing else: "30", not "30x" or "".
bool ParseWhole(const std::string& text, long& out)
{
    // strtol would stop at the terminator of an empty text, which the end check below takes for
    // success.
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

}  // namespace

double BenchModel::LossForce(double v)
{
    // Parasitic loss of the rollers: friction plus windage.
    return v > 0.05 ? 18.0 + 0.35 * v + 0.004 * v * v : 0.0;
}

// Advances the stored speed from speedAt_ to now. A time that is not later changes nothing and
// returns the stored speed.
double BenchModel::Speed(double now)
{
    double dt = now - speedAt_;
    if (dt <= 0)
        return speed_;
    speedAt_ = now;
    if (rate_ > 0.0) {
        // Driven: the inverter brings the rollers to its speed with a time
        // constant of half a second.
        const double target = rate_ * kSpeedPerHz;
        // The closed form covers a gap of any length in one go: from rest towards 60 km/h, 0.25 s
        // gives 60 * (1 - exp(-0.5)) = 23.6.
        speed_ = target + (speed_ - target) * std::exp(-dt / 0.5);
        // The exponential only approaches its target; the snap lets the speed settle on exactly
        // 60.
        if (std::fabs(speed_ - target) < 0.05)
            speed_ = target;
        return speed_;
    }
    // Coasting: only the loss force slows the rollers' inertia down.
    while (dt > 0 && speed_ > 0) {
        // The loss depends on the speed, so it is worked out anew at least every 0.05 s. At 60
        // km/h it is 53.4 N, which takes off 53.4 / 30 * 3.6 = 6.4 km/h per second.
        const double step = dt < 0.05 ? dt : 0.05;
        const double decelerationKmhPerS = LossForce(speed_) / kInertiaKg * 3.6;
        speed_ -= decelerationKmhPerS * step;
        dt -= step;
    }
    // The last step can overshoot below zero, or leave a remainder too slow to have a loss force;
    // both count as standstill.
    if (speed_ < 0.05)
        speed_ = 0.0;
    return speed_;
}

std::string BenchModel::Answer(BenchDevice device, const std::string& request, double now)
{
    std::string verb;
    std::string rest;
    SplitRequest(request, verb, rest);
    if (verb == "PING")
        return "OK PONG";
    switch (device) {
    case BenchDevice::Dynamometer: return AnswerDynamometer(verb, rest, now);
    case BenchDevice::Inverter: return AnswerInverter(verb, rest, now);
    case BenchDevice::Analyser: return AnswerAnalyser(verb, now);
    case BenchDevice::SmokeMeter: return AnswerSmokeMeter(verb, now);
    }
    return "ERR unknown device";
}

std::string BenchModel::AnswerDynamometer(const std::string& verb, const std::string& rest, double now)
{
    if (verb == "READ") {
        const double v = Speed(now);
        const double force = LossForce(v);
        // Newtons times km/h over 3600 is kW: 53.4 * 60 / 3600 = 0.890.
        const double power = force * v / 3600.0;
        char text[256];
        std::snprintf(text, sizeof text, "OK speed=%.1f force=%.1f power=%.3f lift=%s estop=%d rate=%.1f", v, force,
                      power, liftUp_ ? "UP" : "DOWN", EmergencyStopLatched(now) ? 1 : 0, rate_);
        return text;
    }
    if (verb != "CMD")
        return "ERR unknown command " + verb;
    // Only the first word counts: "30 0 0" is code 30.
    const std::size_t blank = rest.find(' ');
    long code = 0;
    if (!ParseWhole(rest.substr(0, blank), code))
        return "ERR command code missing";
    switch (code) {
    // Requests carry the code in decimal, so 29 lands here. The rollers halt at once instead of
    // coasting.
    case 0x1D:
        estopUntil_ = now + kEmergencyLockSeconds;
        rate_ = 0.0;
        speed_ = 0.0;
        speedAt_ = now;
        return "OK";
    case 0x1E:
    case 0x1F:
        if (Speed(now) > kLiftSpeedLimit)
            return "ERR rollers turning";
        liftUp_ = code == 0x1E;
        return "OK";
    default:
        return "ERR unknown code " + std::to_string(code);
    }
}

std::string BenchModel::AnswerInverter(const std::string& verb, const std::string& rest, double now)
{
    if (verb == "READ")
        return Format("OK rate=%.1f", rate_);
    if (verb != "RATE")
        return "ERR unknown command " + verb;
    char* end = nullptr;
    const double rate = std::strtod(rest.c_str(), &end);
    if (rest.empty() || end == nullptr || *end != '\0')
        return "ERR rate missing";
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(rate >= 0.0 && rate <= 100.0))
        return "ERR rate out of range";
    // Rate 0 passes this check and the next: the drive can be cut in any state.
    if (rate > 0.0 && EmergencyStopLatched(now))
        return "ERR emergency stop latched";
    if (rate > 0.0 && liftUp_)
        return "ERR lift is up";
    // Settles the time gone by under the old rate; otherwise the next Speed() would apply the new
    // rate to it.
    Speed(now);
    rate_ = rate;
    return "OK";
}

std::string BenchModel::AnswerAnalyser(const std::string& verb, double now)
{
    if (verb == "START") {
        analyserRunning_ = true;
        return "OK";
    }
    if (verb == "STOP") {
        analyserRunning_ = false;
        return "OK";
    }
    if (!analyserRunning_)
        return verb == "READ" || verb == "ZERO" ? "ERR bench not started" : "ERR unknown command " + verb;
    if (verb == "ZERO") {
        analyserZero_ = now;
        return "OK";
    }
    if (verb != "READ")
        return "ERR unknown command " + verb;
    // A slow swing keeps the readings visibly live.
    const double w = std::sin(now * 0.7);
    return Format("OK HC=%.0f CO=%.2f CO2=%.2f O2=%.2f NO=%.0f FLOW=%.1f", 120.0 + 8.0 * w, 0.50 + 0.03 * w,
                  14.20 + 0.2 * w, 0.80 - 0.05 * w, 310.0 + 15.0 * w, 95.0 + 2.5 * std::sin(now * 0.3));
}

std::string BenchModel::AnswerSmokeMeter(const std::string& verb, double now)
{
    if (verb == "START") {
        smokeRunning_ = true;
        return "OK";
    }
    if (verb == "STOP") {
        smokeRunning_ = false;
        return "OK";
    }
    if (!smokeRunning_)
        return verb == "READ" || verb == "ZERO" ? "ERR meter not started" : "ERR unknown command " + verb;
    if (verb == "ZERO")
        return "OK";
    if (verb != "READ")
        return "ERR unknown command " + verb;
    // K swings between 0.30 and 0.40, and N follows from the same K: 0.35 gives 14.0.
    const double k = 0.35 + 0.05 * std::sin(now * 0.5);
    // Opacity N (%) from the light absorption coefficient K over a 0.43 m path.
    const double n = 100.0 * (1.0 - std::exp(-k * 0.43));
    return Format("OK K=%.2f N=%.1f", k, n);
}

}  // namespace nimla::station
