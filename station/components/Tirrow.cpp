// Dynamometer warm-up component (function 9): runs the rollers at a steady
// rate until the operator stops, showing how long they have run.
#include <cstdint>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "station/components/kit/Stopwatch.h"
#include "station/components/kit/TextFormat.h"

using namespace nimla::station;

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    if (function != 9)
        return 0;
    ComponentSession session;
    if (!session.Ready("测功机预热"))
        return 0;
    CalibrationScreen screen("测功机预热", rect, session.Devices(), BenchSource::Dynamometer,
                             {{"speed", "滚筒速度", "km/h"},
                              {"force", "测功机力", "N"},
                              {"rate", "变频器频率", "Hz"}});
    // Left stopped here, unlike the clocks of the coast-down screens: the reading callback shows
    // no time until a start is accepted.
    Stopwatch running;
    screen.AddAction("开始预热", [&] {
        std::string error;
        // The clock starts only after the inverter accepts 30 Hz, so a refused start does not
        // count as warm-up.
        if (!session.Devices().SetRate(30.0f, error)) {
            screen.SetStatus("变频器拒绝启动: " + error, true);
            return;
        }
        running.Start();
    });
    screen.AddAction("停止", [&] {
        std::string error;
        session.Devices().SetRate(0.0f, error);
        // With the clock stopped the reading callback no longer writes the status, so the last
        // time shown stays on the screen.
        running.Stop();
    });
    screen.OnReading([&] {
        // The cast drops the fraction: 59.9 s is shown as 59.
        if (running.Running())
            screen.SetStatus("已预热 " + Whole(static_cast<long long>(running.Seconds())) + " s");
    });
    screen.Run();
    // The operator may close the screen without pressing the stop button, so zero is sent here in
    // any case.
    std::string error;
    session.Devices().SetRate(0.0f, error);
    return 1;
}
