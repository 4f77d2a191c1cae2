// Dynamometer warm-up component (function 9): runs the rollers at a steady
// rate until the operator stops, showing how long they have run.
#include <QElapsedTimer>

#include <cstdint>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "ui/Text.h"

using namespace nimla::station;

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    if (function != 9)
        return 0;
    ComponentSession session;
    if (!session.Ready(QStringLiteral("测功机预热")))
        return 0;
    CalibrationScreen screen(QStringLiteral("测功机预热"), rect, session.Devices(), BenchSource::Dynamometer,
                             {{"speed", QStringLiteral("滚筒速度"), QStringLiteral("km/h")},
                              {"force", QStringLiteral("测功机力"), QStringLiteral("N")},
                              {"rate", QStringLiteral("变频器频率"), QStringLiteral("Hz")}});
    QElapsedTimer running;
    screen.AddAction(QStringLiteral("开始预热"), [&] {
        std::string error;
        if (!session.Devices().SetRate(30.0f, error)) {
            screen.SetStatus(QStringLiteral("变频器拒绝启动: ") + nimla::ui::fromGbk(error), true);
            return;
        }
        running.start();
    });
    screen.AddAction(QStringLiteral("停止"), [&] {
        std::string error;
        session.Devices().SetRate(0.0f, error);
        running.invalidate();
    });
    screen.OnReading([&] {
        if (running.isValid())
            screen.SetStatus(QStringLiteral("已预热 ") + QString::number(running.elapsed() / 1000) +
                             QStringLiteral(" s"));
    });
    screen.Run();
    std::string error;
    session.Devices().SetRate(0.0f, error);
    return 1;
}
