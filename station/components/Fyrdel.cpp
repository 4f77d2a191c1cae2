// Exhaust gas analyser calibration component (function 5). The manager has
// started the analyser bench before it calls ExtShow.
#include <cstdint>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "station/components/kit/TextFormat.h"

using namespace nimla::station;

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    // Checked before the session is built, so a number meant for another component returns 0 with
    // nothing set up.
    if (function != 5)
        return 0;
    ComponentSession session;
    // A session that is not ready also returns 0, before any screen exists.
    if (!session.Ready("废气标定"))
        return 0;
    CalibrationScreen screen("废气标定", rect, session.Devices(), BenchSource::GasBench,
                             {{"HC", "HC", "ppm"},
                              {"CO", "CO", "%"},
                              {"CO2", "CO2", "%"},
                              {"O2", "O2", "%"},
                              {"NO", "NO", "ppm"}});
    screen.SetNote("通入零气后按\"调零\"。");
    screen.AddAction("调零", [&] {
        std::string error;
        // GasBench makes Zero call the analyser library; when it fails, error holds the text shown
        // after the colon.
        if (session.Devices().Zero(BenchSource::GasBench, error))
            screen.SetStatus("分析仪已调零");
        else
            screen.SetStatus("调零失败: " + error, true);
    });
    screen.Run();
    // Returned whenever the screen ran, even if zeroing failed or was not tried.
    return 1;
}
