/*
 * Declares the one object that is both the dialog and the view the core drives. It owns the core,
 * and the core holds a reference back to it, so the two live and end together. The dialog's
 * controls belong to Windows; the members here are helpers attached to them, or resources lent to
 * them, and they outlast the modal run. The object can therefore still be asked about its core
 * after Run returns.
 */
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "manager/ManagerCore.h"
#include "manager/ManagerView.h"
#include "win32/Background.h"
#include "win32/CreditsStatic.h"
#include "win32/IconButton.h"
#include "win32/LayoutScaler.h"
#include "win32/NoticeBoxes.h"
#include "win32/TitleStrip.h"

namespace nimla::win32 {

// The manager's window in native Win32: dialog template 102 from the
// program's resources, run modally with DialogBoxParamA, and the core's view
// over it. One window procedure; each message has its own handler.
class Win32View final : public ManagerView {
public:
    // Makes no window: window_ stays null until Run reaches OnInitDialog.
    explicit Win32View(std::vector<std::string> gbkArguments);
    // The core and the dialog's DWLP_USER both hold this object's address, so a copy would be
    // known to neither.
    Win32View(const Win32View&) = delete;
    Win32View& operator=(const Win32View&) = delete;

    // The window's whole life: initialisation, the modal run, the end.
    INT_PTR Run(HINSTANCE instance);
    // Open to the program before Run, to set up recovery, and after it, to ask how the core ended.
    ManagerCore& Core() { return core_; }

    void EnableButton(int id, bool enabled) override;
    void SetButtonIcons(int id, int hoverIcon, int normalIcon) override;
    void SetButtonLook(int id, const char* caption, const char* tooltip, int hoverIcon, int normalIcon) override;
    void SetOperatorLine(const char* text) override;
    void SetStatusLine(const char* text) override;
    void SetFunctionLabel(const char* text) override;
    void UseTitleFont(bool use) override;
    void AppendLog(const char* piece) override;
    void DressTitleStrip() override;
    void SetTitleText(const char* text) override;
    void ShowCredits(const char* aboutText) override;
    ComponentRect HostRectangle() const override;
    ComponentRect TitleRectangle() const override;
    void AddAboutMenuItem(const char* text) override;
    ScreenRect Desktop() const override;
    void Place(bool maximised, ScreenRect rect) override;
    void DressWindow() override;
    void SetIdentity(const char* title, const char* propertyName) override;
    void SetBorder(bool thin) override;
    void SetTopmost() override;
    std::intptr_t NativeHandle() const override;
    void EndModalRun() override;
    Answer Message(const char* text, const char* caption, Buttons buttons, Icon icon, bool ownerless) override;
    void Notice(const char* text, const char* caption, Icon icon) override;
    void StartToolTimer() override;
    void StopToolTimer() override;
    std::unique_ptr<CallWatch> WatchOutsideCall() override;

private:
    static INT_PTR CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnInitDialog(HWND window);
    INT_PTR OnCommand(WPARAM wParam);
    INT_PTR OnSysCommand(WPARAM wParam);
    INT_PTR OnTimer(WPARAM wParam);
    INT_PTR OnEraseBackground(HDC dc);
    INT_PTR OnNotice();
    INT_PTR OnDrawItem(const DRAWITEMSTRUCT* item);
    INT_PTR OnControlColour(UINT message, HDC dc);
    void AttachButtons();
    // The pointer stays owned by buttons_; null means no such button is attached.
    IconButton* Button(int id);
    INT_PTR OnClose();
    INT_PTR OnSize(WPARAM kind);
    INT_PTR OnDestroy();

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    // Owned; null while the label uses the dialog's font.
    HFONT titleFont_ = nullptr;
    HWND tooltips_ = nullptr;
    // Declared before the buttons and credits that are given its address, so it is destroyed after
    // them.
    Background background_;
    std::vector<std::unique_ptr<IconButton>> buttons_;
    CreditsStatic credits_;
    LayoutScaler layout_;
    TitleStrip titleStrip_;
    struct PendingNotice {
        std::string text;
        std::string caption;
        // Already in message box flags, as BoxIcon gives them.
        UINT icon;
    };
    std::vector<PendingNotice> pendingNotices_;
    NoticeBoxes notices_;
    // Declared last on purpose to keep: the core is built when every member its view calls may
    // touch exists, and is destroyed before any of them.
    ManagerCore core_;
};

}  // namespace nimla::win32
