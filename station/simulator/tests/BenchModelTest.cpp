// The bench's line protocol, one conversation per case: each step is a device,
// a time, a request and the answer the bench must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/simulator/BenchModel.h"

namespace nimla::station {
namespace {

// The time is the bench's own, in seconds. Steps go in time order, because the model does not run
// backwards.
struct Step {
    BenchDevice device;
    double at;
    const char* request;
    const char* answerStart;  // the answer must begin with this
};

// The steps share one bench, so each starts from the state its predecessors left. The name becomes
// part of the test's name and must be unique, without blanks or punctuation.
struct Conversation {
    const char* name;
    std::vector<Step> steps;
};

constexpr BenchDevice D = BenchDevice::Dynamometer;
constexpr BenchDevice I = BenchDevice::Inverter;
constexpr BenchDevice A = BenchDevice::Analyser;
constexpr BenchDevice S = BenchDevice::SmokeMeter;

// GoogleTest finds this through the argument's namespace and prints the name in place of the
// object's bytes.
void PrintTo(const Conversation& c, std::ostream* os)
{
    *os << c.name;
}

class BenchProtocol : public ::testing::TestWithParam<Conversation> {};

TEST_P(BenchProtocol, AnswersEachRequest)
{
    // A fresh bench for each conversation: at rest, lift down, drive off, analyser and smoke meter
    // stopped.
    BenchModel bench;
    for (const Step& step : GetParam().steps) {
        const std::string answer = bench.Answer(step.device, step.request, step.at);
        // rfind from position 0 can match only at the start, so 0 means "begins with". A mismatch
        // is reported and the remaining steps still run.
        EXPECT_EQ(answer.rfind(step.answerStart, 0), 0u)
            << "request \"" << step.request << "\" at " << step.at << " got \"" << answer << "\"";
    }
}

// Codes 30 and 31 raise and lower the lift, 29 is the emergency stop. A rate of 50 leads to 50 *
// 1.2 = 60 km/h, reached well before the reading at 10 s. Cut at 10 s, the rollers still turn too
// fast for the lift at 12 s and stand by 40 s. A stop at 2 s locks the drive until 2 + 5 = 7 s, so
// rate 40 is refused at 3 s while rate 0 is accepted, and the reading at 7.5 s shows estop=0.
INSTANTIATE_TEST_SUITE_P(
    Conversations, BenchProtocol,
    ::testing::Values(
        Conversation{"LiftUpAndDownAtRest",
                     {{D, 0, "READ", "OK speed=0.0 force=0.0 power=0.000 lift=DOWN estop=0"},
                      {D, 1, "CMD 30 0 0", "OK"},
                      {D, 1, "READ", "OK speed=0.0 force=0.0 power=0.000 lift=UP"},
                      {D, 2, "CMD 31 0 0", "OK"},
                      {D, 2, "READ", "OK speed=0.0 force=0.0 power=0.000 lift=DOWN"}}},
        Conversation{"LiftRefusedWhileRollersTurn",
                     {{I, 0, "RATE 50.0", "OK"},
                      {D, 3, "CMD 30 0 0", "ERR rollers turning"},
                      {D, 10, "READ", "OK speed=60.0"},
                      {I, 10, "RATE 0", "OK"},
                      {D, 12, "CMD 31 0 0", "ERR rollers turning"},
                      {D, 40, "CMD 30 0 0", "OK"}}},
        Conversation{"RollersLockedWhileLiftIsUp",
                     {{D, 0, "CMD 30 0 0", "OK"}, {I, 0, "RATE 50.0", "ERR lift is up"}, {I, 0, "RATE 0", "OK"}}},
        Conversation{"EmergencyStopHaltsAndLocksTheDrive",
                     {{I, 0, "RATE 40", "OK"},
                      {D, 2, "CMD 29 0 0", "OK"},
                      {D, 2, "READ", "OK speed=0.0 force=0.0 power=0.000 lift=DOWN estop=1 rate=0.0"},
                      {I, 3, "RATE 40", "ERR emergency stop latched"},
                      {I, 3, "RATE 0", "OK"},
                      {D, 3, "CMD 30 0 0", "OK"},
                      {D, 7.5, "READ", "OK speed=0.0 force=0.0 power=0.000 lift=UP estop=0"}}},
        Conversation{"MalformedAndUnknownRequests",
                     {{D, 0, "CMD 32 0 0", "ERR unknown code 32"},
                      {D, 0, "CMD", "ERR command code missing"},
                      {D, 0, "CMD 3x 0 0", "ERR command code missing"},
                      {D, 0, "LIFT", "ERR unknown command LIFT"},
                      {I, 0, "RATE", "ERR rate missing"},
                      {I, 0, "RATE 50Hz", "ERR rate missing"},
                      {I, 0, "RATE 100.5", "ERR rate out of range"},
                      {I, 0, "RATE -1", "ERR rate out of range"},
                      {I, 0, "RATE nan", "ERR rate out of range"},
                      {I, 0, "READ", "OK rate=0.0"},
                      {S, 0, "FOG", "ERR unknown command FOG"},
                      {D, 0, "ping", "OK PONG"}}},
        Conversation{"BenchesReadOnlyWhenStarted",
                     {{A, 0, "READ", "ERR bench not started"},
                      {A, 0, "ZERO", "ERR bench not started"},
                      {A, 0, "START", "OK"},
                      {A, 1, "READ", "OK HC="},
                      {A, 1, "ZERO", "OK"},
                      {A, 2, "STOP", "OK"},
                      {A, 2, "READ", "ERR bench not started"},
                      {S, 0, "READ", "ERR meter not started"},
                      {S, 0, "START", "OK"},
                      {S, 1, "READ", "OK K="}}}),
    [](const ::testing::TestParamInfo<Conversation>& info) { return info.param.name; });

TEST(BenchModel, CutDriveLetsTheRollersCoastDownByTheirLoss)
{
    BenchModel bench;
    bench.Answer(I, "RATE 50", 0);
    // Ten seconds are twenty time constants, so the speed has snapped to exactly 60. The rest of
    // the case builds on that, hence ASSERT.
    ASSERT_DOUBLE_EQ(bench.Speed(10), 60.0);
    bench.Answer(I, "RATE 0", 10);
    // The deceleration is the loss force over the inertia: faster at speed.
    const double afterOne = bench.Speed(11);
    // The expected drop is 53.4 / 30 * 3.6 = 6.4 km/h. The real one is a little smaller, because
    // the loss eases as the rollers slow; the tolerance covers that.
    EXPECT_NEAR(afterOne, 60.0 - BenchModel::LossForce(60) / BenchModel::kInertiaKg * 3.6, 0.3);
    double last = afterOne;
    double t = 11;
    // The limit of 100 s ends the loop even if the rollers never come to rest.
    while (last > 0 && t < 100) {
        t += 1;
        const double v = bench.Speed(t);
        EXPECT_LT(v, last);
        last = v;
    }
    EXPECT_EQ(last, 0.0);
    // The drive was cut at 10 s, so these bounds ask for a coast of more than 10 and less than 30
    // seconds.
    EXPECT_GT(t, 20);  // a coast the operator can watch
    EXPECT_LT(t, 40);
}

TEST(BenchModel, RollerSpeedFollowsTheInverterRate)
{
    BenchModel bench;
    bench.Answer(I, "RATE 50", 0);
    // Half a time constant after the start the speed is about 23.6 km/h: under way, but not there
    // yet.
    const double early = bench.Speed(0.25);
    EXPECT_GT(early, 10.0);
    EXPECT_LT(early, 59.0);
    EXPECT_DOUBLE_EQ(bench.Speed(10), 50 * BenchModel::kSpeedPerHz);
    // A reading at speed carries a parasitic loss force and power.
    const std::string reading = bench.Answer(D, "READ", 10);
    // At 60 km/h the loss is 18 + 0.35 * 60 + 0.004 * 3600 = 53.4 N, and 53.4 * 60 / 3600 = 0.890
    // kW.
    EXPECT_NE(reading.find("force=53.4"), std::string::npos) << reading;
    EXPECT_NE(reading.find("power=0.890"), std::string::npos) << reading;
}

}  // namespace
}  // namespace nimla::station
