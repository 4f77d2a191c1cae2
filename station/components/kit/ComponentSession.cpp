#include "station/components/kit/ComponentSession.h"

#include <QMessageBox>

#include "ui/Text.h"

namespace nimla::station {

ComponentSession::ComponentSession() : devices_(std::make_unique<BenchDevices>(station_)) {}

bool ComponentSession::Ready(const QString& title)
{
    if (station_.IsAvailable())
        return true;
    QMessageBox box(QMessageBox::Warning, title,
                    QStringLiteral("无法读取站点配置: ") + ui::fromGbk(station_.Error()), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    return false;
}

}  // namespace nimla::station
