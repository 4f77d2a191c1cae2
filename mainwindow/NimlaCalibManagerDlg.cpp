#include "mainwindow/NimlaCalibManagerDlg.h"

namespace nimla {

CalibManagerDialog::CalibManagerDialog(std::vector<std::string> gbkArguments, QWidget* parent)
    : QDialog(parent), arguments_(std::move(gbkArguments))
{
    setWindowTitle(QStringLiteral("NIMLA_CALIB"));
}

CalibManagerDialog::~CalibManagerDialog() = default;

void CalibManagerDialog::OnStationMessage(std::uint32_t, std::intptr_t, std::intptr_t)
{
}

}  // namespace nimla
