// lumisca: the entry routine, its two run modes, and the full-screen window it opens.
#include "host/lumisca.h"

#include "common/proc_cast.h"
#include "common/saver_globals.h"
#include "config/configure_dialog.h"
#include "imaging/photo_cd_loader.h"
#include "password/password.h"
#include "resources/lumisca_ids.h"

const char saverClassName[] = "WindowsScreenSaverClass";

namespace {

// The pen extension's registration entry, when the system has one.
typedef BOOL(WINAPI* RegisterPenAppProc)(UINT flags, BOOL registering);
RegisterPenAppProc penRegistration = nullptr;

// The message-filter hook's callable instance.
FARPROC hookInstance = nullptr;

bool IsSaverSwitch(const char* commandLine) {
    return lstrcmpi(commandLine, "/s") == 0 || lstrcmpi(commandLine, "-s") == 0 ||
           lstrcmpi(commandLine, "s") == 0;
}

bool IsConfigureSwitch(const char* commandLine) {
    return lstrcmpi(commandLine, "/c") == 0 || lstrcmpi(commandLine, "-c") == 0 ||
           lstrcmpi(commandLine, "c") == 0;
}

int RunMessageLoop() {
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

HWND saverWindow = nullptr;
HHOOK nextHelpHook = nullptr;
HWND configureOwner = nullptr;
HWND previewParent = nullptr;

int LumiscaMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int /*showCommand*/) {
    // The Photo CD loader's abort callback is made once, bound to this instance.
    saverInstance = instance;
    PreparePhotoCdCallback(instance);

    // The pen extension, where the system has one, is told about the program.
    HMODULE penModule =
        reinterpret_cast<HMODULE>(static_cast<intptr_t>(GetSystemMetrics(SM_PENWINDOWS)));
    if (penModule != nullptr) {
        penRegistration = ProcCast<RegisterPenAppProc>(GetProcAddress(penModule, "RegisterPenApp"));
        if (penRegistration != nullptr) penRegistration(1, TRUE);
    }

    // The control.ini section, which names the help message too.
    LoadString(instance, IDS_SAVER_SECTION, saverSection, kSaverSectionSize);

    // F1 in the password dialogs becomes the registered help message.
    helpMessage = static_cast<uint16_t>(RegisterWindowMessage(saverSection));
    if (helpMessage != 0) {
        hookInstance = MakeProcInstance(ProcCast<FARPROC>(HelpKeyFilter), instance);
        nextHelpHook = SetWindowsHook(WH_MSGFILTER, ProcCast<HOOKPROC>(hookInstance));
    }

    // The run mode by the command line: the saver, or the configuration dialog.
    const char* line = commandLine != nullptr ? commandLine : "";
    int exitCode;
    if (IsSaverSwitch(line)) {
        exitCode = OpenSaverWindow(instance, previous) ? RunMessageLoop() : 0;
    } else if (IsConfigureSwitch(line)) {
        exitCode = ShowConfigDialog(instance, TRUE);
    } else {
        exitCode = ShowConfigDialog(instance, FALSE);
    }

    // The pen extension and the help hook are let go.
    if (penRegistration != nullptr) penRegistration(1, FALSE);
    if (helpMessage != 0) {
        UnhookWindowsHook(WH_MSGFILTER, ProcCast<HOOKPROC>(hookInstance));
        FreeProcInstance(hookInstance);
    }
    return exitCode;
}

BOOL OpenSaverWindow(HINSTANCE instance, HINSTANCE previous) {
    // Only one saver runs at a time.
    if (previous != nullptr) return FALSE;

    WNDCLASS windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    windowClass.lpfnWndProc = SCREENSAVERPROC;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_LUMISCA));
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = saverClassName;
    if (!RegisterClass(&windowClass)) return FALSE;

    // For a preview the window stays hidden: what it draws is shown in the preview's window.
    const bool preview = previewParent != nullptr;
    saverWindow = CreateWindowEx(preview ? 0 : WS_EX_TOPMOST, saverClassName, "",
                                 preview ? WS_POPUP : WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 nullptr, nullptr, instance, nullptr);
    return saverWindow != nullptr ? TRUE : FALSE;
}

int ShowConfigDialog(HINSTANCE instance, BOOL ownedByActive) {
    FARPROC dialogProc = MakeProcInstance(ProcCast<FARPROC>(SCREENSAVERCONFIGUREDIALOG), instance);
    if (dialogProc == nullptr) return 0;

    HWND owner = ownedByActive ? GetActiveWindow() : nullptr;
    if (ownedByActive && configureOwner != nullptr && IsWindow(configureOwner))
        owner = configureOwner;
    if (RegisterDialogClasses(instance)) {
        saverWindow = nullptr;
        DialogBox(instance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), owner,
                  ProcCast<DLGPROC>(dialogProc));
    }
    FreeProcInstance(dialogProc);
    return 1;
}
