#pragma once
#include <memory>

class QApplication;

// Components show Qt screens inside the host's Qt application. The manager is
// one, so the component uses its QApplication; only a host without one (a
// command-line tool loading the component) gets a private one for the call.

namespace nimla::station {

class QtHost {
public:
    QtHost();
    ~QtHost();
    QtHost(const QtHost&) = delete;
    QtHost& operator=(const QtHost&) = delete;

private:
    std::unique_ptr<QApplication> own_;
};

}  // namespace nimla::station
