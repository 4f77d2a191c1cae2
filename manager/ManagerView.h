#pragma once
#include <cstdint>
#include <memory>

#include "components/ComponentRect.h"
#include "manager/CommandLine.h"

namespace nimla {

// The whole contract between the manager core and a window (template 102):
// what the core tells the window to show, ask and do. Every text is GBK.
// The window reports back through ManagerCore: presses (OnFunctionButton),
// close requests and Escape (RequestExit), the tool message (OnStationMessage)
// and its one-shot timer (OnToolTimer); resizes it handles itself.
class ManagerView {
public:
    enum class Buttons { Ok, OkCancel };  // OkCancel: Cancel is the default button
    enum class Icon { None, Exclamation, Question };
    enum class Answer { Ok, Cancel };

    // Tells whether outside code ran an event loop of the toolkit or left a
    // window of its own while it was watched: a fault that jumps out of
    // such a loop leaves the process unsafe. Only the toolkit can tell.
    class CallWatch {
    public:
        virtual ~CallWatch() = default;
        virtual bool SawItsOwnEventLoop() const = 0;
    };

    virtual ~ManagerView() = default;

    // The column of buttons. The caption and tooltip are shown as given.
    virtual void EnableButton(int id, bool enabled) = 0;
    virtual void SetButtonIcons(int id, int hoverIcon, int normalIcon) = 0;
    virtual void SetButtonLook(int id, const char* caption, const char* tooltip, int hoverIcon, int normalIcon) = 0;

    // The lines and the log box.
    virtual void SetOperatorLine(const char* text) = 0;
    virtual void SetStatusLine(const char* text) = 0;
    virtual void SetFunctionLabel(const char* text) = 0;
    virtual void UseTitleFont(bool use) = 0;  // the function label's 26-pixel "幼圆", or the dialog's font
    virtual void AppendLog(const char* piece) = 0;

    // The title strip and the host area, in screen coordinates.
    virtual void DressTitleStrip() = 0;  // background, relief, blue text
    virtual void SetTitleText(const char* text) = 0;
    virtual void ShowCredits(const char* aboutText) = 0;  // scrolling in the host area
    virtual ComponentRect HostRectangle() const = 0;
    virtual ComponentRect TitleRectangle() const = 0;

    // The window itself.
    virtual void AddAboutMenuItem(const char* text) = 0;
    virtual ScreenRect Desktop() const = 0;
    virtual void Place(bool maximised, ScreenRect rect) = 0;  // rect already clamped
    virtual void DressWindow() = 0;                          // icon and skinned background
    virtual void SetIdentity(const char* title, const char* propertyName) = 0;
    virtual void SetBorder(bool thin) = 0;
    virtual void SetTopmost() = 0;
    virtual std::intptr_t NativeHandle() const = 0;  // what components get as their parent
    virtual void EndModalRun() = 0;

    // Message boxes: modal over the window (ownerless before it exists), and
    // the notice that waits for nobody, shown once the window shows.
    virtual Answer Message(const char* text, const char* caption, Buttons buttons, Icon icon,
                           bool ownerless = false) = 0;
    virtual void Notice(const char* text, const char* caption, Icon icon) = 0;

    // Timer 1, one shot, for the tool screen a tool message asked for.
    virtual void StartToolTimer() = 0;
    virtual void StopToolTimer() = 0;

    virtual std::unique_ptr<CallWatch> WatchOutsideCall() = 0;
};

}  // namespace nimla
