// Smoke meter calibration component (function 8). The manager has started the
// smoke meter bench before it calls ExtShow.
#include <cstdint>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "station/components/kit/TextFormat.h"

using namespace nimla::station;

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    // Any other function number returns 0 before a session is built.
    if (function != 8)
        return 0;
    ComponentSession session;
    if (!session.Ready("烟度计标定"))
        return 0;
    CalibrationScreen screen("烟度计标定", rect, session.Devices(), BenchSource::SmokeBench,
                             {{"K", "光吸收系数 K", "1/m"},
                              {"N", "不透光度 N", "%"}});
    screen.AddAction("调零", [&] {
        std::string error;
        // The source must match the one given to the screen: SmokeBench selects the DBENCH
        // functions, while GasBench would zero the analyser instead.
        if (session.Devices().Zero(BenchSource::SmokeBench, error))
            screen.SetStatus("烟度计已调零");
        else
            screen.SetStatus("调零失败: " + error, true);
    });
    screen.Run();
    // 1 means that the screen was shown; whether zeroing worked is reported only in its status
    // line.
    return 1;
}
