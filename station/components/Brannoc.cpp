// Dynamometer calibration component: torque calibration (1), parasitic loss
// test (2), loaded coast-down (3) and speed check (4), told apart by the
// function number ExtShow receives. The manager has opened the dynamometer
// port and the inverter for the function before it calls ExtShow.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationFiles.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/CoastDown.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "station/components/kit/Stopwatch.h"
#include "station/components/kit/TextFormat.h"

namespace {

using namespace nimla::station;
using nimla::ComponentRect;

// The first string of each entry is the name that the callbacks below pass to screen.Number, so
// the two must change together.
std::vector<ValueField> DynoFields()
{
    return {{"speed", "滚筒速度", "km/h"},
            {"force", "测功机力", "N"},
            {"power", "功率", "kW"},
            {"rate", "变频器频率", "Hz"},
            {"lift", "举升器", ""}};
}

// Sends no rate to the inverter, so unlike the other three screens it has nothing to stop once Run
// returns.
void TorqueCalibration(ComponentSession& session, const ComponentRect& rect)
{
    CalibrationScreen screen("静态力标定", rect, session.Devices(), BenchSource::Dynamometer,
                             DynoFields());
    screen.SetNote("滚筒静止时记录力传感器零点, 写入 calib.ini [TORQUECALIB]。");
    CalibrationFiles files(StationEnvironment::Field(session.Station().Record().calibDataDir));
    screen.AddAction("记录零点", [&] {
        // With no values there is no force to record; returning here leaves the stored zero as it
        // was.
        if (screen.Values().empty()) {
            screen.SetStatus("没有读数, 无法记录零点", true);
            return;
        }
        char zero[32];
        // The same rounded text goes to the file and to the status line: a reading of 12.34 is
        // stored and shown as 12.3.
        std::snprintf(zero, sizeof zero, "%.1f", screen.Number("force"));
        std::string error;
        if (files.Write({"calib.ini"}, "TORQUECALIB", {{"ZeroForce", zero}, {"Time", CalibrationFiles::Now()}}, error))
            screen.SetStatus(std::string("零点已记录: ") + zero + " N");
        else
            screen.SetStatus("零点记录失败: " + error, true);
    });
    screen.Run();
}

// Spins the rollers up to 48 km/h and takes the loss at that speed: the force
// the dynamometer reads with no vehicle on the rollers is their own loss.
void ParasiticLossTest(ComponentSession& session, const ComponentRect& rect)
{
    // By the 1.2 km/h per Hz that SpeedCheck uses, 40 Hz is nominally 48 km/h, exactly the test
    // speed with nothing to spare.
    constexpr float kTestRate = 40.0f;
    constexpr double kTestSpeed = 48.0;
    CalibrationScreen screen("损耗测试", rect, session.Devices(), BenchSource::Dynamometer,
                             DynoFields());
    screen.SetNote("测量: 滚筒加速到 48 km/h, 读取寄生损耗, 写入 calib.ini 与 CalibResult.ini 的 [SUPERLOSEPOWER]。");
    CalibrationFiles files(StationEnvironment::Field(session.Station().Record().calibDataDir));
    // True from an accepted start until the loss is taken; it gates the reading callback and tells
    // the code after Run whether the rollers are still driven.
    bool measuring = false;
    screen.AddAction("测量损耗", [&] {
        std::string error;
        // The flag is set only after the inverter accepts the rate, so a refused start leaves the
        // reading callback idle.
        if (!session.Devices().SetRate(kTestRate, error)) {
            screen.SetStatus("变频器拒绝启动: " + error, true);
            return;
        }
        measuring = true;
        screen.SetStatus("滚筒加速中...");
    });
    screen.OnReading([&] {
        // The threshold is 48 * 0.98 = 47.04 km/h: a reading of 47.0 is passed over, 47.1 is
        // taken. Rollers that settle slightly below the nominal speed still finish the test.
        if (!measuring || screen.Number("speed") < kTestSpeed * 0.98)
            return;
        // Cleared first, so later readings, still fast while the rollers run down, do not write a
        // second result.
        measuring = false;
        // Copied before the drive is stopped, so the file and the status line show the same loaded
        // values.
        const double speed = screen.Number("speed");
        const double force = screen.Number("force");
        const double power = screen.Number("power");
        std::string error;
        session.Devices().SetRate(0.0f, error);
        if (files.WriteLossResult(speed, force, power, error))
            screen.SetStatus("损耗已保存: " + Fixed(power, 3) + " kW @ " + Fixed(speed, 1) + " km/h");
        else
            screen.SetStatus("损耗保存失败: " + error, true);
    });
    screen.Run();
    // The screen was closed during spin-up: the 40 Hz command still stands and has to be withdrawn
    // here.
    if (measuring) {
        std::string error;
        session.Devices().SetRate(0.0f, error);
    }
}

void LoadedCoastDown(ComponentSession& session, const ComponentRect& rect)
{
    CalibrationScreen screen("恒负荷滑行测试", rect, session.Devices(), BenchSource::Dynamometer,
                             DynoFields());
    screen.SetNote("滚筒加速到 57 km/h 后断开驱动, 计时滑行到 10 km/h。");
    // The drive is set to 50 Hz, nominally 60 km/h at 1.2 km/h per Hz, which leaves 3 km/h above
    // the 57 where the timing begins.
    CoastDown run(57.0, 10.0);
    Stopwatch clock;
    // Started once and not restarted by the button, so Feed gets all its times on one rising
    // scale.
    clock.Start();
    screen.AddAction("开始滑行", [&] {
        std::string error;
        if (!session.Devices().SetRate(50.0f, error)) {
            screen.SetStatus("变频器拒绝启动: " + error, true);
            return;
        }
        run.Begin();
        screen.SetStatus("滚筒加速中...");
    });
    screen.OnReading([&] {
        // Feed can change the phase, so the old one is kept to catch the step into Done. The
        // result is then reported once, not at each later reading.
        const auto before = run.State();
        // A true result is the moment to cut the drive: the rollers must turn freely for the
        // coast-down to mean anything.
        if (run.Feed(clock.Seconds(), screen.Number("speed"), screen.Number("force"))) {
            std::string error;
            session.Devices().SetRate(0.0f, error);
            screen.SetStatus("滑行中...");
        }
        if (before != CoastDown::Phase::Done && run.State() == CoastDown::Phase::Done)
            screen.SetStatus("滑行时间 " + Fixed(run.Seconds(), 2) +
                             " s (57→10 km/h), 平均阻力 " + Fixed(run.AverageForce(), 1) + " N");
    });
    screen.Run();
    // Only a run left while spinning up still has the 50 Hz command in force; once Feed has
    // returned true, zero has already been sent.
    if (run.State() == CoastDown::Phase::SpinningUp) {
        std::string error;
        session.Devices().SetRate(0.0f, error);
    }
}

// The roller speed against the speed the inverter rate stands for.
void SpeedCheck(ComponentSession& session, const ComponentRect& rect)
{
    CalibrationScreen screen("速度校验", rect, session.Devices(), BenchSource::Dynamometer,
                             DynoFields());
    for (float hz : {25.0f, 50.0f, 0.0f}) {
        const std::string text = hz > 0 ? Fixed(hz, 0) + " Hz" : std::string("停止");
        // hz is captured by value because the loop variable is gone when the button is pressed;
        // session and screen outlive the loop.
        screen.AddAction(text, [&session, &screen, hz] {
            std::string error;
            if (!session.Devices().SetRate(hz, error))
                screen.SetStatus("变频器拒绝: " + error, true);
        });
    }
    screen.OnReading([&] {
        // 1.2 km/h per Hz: the 25 Hz button stands for 30 km/h and the 50 Hz button for 60 km/h.
        const double nominal = screen.Number("rate") * 1.2;
        const double measured = screen.Number("speed");
        // Keeps a stopped inverter from causing a division by zero in the percentage below.
        if (nominal <= 0) {
            screen.SetNote("选择一个频率开始校验。");
            return;
        }
        // At 50 Hz a measured 58.8 km/h gives (58.8 - 60) / 60 * 100 = -2.0 %; a minus sign means
        // the rollers are slower than nominal.
        screen.SetNote("标称速度 " + Fixed(nominal, 1) + " km/h, 偏差 " +
                       Fixed((measured - nominal) / nominal * 100.0, 1) + " %");
    });
    screen.Run();
    // Sent on every exit, as nothing here records which rate was chosen last.
    std::string error;
    session.Devices().SetRate(0.0f, error);
}

}  // namespace

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, ComponentRect rect)
{
    using Screen = void (*)(ComponentSession&, const ComponentRect&);
    // The number is resolved before the session exists, so an unknown function returns without
    // setting one up.
    Screen screen = nullptr;
    switch (function) {
    case 1: screen = TorqueCalibration; break;
    case 2: screen = ParasiticLossTest; break;
    case 3: screen = LoadedCoastDown; break;
    case 4: screen = SpeedCheck; break;
    default: return 0;  // not one of this component's functions: nothing shown
    }
    ComponentSession session;
    if (!session.Ready("测功机标定"))
        return 0;
    screen(session, rect);
    // 1 says that the screen was shown and closed, not that a calibration was made or saved.
    return 1;
}
