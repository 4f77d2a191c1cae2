// The screens in native Win32: each one a Popup (Win32Popup.h) whose dialog
// loop runs inside the component's call; the live values are statics the
// screen's timer refreshes; message boxes are the system's own.
#include "station/components/kit/ScreenWindow.h"

#include <windows.h>

#include <algorithm>

#include "station/components/kit/Win32Popup.h"

namespace nimla::station {

namespace {

// Control ids, so a driver (or an operator's tool) can find each one: the
// finish button is the dialog's IDOK.
constexpr int kFinishId = IDOK;
// The per-item ids are a base plus an index, and the bases lie 100 apart. A hundredth-and-first
// action would share its id with the first value, so keep each list within 100 entries.
constexpr int kHeadingId = 1010;
constexpr int kNoteId = 1011;
constexpr int kStatusId = 1012;
constexpr int kTextId = 1013;
constexpr int kFirstActionId = 1100;
constexpr int kFirstValueId = 1200;
constexpr int kFirstLabelId = 1300;
constexpr int kFirstUnitId = 1400;
constexpr UINT_PTR kTickTimer = 1;

constexpr int kMargin = 16;
constexpr int kRowHeight = 30;
constexpr int kButtonHeight = 36;
constexpr int kFinishWidth = 110;
constexpr int kLineBlock = 48;  // two lines of the note or the status

constexpr COLORREF kProblemColour = RGB(0xB0, 0x00, 0x00);
constexpr COLORREF kStatusColour = RGB(0x00, 0x40, 0x80);

// Estimates the width from the byte count, at 8 pixels a byte. A Chinese character is two bytes in
// GBK and so gets 16. Four bytes give 56, raised to the minimum of 100; twelve bytes give 120.
int ButtonWidth(const std::string& text)
{
    return std::max(100, static_cast<int>(text.size()) * 8 + 24);
}

}  // namespace

// A Win32 screen needs nothing held for the length of the call.
struct ScreenHost::State {};

ScreenHost::ScreenHost() = default;
ScreenHost::~ScreenHost() = default;

// Holds the screen's content apart from its controls. Setters store into these members whether or
// not the dialog is up; OnCreate builds the controls from them, and Show passes later changes on
// to a live control. fields, values and valueControls share one index.
struct ScreenWindow::State final : win32kit::Popup {
    struct Action {
        std::string text;
        std::function<void()> onPress;
    };

    std::string title;
    ComponentRect rect{};
    std::vector<ScreenField> fields;
    std::vector<Action> actions;
    std::vector<std::string> values;
    std::string note;
    std::string status;
    bool problem = false;
    std::function<void()> onTick;
    int pendingTickMs = -1;  // asked for before the dialog was up
    std::vector<HWND> valueControls;
    HWND noteControl = nullptr;
    HWND statusControl = nullptr;

    // Lays out the heading, rows and note from the top down, and the buttons and status line from
    // the bottom up. The two halves do not know of each other, so the rectangle must be high
    // enough for the rows in between.
    void OnCreate(int width, int height) override
    {
        Add("STATIC", title, SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, kHeadingId, kMargin, kMargin,
            width - 2 * kMargin, 40, heading_);
        // The first row starts at 64, 8 pixels below the 40-pixel heading; the next follow at 98
        // and 132, each 34 further down.
        int y = kMargin + 48;
        valueControls.clear();
        for (std::size_t i = 0; i < fields.size(); ++i, y += kRowHeight + 4) {
            const int n = static_cast<int>(i);
            Add("STATIC", fields[i].label, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kFirstLabelId + n, kMargin, y, 180,
                kRowHeight, normal_);
            valueControls.push_back(Add("STATIC", values[i], SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX,
                                        kFirstValueId + n, kMargin + 190, y, 140, kRowHeight, large_));
            Add("STATIC", fields[i].unit, SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kFirstUnitId + n, kMargin + 340, y,
                100, kRowHeight, normal_);
        }
        noteControl = Add("STATIC", note, SS_LEFT | SS_NOPREFIX, kNoteId, kMargin, y + 8, width - 2 * kMargin,
                          kLineBlock, normal_);
        // In a dialog 600 high the buttons start at 548 and the status line at 492, however many
        // rows there are.
        const int buttonTop = height - kMargin - kButtonHeight;
        statusControl = Add("STATIC", status, SS_LEFT | SS_NOPREFIX, kStatusId, kMargin, buttonTop - 8 - kLineBlock,
                            width - 2 * kMargin, kLineBlock, normal_);
        int x = kMargin;
        // Action buttons are made only here, so an action has to be added before Exec for its
        // button to show.
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const int w = ButtonWidth(actions[i].text);
            Add("BUTTON", actions[i].text, BS_PUSHBUTTON | WS_TABSTOP, kFirstActionId + static_cast<int>(i), x,
                buttonTop, w, kButtonHeight, normal_);
            x += w + 8;
        }
        Add("BUTTON", "完成", BS_DEFPUSHBUTTON | WS_TABSTOP, kFinishId, width - kMargin - kFinishWidth, buttonTop,
            kFinishWidth, kButtonHeight, normal_);
        // SetTimer needs the dialog's window, so a delay asked for earlier was parked and starts
        // now. The parked value is -1 when there is none, because 0 is a valid delay.
        if (pendingTickMs >= 0)
            SetTimer(Dialog(), kTickTimer, static_cast<UINT>(pendingTickMs), nullptr);
        pendingTickMs = -1;
    }

    // Returns true for a command handled here and false for any other id, such as that of a label.
    bool OnCommand(int id) override
    {
        if (id == kFinishId || id == IDCANCEL) {
            // Escape closes the screen as the Qt screens' reject does.
            Finish(id == kFinishId ? 1 : 0);
            return true;
        }
        // Id 1102 is action 2. Ids below the base turn negative and fail the range check.
        const int action = id - kFirstActionId;
        if (action < 0 || action >= static_cast<int>(actions.size()))
            return false;
        // Called through a copy: an action added while it runs (its own
        // message box's loop serves the screen too) must not move it.
        const std::function<void()> handler = actions[action].onPress;
        if (handler)
            handler();
        return true;
    }

    void OnTimer(UINT_PTR id) override
    {
        if (id != kTickTimer)
            return;
        // One shot per StartTick, as the Qt screens' single-shot timer.
        KillTimer(Dialog(), kTickTimer);
        // The timer is stopped before this call because the handler may arm the next tick under
        // the same timer id; stopping it afterwards would cancel that new tick.
        if (onTick)
            onTick();
    }

    // The status line's colour follows the problem flag as it stands at painting time; other
    // controls are black.
    COLORREF TextColour(HWND control) const override
    {
        if (control == statusControl)
            return problem ? kProblemColour : kStatusColour;
        return RGB(0, 0, 0);
    }

    // Does nothing while there is no dialog or control; the caller has stored the text already,
    // and OnCreate will show it.
    void Show(HWND control, const std::string& text)
    {
        if (Dialog() != nullptr && control != nullptr)
            SetWindowTextA(control, text.c_str());
    }
};

ScreenWindow::ScreenWindow(const std::string& title, const ComponentRect& rect, const std::vector<ScreenField>& fields)
    : state_(std::make_unique<State>())
{
    state_->title = title;
    state_->rect = rect;
    state_->fields = fields;
    // One placeholder per field, because OnCreate reads values by the field index.
    state_->values.assign(fields.size(), "--");
}

ScreenWindow::~ScreenWindow() = default;

void ScreenWindow::AddAction(const std::string& text, std::function<void()> onPress)
{
    state_->actions.push_back({text, std::move(onPress)});
}

void ScreenWindow::SetValue(std::size_t field, const std::string& text)
{
    // Unchanged text is dropped, which spares the control a repaint on each poll. An index without
    // a field is ignored too.
    if (field >= state_->values.size() || state_->values[field] == text)
        return;
    state_->values[field] = text;
    // valueControls is empty before the dialog is built and after Exec, so the text is then only
    // stored.
    if (field < state_->valueControls.size())
        state_->Show(state_->valueControls[field], text);
}

void ScreenWindow::SetStatus(const std::string& text, bool problem)
{
    state_->status = text;
    state_->problem = problem;
    state_->Show(state_->statusControl, text);
    // The colour is picked while painting, so a repaint is forced to show a changed problem flag
    // even when the text is the same.
    if (state_->Dialog() != nullptr && state_->statusControl != nullptr)
        InvalidateRect(state_->statusControl, nullptr, TRUE);
}

void ScreenWindow::SetNote(const std::string& text)
{
    state_->note = text;
    state_->Show(state_->noteControl, text);
}

void ScreenWindow::OnTick(std::function<void()> onTick)
{
    state_->onTick = std::move(onTick);
}

void ScreenWindow::StartTick(int delayMs)
{
    // Setting a timer with an id already in use replaces it, so the latest delay counts and one
    // tick at most is pending. Before the dialog exists the latest parked delay wins in the same
    // way.
    if (state_->Dialog() != nullptr)
        SetTimer(state_->Dialog(), kTickTimer, static_cast<UINT>(delayMs), nullptr);
    else
        state_->pendingTickMs = delayMs;
}

int ScreenWindow::Exec()
{
    const INT_PTR result = state_->Run(state_->title, state_->rect);
    // The control handles mean nothing once the dialog is gone. Clearing them keeps later setters
    // off dead windows, while the stored texts remain for another Exec.
    state_->valueControls.clear();
    state_->noteControl = state_->statusControl = nullptr;
    // Any result other than the finish button's 1 counts as not finished.
    return result == 1 ? 1 : 0;
}

void ShowWarning(const std::string& title, const std::string& text)
{
    MessageBoxA(win32kit::HostWindow(), text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

namespace {

// A caption, the text read-only with a scroll bar, the finish button.
class TextScreen final : public win32kit::Popup {
public:
    // Keeps its own copies, because the controls that show them are not made until Run opens the
    // dialog.
    TextScreen(std::string caption, std::string text) : caption_(std::move(caption)), text_(std::move(text)) {}

private:
    void OnCreate(int width, int height) override
    {
        Add("STATIC", caption_, SS_LEFT | SS_NOPREFIX, kHeadingId, kMargin, kMargin, width - 2 * kMargin, 24, normal_);
        const int buttonTop = height - kMargin - kButtonHeight;
        const int top = kMargin + 32;
        // A multi-line edit control breaks lines at CR LF, while the text's lines end in a bare
        // line feed. The box runs from 48 down to 8 pixels above the button: 492 pixels in a
        // dialog 600 high.
        Add("EDIT", win32kit::WithCrLf(text_), ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
            kTextId, kMargin, top, width - 2 * kMargin, buttonTop - 8 - top, normal_, WS_EX_CLIENTEDGE);
        Add("BUTTON", "完成", BS_DEFPUSHBUTTON | WS_TABSTOP, kFinishId, width - kMargin - kFinishWidth, buttonTop,
            kFinishWidth, kButtonHeight, normal_);
    }

    bool OnCommand(int id) override
    {
        if (id != kFinishId && id != IDCANCEL)
            return false;
        Finish(id == kFinishId ? 1 : 0);
        return true;
    }

    std::string caption_;
    std::string text_;
};

}  // namespace

// The text's name is left unused here, as these controls are given no accessible name.
int RunTextScreen(const std::string& title, const ComponentRect& rect, const std::string& caption,
                  const std::string&, const std::string& text)
{
    TextScreen screen(caption, text);
    return screen.Run(title, rect) == 1 ? 1 : 0;
}

}  // namespace nimla::station
