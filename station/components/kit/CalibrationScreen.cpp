/*
 * Runs a modal screen with live readings of one bench device. Run takes the first reading through
 * Poll before the window opens; from then on each Poll arms the next tick as its last step, so a
 * slow device or handler delays the next reading instead of piling ticks up. A good reading
 * replaces values_, fills the rows by index and then calls the handler.
 */
#include "station/components/kit/CalibrationScreen.h"

#include <cstdlib>

namespace nimla::station {

namespace {

constexpr int kPollMs = 300;
// After a failed reading the screen waits longer, so a bench that does not
// answer does not keep the screen busy with waits.
constexpr int kRetryMs = 2000;

std::vector<ScreenField> Rows(const std::vector<ValueField>& fields)
{
    std::vector<ScreenField> rows;
    for (const ValueField& f : fields)
        rows.push_back({f.label, f.unit});
    return rows;
}

}  // namespace

// fields_ is declared before window_, so it is already filled when Rows reads it here. Swapping
// the two members would hand the window an unset vector.
CalibrationScreen::CalibrationScreen(const std::string& title, const ComponentRect& rect, BenchDevices& devices,
                                     BenchSource source, std::vector<ValueField> fields)
    : devices_(devices), source_(source), fields_(std::move(fields)), window_(title, rect, Rows(fields_))
{
    window_.OnTick([this] { Poll(); });
}

void CalibrationScreen::AddAction(const std::string& text, std::function<void()> onPress)
{
    window_.AddAction(text, std::move(onPress));
}

void CalibrationScreen::SetStatus(const std::string& text, bool problem)
{
    window_.SetStatus(text, problem);
}

void CalibrationScreen::SetNote(const std::string& text)
{
    window_.SetNote(text);
}

double CalibrationScreen::Number(const char* key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? 0.0 : std::strtod(it->second.c_str(), nullptr);
}

void CalibrationScreen::Poll()
{
    std::map<std::string, std::string> values;
    std::string error;
    if (!devices_.Read(source_, values, error)) {
        SetStatus("读取设备失败: " + error, true);
        // The rows show no value now, but values_ keeps the last good reading, so Number still
        // returns the older figure.
        for (std::size_t i = 0; i < fields_.size(); ++i)
            window_.SetValue(i, "--");
        window_.StartTick(kRetryMs);
        return;
    }
    values_ = std::move(values);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const auto it = values_.find(fields_[i].key);
        window_.SetValue(i, it == values_.end() ? std::string("--") : it->second);
    }
    if (onReading_)
        onReading_();
    window_.StartTick(kPollMs);
}

int CalibrationScreen::Run()
{
    Poll();
    return window_.Exec();
}

}  // namespace nimla::station
