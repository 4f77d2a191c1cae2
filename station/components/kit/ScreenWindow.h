#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/ComponentRect.h"

// The toolkit under the demo components' screens, in GBK texts throughout
// (the sources' narrow literals are GBK bytes). One implementation per
// toolkit: ScreenWindow_qt.cpp over the host's Qt application (Linux),
// ScreenWindow_win32.cpp over native Win32 dialogs (the 32-bit Windows
// build). The components and CalibrationScreen know only this page.
//
// Every screen covers the host rectangle it is given (screen coordinates, the
// manager's host area) and runs modally inside the component's call: its own
// event loop runs until the operator finishes, the manager's window stays
// disabled meanwhile.

namespace nimla::station {

// What a screen needs of its toolkit for the length of one component call
// (Qt: the host's application, or a private one for a host without one).
class ScreenHost {
public:
    ScreenHost();
    ~ScreenHost();
    ScreenHost(const ScreenHost&) = delete;
    ScreenHost& operator=(const ScreenHost&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

struct ScreenField {
    std::string label;
    std::string unit;
};

// A title, one row per field (label, live value, unit), a note line, a status
// line, the function's buttons and the finish button "完成".
class ScreenWindow {
public:
    ScreenWindow(const std::string& title, const ComponentRect& rect, const std::vector<ScreenField>& fields);
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // Buttons in the order added, before the finish button.
    void AddAction(const std::string& text, std::function<void()> onPress);
    void SetValue(std::size_t field, const std::string& text);
    void SetStatus(const std::string& text, bool problem);
    void SetNote(const std::string& text);
    // onTick runs once, delayMs after each StartTick, on the screen's own loop.
    void OnTick(std::function<void()> onTick);
    void StartTick(int delayMs);
    // Shows the screen and returns when the operator finishes: 1 by "完成",
    // 0 when the screen was closed otherwise.
    int Exec();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A warning the operator confirms, over whatever the host shows.
void ShowWarning(const std::string& title, const std::string& text);

// A read-only page of text (lines end in '\n') under a caption, with the
// finish button; returns when the operator finishes. textName names the
// text for the operator's tools (the accessible name, where the toolkit has one).
int RunTextScreen(const std::string& title, const ComponentRect& rect, const std::string& caption,
                  const std::string& textName, const std::string& text);

}  // namespace nimla::station
