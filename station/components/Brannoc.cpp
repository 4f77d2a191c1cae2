// Dynamometer calibration component: torque calibration (1), parasitic loss
// test (2), loaded coast-down (3) and speed check (4), told apart by the
// function number ExtShow receives. The manager has opened the dynamometer
// port and the inverter for the function before it calls ExtShow.
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationFiles.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/CoastDown.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "ui/Text.h"

namespace {

using namespace nimla::station;
using nimla::ComponentRect;

QString Number(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

std::vector<ValueField> DynoFields()
{
    return {{"speed", QStringLiteral("滚筒速度"), QStringLiteral("km/h")},
            {"force", QStringLiteral("测功机力"), QStringLiteral("N")},
            {"power", QStringLiteral("功率"), QStringLiteral("kW")},
            {"rate", QStringLiteral("变频器频率"), QStringLiteral("Hz")},
            {"lift", QStringLiteral("举升器"), QString()}};
}

void TorqueCalibration(ComponentSession& session, const ComponentRect& rect)
{
    CalibrationScreen screen(QStringLiteral("静态力标定"), rect, session.Devices(), BenchSource::Dynamometer,
                             DynoFields());
    screen.SetNote(QStringLiteral("滚筒静止时记录力传感器零点, 写入 calib.ini [TORQUECALIB]。"));
    CalibrationFiles files(StationEnvironment::Field(session.Station().Record().calibDataDir));
    screen.AddAction(QStringLiteral("记录零点"), [&] {
        if (screen.Values().empty()) {
            screen.SetStatus(QStringLiteral("没有读数, 无法记录零点"), true);
            return;
        }
        char zero[32];
        std::snprintf(zero, sizeof zero, "%.1f", screen.Number("force"));
        std::string error;
        if (files.Write({"calib.ini"}, "TORQUECALIB", {{"ZeroForce", zero}, {"Time", CalibrationFiles::Now()}}, error))
            screen.SetStatus(QStringLiteral("零点已记录: ") + QString::fromLatin1(zero) + QStringLiteral(" N"));
        else
            screen.SetStatus(QStringLiteral("零点记录失败: ") + nimla::ui::fromGbk(error), true);
    });
    screen.Run();
}

// Spins the rollers up to 48 km/h and takes the loss at that speed: the force
// the dynamometer reads with no vehicle on the rollers is their own loss.
void ParasiticLossTest(ComponentSession& session, const ComponentRect& rect)
{
    constexpr float kTestRate = 40.0f;
    constexpr double kTestSpeed = 48.0;
    CalibrationScreen screen(QStringLiteral("损耗测试"), rect, session.Devices(), BenchSource::Dynamometer,
                             DynoFields());
    screen.SetNote(QStringLiteral("测量: 滚筒加速到 48 km/h, 读取寄生损耗, 写入 calib.ini 与 CalibResult.ini 的 [SUPERLOSEPOWER]。"));
    CalibrationFiles files(StationEnvironment::Field(session.Station().Record().calibDataDir));
    bool measuring = false;
    screen.AddAction(QStringLiteral("测量损耗"), [&] {
        std::string error;
        if (!session.Devices().SetRate(kTestRate, error)) {
            screen.SetStatus(QStringLiteral("变频器拒绝启动: ") + nimla::ui::fromGbk(error), true);
            return;
        }
        measuring = true;
        screen.SetStatus(QStringLiteral("滚筒加速中..."));
    });
    screen.OnReading([&] {
        if (!measuring || screen.Number("speed") < kTestSpeed * 0.98)
            return;
        measuring = false;
        const double speed = screen.Number("speed");
        const double force = screen.Number("force");
        const double power = screen.Number("power");
        std::string error;
        session.Devices().SetRate(0.0f, error);
        if (files.WriteLossResult(speed, force, power, error))
            screen.SetStatus(QStringLiteral("损耗已保存: ") + Number(power, 3) + QStringLiteral(" kW @ ") +
                             Number(speed, 1) + QStringLiteral(" km/h"));
        else
            screen.SetStatus(QStringLiteral("损耗保存失败: ") + nimla::ui::fromGbk(error), true);
    });
    screen.Run();
    if (measuring) {
        std::string error;
        session.Devices().SetRate(0.0f, error);
    }
}

void LoadedCoastDown(ComponentSession& session, const ComponentRect& rect)
{
    CalibrationScreen screen(QStringLiteral("恒负荷滑行测试"), rect, session.Devices(), BenchSource::Dynamometer,
                             DynoFields());
    screen.SetNote(QStringLiteral("滚筒加速到 57 km/h 后断开驱动, 计时滑行到 10 km/h。"));
    CoastDown run(57.0, 10.0);
    QElapsedTimer clock;
    clock.start();
    screen.AddAction(QStringLiteral("开始滑行"), [&] {
        std::string error;
        if (!session.Devices().SetRate(50.0f, error)) {
            screen.SetStatus(QStringLiteral("变频器拒绝启动: ") + nimla::ui::fromGbk(error), true);
            return;
        }
        run.Begin();
        screen.SetStatus(QStringLiteral("滚筒加速中..."));
    });
    screen.OnReading([&] {
        const auto before = run.State();
        if (run.Feed(clock.elapsed() / 1000.0, screen.Number("speed"), screen.Number("force"))) {
            std::string error;
            session.Devices().SetRate(0.0f, error);
            screen.SetStatus(QStringLiteral("滑行中..."));
        }
        if (before != CoastDown::Phase::Done && run.State() == CoastDown::Phase::Done)
            screen.SetStatus(QStringLiteral("滑行时间 ") + Number(run.Seconds(), 2) +
                             QStringLiteral(" s (57→10 km/h), 平均阻力 ") + Number(run.AverageForce(), 1) +
                             QStringLiteral(" N"));
    });
    screen.Run();
    if (run.State() == CoastDown::Phase::SpinningUp) {
        std::string error;
        session.Devices().SetRate(0.0f, error);
    }
}

// The roller speed against the speed the inverter rate stands for.
void SpeedCheck(ComponentSession& session, const ComponentRect& rect)
{
    CalibrationScreen screen(QStringLiteral("速度校验"), rect, session.Devices(), BenchSource::Dynamometer,
                             DynoFields());
    for (float hz : {25.0f, 50.0f, 0.0f}) {
        const QString text = hz > 0 ? Number(hz, 0) + QStringLiteral(" Hz") : QStringLiteral("停止");
        screen.AddAction(text, [&session, &screen, hz] {
            std::string error;
            if (!session.Devices().SetRate(hz, error))
                screen.SetStatus(QStringLiteral("变频器拒绝: ") + nimla::ui::fromGbk(error), true);
        });
    }
    screen.OnReading([&] {
        const double nominal = screen.Number("rate") * 1.2;
        const double measured = screen.Number("speed");
        if (nominal <= 0) {
            screen.SetNote(QStringLiteral("选择一个频率开始校验。"));
            return;
        }
        screen.SetNote(QStringLiteral("标称速度 ") + Number(nominal, 1) + QStringLiteral(" km/h, 偏差 ") +
                       Number((measured - nominal) / nominal * 100.0, 1) + QStringLiteral(" %"));
    });
    screen.Run();
    std::string error;
    session.Devices().SetRate(0.0f, error);
}

}  // namespace

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, ComponentRect rect)
{
    using Screen = void (*)(ComponentSession&, const ComponentRect&);
    Screen screen = nullptr;
    switch (function) {
    case 1: screen = TorqueCalibration; break;
    case 2: screen = ParasiticLossTest; break;
    case 3: screen = LoadedCoastDown; break;
    case 4: screen = SpeedCheck; break;
    default: return 0;  // not one of this component's functions: nothing shown
    }
    ComponentSession session;
    if (!session.Ready(QStringLiteral("测功机标定")))
        return 0;
    screen(session, rect);
    return 1;
}
