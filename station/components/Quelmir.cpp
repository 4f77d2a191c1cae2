// Smoke meter calibration component (function 8). The manager has started the
// smoke meter bench before it calls ExtShow.
#include <cstdint>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "ui/Text.h"

using namespace nimla::station;

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    if (function != 8)
        return 0;
    ComponentSession session;
    if (!session.Ready(QStringLiteral("烟度计标定")))
        return 0;
    CalibrationScreen screen(QStringLiteral("烟度计标定"), rect, session.Devices(), BenchSource::SmokeBench,
                             {{"K", QStringLiteral("光吸收系数 K"), QStringLiteral("1/m")},
                              {"N", QStringLiteral("不透光度 N"), QStringLiteral("%")}});
    screen.AddAction(QStringLiteral("调零"), [&] {
        std::string error;
        if (session.Devices().Zero(BenchSource::SmokeBench, error))
            screen.SetStatus(QStringLiteral("烟度计已调零"));
        else
            screen.SetStatus(QStringLiteral("调零失败: ") + nimla::ui::fromGbk(error), true);
    });
    screen.Run();
    return 1;
}
