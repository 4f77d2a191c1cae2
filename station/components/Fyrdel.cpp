// Exhaust gas analyser calibration component (function 5). The manager has
// started the analyser bench before it calls ExtShow.
#include <cstdint>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "ui/Text.h"

using namespace nimla::station;

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    if (function != 5)
        return 0;
    ComponentSession session;
    if (!session.Ready(QStringLiteral("废气标定")))
        return 0;
    CalibrationScreen screen(QStringLiteral("废气标定"), rect, session.Devices(), BenchSource::GasBench,
                             {{"HC", QStringLiteral("HC"), QStringLiteral("ppm")},
                              {"CO", QStringLiteral("CO"), QStringLiteral("%")},
                              {"CO2", QStringLiteral("CO2"), QStringLiteral("%")},
                              {"O2", QStringLiteral("O2"), QStringLiteral("%")},
                              {"NO", QStringLiteral("NO"), QStringLiteral("ppm")}});
    screen.SetNote(QStringLiteral("通入零气后按\"调零\"。"));
    screen.AddAction(QStringLiteral("调零"), [&] {
        std::string error;
        if (session.Devices().Zero(BenchSource::GasBench, error))
            screen.SetStatus(QStringLiteral("分析仪已调零"));
        else
            screen.SetStatus(QStringLiteral("调零失败: ") + nimla::ui::fromGbk(error), true);
    });
    screen.Run();
    return 1;
}
