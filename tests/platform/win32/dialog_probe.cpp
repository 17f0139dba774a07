// A helper program for the end-to-end tests: starts a program's settings ("PROGRAM /c"),
// finds its dialog by title and reports what a person would see wrong in it: the pairs of
// controls that overlap (group boxes, which hold controls, left out) and the items of one
// list box as the system shows them, in UTF-8. It cancels the dialog and exits 0.
//
//   win16_dialog_probe PROGRAM DIALOG-TITLE LIST-ID
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Control {
    int id;
    RECT rect;
};

BOOL CALLBACK Collect(HWND child, LPARAM context) {
    auto* controls = reinterpret_cast<std::vector<Control>*>(context);
    char name[16] = "";
    GetClassNameA(child, name, sizeof name);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (lstrcmpiA(name, "Button") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX) return TRUE;
    if (!IsWindowVisible(child)) return TRUE;
    Control control{GetDlgCtrlID(child), {}};
    GetWindowRect(child, &control.rect);
    controls->push_back(control);
    return TRUE;
}

std::string Utf8(const std::wstring& wide) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(),
                            bytes, nullptr, nullptr);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    std::string line = "\"" + std::string(argv[1]) + "\" /c";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 2;
    HWND dialog = nullptr;
    for (int i = 0; i < 600 && !dialog; ++i) {
        dialog = FindWindowA(nullptr, argv[2]);
        if (!dialog) Sleep(50);
    }
    if (!dialog) {
        std::printf("dialog=0\n");
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    Sleep(500);  // the controls a dialog adds as it opens
    std::vector<Control> controls;
    EnumChildWindows(dialog, Collect, reinterpret_cast<LPARAM>(&controls));
    std::string overlaps;
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            RECT both{};
            if (IntersectRect(&both, &controls[i].rect, &controls[j].rect))
                overlaps +=
                    " " + std::to_string(controls[i].id) + "/" + std::to_string(controls[j].id);
        }
    HWND list = GetDlgItem(dialog, std::atoi(argv[3]));
    std::string items;
    LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0) continue;
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        items += (items.empty() ? "" : "|") + Utf8(text);
    }
    std::printf("dialog=1 controls=%zu overlaps=%s\nitems=%s\n", controls.size(),
                overlaps.empty() ? " none" : overlaps.c_str(), items.c_str());
    std::fflush(stdout);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    return 0;
}
