// Inertia test component (function 7): a coast-down of the empty rollers;
// the loss force over the deceleration gives their equivalent inertia.
#include <QElapsedTimer>

#include <cstdint>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/CoastDown.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "ui/Text.h"

using namespace nimla::station;

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    if (function != 7)
        return 0;
    ComponentSession session;
    if (!session.Ready(QStringLiteral("惯量测试")))
        return 0;
    CalibrationScreen screen(QStringLiteral("惯量测试"), rect, session.Devices(), BenchSource::Dynamometer,
                             {{"speed", QStringLiteral("滚筒速度"), QStringLiteral("km/h")},
                              {"force", QStringLiteral("测功机力"), QStringLiteral("N")}});
    CoastDown run(50.0, 15.0);
    QElapsedTimer clock;
    clock.start();
    screen.AddAction(QStringLiteral("开始测试"), [&] {
        std::string error;
        if (!session.Devices().SetRate(45.0f, error)) {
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
            screen.SetStatus(QStringLiteral("当量惯量 ") + QString::number(run.EquivalentMass(), 'f', 1) +
                             QStringLiteral(" kg (滑行 ") + QString::number(run.Seconds(), 'f', 2) +
                             QStringLiteral(" s)"));
    });
    screen.Run();
    std::string error;
    session.Devices().SetRate(0.0f, error);
    return 1;
}
