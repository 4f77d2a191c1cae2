// Inertia test component (function 7): a coast-down of the empty rollers;
// the loss force over the deceleration gives their equivalent inertia.
#include <cstdint>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/CoastDown.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "station/components/kit/Stopwatch.h"
#include "station/components/kit/TextFormat.h"

using namespace nimla::station;

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    if (function != 7)
        return 0;
    ComponentSession session;
    if (!session.Ready("惯量测试"))
        return 0;
    CalibrationScreen screen("惯量测试", rect, session.Devices(), BenchSource::Dynamometer,
                             {{"speed", "滚筒速度", "km/h"},
                              {"force", "测功机力", "N"}});
    // Times the rollers from 50 down to 15 km/h. The 45 Hz below is nominally 54 km/h at 1.2 km/h
    // per Hz, so they pass the upper limit before the drive is cut.
    CoastDown run(50.0, 15.0);
    Stopwatch clock;
    clock.Start();
    screen.AddAction("开始测试", [&] {
        std::string error;
        if (!session.Devices().SetRate(45.0f, error)) {
            screen.SetStatus("变频器拒绝启动: " + error, true);
            return;
        }
        run.Begin();
        screen.SetStatus("滚筒加速中...");
    });
    screen.OnReading([&] {
        // Kept from before Feed so that the step into Done is seen once and the result is not
        // rewritten at each reading.
        const auto before = run.State();
        if (run.Feed(clock.Seconds(), screen.Number("speed"), screen.Number("force"))) {
            std::string error;
            session.Devices().SetRate(0.0f, error);
            screen.SetStatus("滑行中...");
        }
        // For scale: 50 to 15 km/h is 9.72 m/s; over 20 s that is 0.486 m/s², and a loss force of
        // 100 N then means about 206 kg.
        if (before != CoastDown::Phase::Done && run.State() == CoastDown::Phase::Done)
            screen.SetStatus("当量惯量 " + Fixed(run.EquivalentMass(), 1) + " kg (滑行 " + Fixed(run.Seconds(), 2) + " s)");
    });
    screen.Run();
    // Covers a screen closed during spin-up; after a coast-down it merely repeats the zero.
    std::string error;
    session.Devices().SetRate(0.0f, error);
    return 1;
}
