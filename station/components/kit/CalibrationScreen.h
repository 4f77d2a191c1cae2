#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "components/ComponentRect.h"
#include "station/components/kit/BenchDevices.h"
#include "station/components/kit/ScreenWindow.h"

// The screen of a demo calibration function: a title, live readings of one
// bench device refreshed a few times a second, the function's own buttons, a
// status line and the finish button "完成". It covers the host rectangle it was
// given and runs modally until the operator finishes. Texts are GBK; the
// window itself is the toolkit's (ScreenWindow.h).

namespace nimla::station {

struct ValueField {
    const char* key;  // key in the device's readings
    std::string label;
    std::string unit;
};

class CalibrationScreen {
public:
    CalibrationScreen(const std::string& title, const ComponentRect& rect, BenchDevices& devices, BenchSource source,
                      std::vector<ValueField> fields);

    void AddAction(const std::string& text, std::function<void()> onPress);
    void SetStatus(const std::string& text, bool problem = false);
    // The latest readings (empty before the first good one).
    const std::map<std::string, std::string>& Values() const { return values_; }
    double Number(const char* key) const;
    // Called after each good reading.
    void OnReading(std::function<void()> handler) { onReading_ = std::move(handler); }
    // Shows a free text line under the readings.
    void SetNote(const std::string& text);

    // Reads once at once, then keeps reading while the screen is shown.
    int Run();

private:
    void Poll();

    BenchDevices& devices_;
    BenchSource source_;
    std::vector<ValueField> fields_;
    std::map<std::string, std::string> values_;
    std::function<void()> onReading_;
    ScreenWindow window_;
};

}  // namespace nimla::station
