// Message boxes: the script's answers on the headless desktop, and the box itself on a
// desktop that is not headless, closed by keys as a user would (Escape gives IDCANCEL where
// there is a Cancel button and IDOK for a lone OK; Yes/No cannot be closed that way).
#include "dialog_fixture.h"

#include <deque>
#include <memory>

#include <winhost/clock.h>
#include <winhost/desktop.h>
#include <winhost/input.h>

namespace dialog_tests {
namespace {

using MessageBoxTest = DialogTest;

TEST_F(MessageBoxTest, ScriptAnswersByCaption) {
    UseScript(
        "when messagebox \"Driver Error\" press ok\n"
        "when messagebox \"Question\" press no\n"
        "when messagebox * press cancel\n"
        "when messagebox \"Retry\" press retry\n"
        "when messagebox Lines press ok\n");
    EXPECT_EQ(MessageBoxA(nullptr, "Copy failed", "Driver Error", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Save?", "Any", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "Disk", "Retry", MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
    // One transcript line each: a line break of the text is written as \n.
    EXPECT_EQ(MessageBoxA(nullptr, "C:\\new\nsecond line", "Lines", MB_OK), IDOK);
    const std::string& transcript = winhost::TranscriptText();
    EXPECT_NE(transcript.find("text=\"C:\\\\new\\nsecond line\""), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("messagebox caption=\"Driver Error\" text=\"Copy failed\" "
                              "style=0x00000000 answer=ok"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("messagebox caption=\"Question\" text=\"Go on?\" style=0x00000024 "
                              "answer=no"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("style=0x00000105 answer=retry"), std::string::npos) << transcript;
}

TEST(MessageBoxDeathTest, NoAnswerOrNoSuchButtonEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [](const char* script, UINT type) {
        winhost::testing::TestMachine machine;
        std::string message;
        auto parsed = winhost::ParseScript(script, "test.script", &message);
        winhost::testing::UseScript(std::move(*parsed));
        MessageBoxA(nullptr, "text", "Caption", type);
    };
    EXPECT_EXIT(run("when messagebox Other press ok\n", MB_OK), ::testing::ExitedWithCode(97),
                "messagebox \"Caption\"");
    EXPECT_EXIT(run("when messagebox Caption press cancel\n", MB_YESNO),
                ::testing::ExitedWithCode(97), "no cancel button");
}

// Stands for the system menu's Close among the keys.
constexpr unsigned kClose = 0;

// A desktop that shows the box (it is not headless) and plays the user's keys, one press
// each time the loop waits.
class KeyDesktop : public winhost::Desktop {
  public:
    explicit KeyDesktop(std::deque<unsigned> keys) : keys_(std::move(keys)) {}
    bool Wait(uint64_t deadlineMs) override {
        if (keys_.empty()) {
            ADD_FAILURE() << "the box is still open and the test has no keys left";
            winhost::InjectKey(VK_RETURN, true);
            winhost::InjectKey(VK_RETURN, false);
            return true;
        }
        unsigned key = keys_.front();
        keys_.pop_front();
        if (deadlineMs != UINT64_MAX) winhost::ClockAdvanceTo(deadlineMs);
        if (key == kClose) {
            PostMessageA(FindWindowA(nullptr, "Box"), WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            winhost::InjectKey(key, true);
            winhost::InjectKey(key, false);
        }
        ++presses_;
        return true;
    }
    void Poll() override {}
    void Present() override {}
    int presses() const { return presses_; }

  private:
    std::deque<unsigned> keys_;
    int presses_ = 0;
};

int filterCalls = 0;
int filterWrongCode = 0;
LRESULT CALLBACK BoxFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) {
        ++filterCalls;
        if (code != MSGF_MESSAGEBOX) ++filterWrongCode;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(MessageBoxTest, KeysCloseTheBoxOnAScreen) {
    struct Case {
        UINT type;
        std::deque<unsigned> keys;
        int answer;
    } cases[] = {
        {MB_OK, {VK_ESCAPE}, IDOK},  // a lone OK: Escape is OK
        {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNO, {VK_ESCAPE, 'N'}, IDNO},             // Escape does nothing; N is "&No"
        {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},  // Enter: the second button
        {MB_YESNO | MB_ICONHAND, {VK_TAB, VK_RETURN}, IDNO},
        {MB_ABORTRETRYIGNORE, {VK_ESCAPE, 'I'}, IDIGNORE},
        {MB_OK, {kClose}, IDOK},
        {MB_RETRYCANCEL, {kClose}, IDCANCEL},
        {MB_YESNO, {kClose, 'Y'}, IDYES},  // Close does nothing either
    };
    HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, BoxFilter, nullptr, 0);
    for (auto& c : cases) {
        auto desktop = std::make_unique<KeyDesktop>(c.keys);
        KeyDesktop* keys = desktop.get();
        winhost::SetDesktop(std::move(desktop));
        filterCalls = filterWrongCode = 0;
        EXPECT_EQ(MessageBoxA(nullptr, "Text of the box", "Box", c.type), c.answer) << c.type;
        EXPECT_EQ(keys->presses(), static_cast<int>(c.keys.size())) << c.type;
        EXPECT_GT(filterCalls, 0);
        EXPECT_EQ(filterWrongCode, 0);
    }
    UnhookWindowsHookEx(hook);
    winhost::SetDesktop(winhost::MakeHeadlessDesktop());
}

TEST_F(MessageBoxTest, OwnerIsDisabledWhileTheBoxIsOpen) {
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                                 100, nullptr, nullptr, Instance(), nullptr);
    struct Probe : KeyDesktop {
        Probe(HWND watched) : KeyDesktop({VK_RETURN}), watched_(watched) {}
        bool Wait(uint64_t deadline) override {
            enabledWhileOpen = IsWindowEnabled(watched_);
            return KeyDesktop::Wait(deadline);
        }
        HWND watched_;
        BOOL enabledWhileOpen = TRUE;
    };
    auto desktop = std::make_unique<Probe>(owner);
    Probe* probe = desktop.get();
    winhost::SetDesktop(std::move(desktop));
    EXPECT_EQ(MessageBoxA(owner, "Text", "Box", MB_OK), IDOK);
    EXPECT_FALSE(probe->enabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(owner));
    winhost::SetDesktop(winhost::MakeHeadlessDesktop());
}

}  // namespace
}  // namespace dialog_tests
