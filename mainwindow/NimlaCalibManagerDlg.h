#pragma once
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

namespace nimla {

// The manager's one window. The application object constructs it with the
// process arguments (position 0 the program, every argument already GBK), runs
// it modally and delivers the station's window messages to OnStationMessage on
// the user-interface thread.
class CalibManagerDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalibManagerDialog(std::vector<std::string> gbkArguments, QWidget* parent = nullptr);
    ~CalibManagerDialog() override;

    // 0x46E is the tool message; every other message number is ignored.
    void OnStationMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

private:
    std::vector<std::string> arguments_;
};

}  // namespace nimla
