// Flow meter calibration component (function 6). The flow meter sits on the
// analyser bench, which the manager has started before it calls ExtShow.
#include <cstdint>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "station/components/kit/TextFormat.h"

using namespace nimla::station;

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    if (function != 6)
        return 0;
    ComponentSession session;
    if (!session.Ready("流量计标定"))
        return 0;
    CalibrationScreen screen("流量计标定", rect, session.Devices(), BenchSource::GasBench,
                             {{"FLOW", "流量", "l/min"},
                              {"O2", "O2", "%"}});
    screen.SetNote("标准流量 100 l/min 时读数应在 ±5% 以内。");
    screen.OnReading([&] {
        const double deviation = screen.Number("FLOW") - 100.0;
        screen.SetStatus("偏差 " + Fixed(deviation, 1) + " %",
                         deviation < -5.0 || deviation > 5.0);
    });
    screen.Run();
    return 1;
}
