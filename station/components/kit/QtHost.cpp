/*
 * Creates a private QApplication only when the process has none yet.
 */
#include "station/components/kit/QtHost.h"

#include <QApplication>
#include <QFont>

namespace nimla::station {

QtHost::QtHost()
{
    if (QApplication::instance() == nullptr) {
        // Static because QApplication keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "nimla-component";
        static char* argv[] = {name, nullptr};
        own_ = std::make_unique<QApplication>(argc, argv);
    }
}

QtHost::~QtHost() = default;

}  // namespace nimla::station
