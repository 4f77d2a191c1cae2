#pragma once
// A window for the manager core that draws nothing: every call the core makes
// on it becomes one line "view: ..." in the same call log the fixture
// components and device libraries write to, so a test reads the one sequence
// of what the window was told and which outside calls were made, in order.
// Message boxes are answered from a queue (OK once it is empty).
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "manager/ManagerView.h"

namespace nimla::test {

class RecordingView : public ManagerView {
public:
    explicit RecordingView(std::string callLog) : callLog_(std::move(callLog)) {}

    std::deque<Answer> answers;
    ComponentRect host{100, 60, 700, 460};
    ComponentRect title{100, 20, 700, 56};
    ScreenRect desktop{0, 0, 1280, 1024};
    bool toolTimerRunning = false;
    bool modalRunEnded = false;
    // Stands for the toolkit's count of event loops inside an outside call.
    bool outsideCodeRanItsOwnLoop = false;

    void EnableButton(int id, bool enabled) override { Record("enable %d %d", id, enabled ? 1 : 0); }
    void SetButtonIcons(int id, int hoverIcon, int normalIcon) override
    {
        Record("icons %d %d %d", id, hoverIcon, normalIcon);
    }
    void SetButtonLook(int id, const char* caption, const char* tooltip, int hoverIcon, int normalIcon) override
    {
        Record("look %d [%s] [%s] %d %d", id, caption != nullptr ? caption : "-", tooltip, hoverIcon, normalIcon);
    }
    void SetOperatorLine(const char* text) override { Record("operator [%s]", text); }
    void SetStatusLine(const char* text) override { Record("status [%s]", text); }
    void SetFunctionLabel(const char* text) override { Record("label [%s]", text); }
    void UseTitleFont(bool use) override { Record("title font %d", use ? 1 : 0); }
    void AppendLog(const char* piece) override { Record("log [%s]", piece); }
    void DressTitleStrip() override { Record("dress title strip"); }
    void SetTitleText(const char* text) override { Record("title [%s]", text); }
    void ShowCredits(const char* aboutText) override { Record("credits [%s]", aboutText); }
    ComponentRect HostRectangle() const override { return host; }
    ComponentRect TitleRectangle() const override { return title; }
    void AddAboutMenuItem(const char* text) override { Record("about item [%s]", text); }
    ScreenRect Desktop() const override { return desktop; }
    void Place(bool maximised, ScreenRect r) override
    {
        if (maximised)
            Record("place maximised");
        else
            Record("place %d %d %d %d", r.left, r.top, r.width, r.height);
    }
    void DressWindow() override { Record("dress window"); }
    void SetIdentity(const char* title, const char* propertyName) override
    {
        Record("identity [%s] [%s]", title, propertyName != nullptr ? propertyName : "-");
    }
    void SetBorder(bool thin) override { Record("border %d", thin ? 1 : 0); }
    void SetTopmost() override { Record("topmost"); }
    std::intptr_t NativeHandle() const override { return reinterpret_cast<std::intptr_t>(this); }
    void EndModalRun() override
    {
        modalRunEnded = true;
        Record("end modal run");
    }
    Answer Message(const char* text, const char* caption, Buttons buttons, Icon icon, bool ownerless) override
    {
        Answer answer = Answer::Ok;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        Record("box%s [%s] [%s] %s icon %d -> %s", ownerless ? " ownerless" : "", text,
               caption != nullptr ? caption : "-", buttons == Buttons::OkCancel ? "ok/cancel" : "ok",
               static_cast<int>(icon), answer == Answer::Ok ? "ok" : "cancel");
        return answer;
    }
    void Notice(const char* text, const char* caption, Icon icon) override
    {
        Record("notice [%s] [%s] icon %d", text, caption, static_cast<int>(icon));
    }
    void StartToolTimer() override
    {
        toolTimerRunning = true;
        Record("timer start");
    }
    void StopToolTimer() override
    {
        toolTimerRunning = false;
        Record("timer stop");
    }
    std::unique_ptr<CallWatch> WatchOutsideCall() override { return std::make_unique<Watch>(*this); }

private:
    class Watch : public CallWatch {
    public:
        explicit Watch(const RecordingView& view) : view_(view) {}
        bool SawItsOwnEventLoop() const override { return view_.outsideCodeRanItsOwnLoop; }

    private:
        const RecordingView& view_;
    };

    template <typename... Args>
    void Record(const char* format, Args... args)
    {
        char line[4096];
        std::snprintf(line, sizeof line, format, args...);
        // One line per call: the texts' own line breaks are written as \n, \r.
        std::string escaped;
        for (const char* c = line; *c != '\0'; ++c) {
            if (*c == '\n')
                escaped += "\\n";
            else if (*c == '\r')
                escaped += "\\r";
            else
                escaped += *c;
        }
        if (std::FILE* f = std::fopen(callLog_.c_str(), "ab")) {
            std::fputs("view: ", f);
            std::fputs(escaped.c_str(), f);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }

    std::string callLog_;
};

}  // namespace nimla::test
