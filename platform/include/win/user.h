// USER: window classes and windows, messages and the message queue, timers, keyboard and
// mouse input, the cursor, hooks, menus, system metrics and colours, and the modules
// (GetModuleHandle, LoadLibrary, GetProcAddress). Style constants are in <win/styles.h>;
// drawing calls that Windows keeps in USER (GetDC, FillRect, DrawText) are in <win/gdi.h>;
// dialogs, controls and message boxes are in <win/dialog.h>.
// Constants are #defines, so that another header may repeat one with the same text.
#pragma once

#include <win/styles.h>
#include <win/windef.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

// ---- Window messages ---------------------------------------------------------------------

#define WM_NULL 0x0000
// Arrives after WM_NCCREATE, while CreateWindowEx is still running, so the creator does not have
// the handle yet. Returning -1 makes the creation fail.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// Produced while the window has an invalid area, not stored like a posted message. A handler that
// does not validate the area, normally through BeginPaint and EndPaint, gets it again and again.
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// Ends a message loop: GetMessage returns 0 when it takes this one. It belongs to no window, so a
// window procedure does not see it through DispatchMessage.
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
// The single 16-bit form, which packs the control's window and its type into lParam. The separate
// Win32 messages from WM_CTLCOLORMSGBOX on carry the type in the message number instead, so the
// two forms unpack their parameters differently.
#define WM_CTLCOLOR 0x0019
#define WM_WININICHANGE 0x001A
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_COMPACTING 0x0041
// lParam points to a WINDOWPOS that the receiver may still alter. By WM_WINDOWPOSCHANGED the
// change is done, and DefWindowProc derives WM_MOVE and WM_SIZE from that message, so a procedure
// that swallows it stops getting those two.
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// The ten non-client mouse messages stand in the same order as the client ones from WM_MOUSEMOVE,
// so the two sets differ by a constant 0x0160: WM_NCLBUTTONUP 0x00A2 + 0x0160 = 0x0202,
// WM_LBUTTONUP.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// WM_KEYFIRST and WM_KEYLAST bound the keyboard range for the filter arguments of GetMessage and
// PeekMessage. WM_KEYFIRST equals WM_KEYDOWN, so a switch cannot have a case for both.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
// Each of the four WM_SYS key messages is its plain counterpart plus 4: WM_KEYDOWN 0x0100 gives
// 0x0104, and WM_CHAR 0x0102 gives 0x0106.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_SYSTIMER 0x0118
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
// The seven values run without a gap in the order of the Win32 control colour types, so message -
// WM_CTLCOLORMSGBOX gives the type: for WM_CTLCOLORSTATIC, 0x0138 - 0x0132 = 6.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
// The bounds of the client mouse range, for message filters. Both are also real messages: the
// first is WM_MOUSEMOVE and the last WM_MBUTTONDBLCLK.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_DROPFILES 0x0233
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_HOTKEY 0x0312
// Private messages of a window class start here, written as WM_USER + n. Their meaning belongs to
// the class, so the same number sent to another class's window can mean something else.
#define WM_USER 0x0400

// WM_ACTIVATE
#define WA_INACTIVE 0
// Both activating values are non-zero, so testing for non-zero catches activation by mouse as well
// as by other means.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_MOUSEACTIVATE results
#define MA_ACTIVATE 1
// The two ANDEAT results also discard the mouse message that caused the question, so the click
// does not reach the window.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_NCHITTEST results
#define HTERROR (-2)
// Negative, so the result must be kept as a signed value; stored in an unsigned 16-bit variable it
// would become 0xFFFF and no longer compare equal.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// The eight sizing edges and corners are the unbroken run 10 to 17, so a test from HTLEFT to
// HTBOTTOMRIGHT covers them all. HTBORDER, the edge of a window that cannot be sized, lies just
// outside it.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// The low four bits of a WM_SYSCOMMAND wParam are used by the system, so mask before comparing:
// 0xF012 & 0xFFF0 = 0xF010, which is SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150

// Mouse message wParam
#define MK_LBUTTON 0x0001
// These are bits of a mask, not virtual key codes, and the numbers overlap: MK_MBUTTON and
// VK_SHIFT are both 0x10, so neither set can stand in for the other.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// ---- Virtual keys ------------------------------------------------------------------------

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0'..'9' and 'A'..'Z' are their ASCII codes.
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The digits are consecutive, so key - VK_NUMPAD0 gives the digit: 0x67 - 0x60 = 7. They differ
// from the codes of the main row, where '7' is 0x37.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function key n is VK_F1 + n - 1: F10 is 0x70 + 9 = 0x79. Windows reports F10 through
// WM_SYSKEYDOWN, because it activates the menu bar.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Key messages carry the side-neutral VK_SHIFT, VK_CONTROL and VK_MENU in wParam. The left and
// right codes are for asking GetKeyState or GetAsyncKeyState which side is down.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// The character on an OEM key depends on the keyboard layout, so text input should come from
// WM_CHAR and not from these codes.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// Key message lParam bits
#define KF_EXTENDED 0x0100
// These bits apply to the high word of lParam, so shift right by 16 before testing: KF_UP 0x8000
// is bit 31 of the whole value, and KF_REPEAT, set when the key was already down, is bit 30.
#define KF_ALTDOWN 0x2000
#define KF_REPEAT 0x4000
#define KF_UP 0x8000

// ---- Class and window constants ----------------------------------------------------------

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOKEYCVT 0x0100
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

// The cast gives the smallest int, -2147483648, which no sensible coordinate or size equals, so
// CreateWindow can tell a default from a real value.
#define CW_USEDEFAULT ((int)0x80000000)

// Window longs (the 32-bit values) and words (the 16-bit ones); the *PTR forms hold a
// pointer on a 64-bit host.
#define GWL_WNDPROC (-4)
// The system's own fields have negative offsets. Offsets from 0 up address the extra bytes that
// the class asked for in cbWndExtra, so the two can never overlap.
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
// The numbers equal those of the GWL_ forms; what differs is the function they go with. A pointer
// must pass through GetWindowLongPtr and SetWindowLongPtr, since the LONG of the plain calls holds
// only 32 bits.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)

// The DWL_ offsets of dialog windows and DLGWINDOWEXTRA are in <win/dialog.h>.

#define GCL_MENUNAME (-8)
#define GCL_HBRBACKGROUND (-10)
#define GCL_HCURSOR (-12)
#define GCL_HICON (-14)
#define GCL_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCL_STYLE (-26)
// As with windows, these repeat the GCL_ numbers and mark the fields to reach through the Ptr
// calls, whose ULONG_PTR result keeps a whole handle or pointer.
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCLP_WNDPROC (-24)
#define GCW_ATOM (-32)

// ShowWindow
#define SW_HIDE 0
// Several names share a number: 1 is SW_SHOWNORMAL and SW_NORMAL, 3 is SW_SHOWMAXIMIZED and
// SW_MAXIMIZE. A switch can name only one of each pair.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos
#define SWP_NOSIZE 0x0001
// The SWP_NO flags switch parts of the call off, so passing 0 sizes, moves and reorders the
// window. To change the size alone, pass SWP_NOMOVE | SWP_NOZORDER = 0x0006; add SWP_NOACTIVATE to
// leave activation alone too.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION 0x0200
#define HWND_TOP ((HWND)0)
// These are markers and not windows. HWND_TOP and HWND_DESKTOP are both 0, so the parameter they
// are passed to decides the meaning.
#define HWND_BOTTOM ((HWND)1)
// The step through intptr_t widens the negative number to pointer size before the cast, so all 64
// bits are set on a 64-bit host.
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
#define HWND_DESKTOP ((HWND)0)
// Only the low 16 bits are set, so on a 64-bit host this differs from HWND_TOPMOST, which has
// every bit set.
#define HWND_BROADCAST ((HWND)0xffff)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// RedrawWindow
#define RDW_INVALIDATE 0x0001
// The flags come in opposing pairs, such as RDW_INVALIDATE with RDW_VALIDATE and RDW_ERASE with
// RDW_NOERASE. RDW_UPDATENOW adds that painting happens before the call returns.
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200

// ---- Message queue -----------------------------------------------------------------------

#define PM_NOREMOVE 0x0000
// PM_NOREMOVE is 0, so a message stays in the queue unless this bit is given. A loop that peeks
// without it finds the same message each time.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
// The combined masks build on each other: QS_MOUSE is 0x0006, QS_INPUT 0x0007, QS_ALLEVENTS 0x00BF
// and QS_ALLINPUT 0x00FF. The last two differ only in QS_SENDMESSAGE, 0x0040.
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// ---- Hooks -------------------------------------------------------------------------------

#define WH_MSGFILTER (-1)
// The one hook number below zero, so a table indexed by hook number needs an offset of one:
// WH_MSGFILTER at 0 and WH_SHELL at 11, twelve entries in all.
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7
#define WH_HARDWARE 8
#define WH_DEBUG 9
#define WH_SHELL 10

// Codes from here up may be processed. A hook procedure that receives a negative code must hand it
// on to CallNextHookEx without acting on it.
#define HC_ACTION 0
#define HC_GETNEXT 1
#define HC_SKIP 2
#define HC_NOREMOVE 3
#define HC_NOREM HC_NOREMOVE
#define HC_SYSMODALON 4
#define HC_SYSMODALOFF 5

// Message-filter hook codes: a dialog box's loop, a message box, a menu, a scroll bar.
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_MOVE 3
#define MSGF_SIZE 4
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6
#define MSGF_MAINLOOP 8
// Codes from here up are left to programs, which can pass their own to CallMsgFilter from a
// private modal loop.
#define MSGF_USER 4096

// ---- Menus -------------------------------------------------------------------------------

#define MF_INSERT 0x0000
// The five operation bits from the old ChangeMenu call reuse numbers of item flags: MF_CHANGE is
// also MF_HILITE and MF_END (0x0080), MF_APPEND is also MF_OWNERDRAW (0x0100), MF_DELETE is also
// MF_USECHECKBITMAPS (0x0200). The call or data they appear in decides which one is meant.
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
// Zero, so an item argument is taken as a command identifier unless MF_BYPOSITION is given.
// Forgetting that flag makes a position such as 2 be looked up as command 2.
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
// MF_ENABLED, MF_UNCHECKED, MF_STRING and MF_UNHILITE are all 0 and cannot be tested with &. Test
// for the opposite bit instead: an item is enabled when both MF_GRAYED and MF_DISABLED are clear.
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000
#define MF_END 0x0080

// ---- Cursors and icons -------------------------------------------------------------------

#define IDC_ARROW MAKEINTRESOURCE(32512)
// The name is an integer carried in a string pointer, so it must never be read as text. Pass these
// to LoadCursor with a NULL instance, which selects the system's cursors instead of a module's.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

// ---- System metrics ----------------------------------------------------------------------

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
// The numbering jumps from 23 to 28, so a table indexed by these values needs room for the unused
// 24 to 27.
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_PENWINDOWS 41
#define SM_DBCSENABLED 42
#define SM_CMOUSEBUTTONS 43
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME

// ---- System colours ----------------------------------------------------------------------

#define COLOR_SCROLLBAR 0
// A class may give a system colour as its hbrBackground by casting the index plus one:
// COLOR_WINDOW becomes 5 + 1 = 6. The one is added because COLOR_SCROLLBAR is 0 and would look
// like no brush.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

// ---- Modules -----------------------------------------------------------------------------

#define HINSTANCE_ERROR ((HINSTANCE)32)
#define WEP_SYSTEM_EXIT 1
#define WEP_FREE_DLL 0

// ---- Structures --------------------------------------------------------------------------

typedef struct tagMSG {
    // NULL for a message posted to the thread and not to a window. DispatchMessage has no
    // procedure to call for it, so the loop must handle such a message itself.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Milliseconds in 32 bits, which wrap. Compare two times by unsigned subtraction: from
    // 0xFFFFFFF0 to 0x00000010 is 0x20, or 32 ms.
    DWORD time;
    // In screen coordinates, as of when the message was queued; use ScreenToClient for a position
    // in the window.
    POINT pt;
} MSG, *PMSG, *LPMSG, *NPMSG;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    // Extra bytes shared by all windows of the class; cbWndExtra is set aside for each window
    // separately. An uninitialised structure would ask for random amounts, so clear it before
    // filling it in.
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, WNDCLASS, *PWNDCLASS, *LPWNDCLASS, *LPWNDCLASSA;

typedef struct tagWNDCLASSEXA {
    // Set to sizeof(WNDCLASSEX) before the call. It is the first field, so the fields shared with
    // WNDCLASS lie at other offsets and the two types cannot be cast to each other.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, WNDCLASSEX, *PWNDCLASSEX, *LPWNDCLASSEX, *LPWNDCLASSEXA;

typedef struct tagCREATESTRUCTA {
    // The last argument of CreateWindowEx, unchanged. It is how a creator hands its own data to
    // WM_NCCREATE and WM_CREATE.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, the reverse of the argument order of CreateWindow,
    // so filling this in by position would swap them.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, CREATESTRUCT, *LPCREATESTRUCT, *LPCREATESTRUCTA;

typedef struct tagPAINTSTRUCT {
    // The same device context that BeginPaint returns. It is valid until EndPaint, which must get
    // this structure back.
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT, *NPPAINTSTRUCT;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    // Takes a window or one of the HWND_TOP family, and counts only when flags lacks SWP_NOZORDER.
    // In the same way x and y depend on SWP_NOMOVE, and cx and cy on SWP_NOSIZE.
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagNCCALCSIZE_PARAMS {
    // When wParam is TRUE, rgrc[0] holds the proposed window rectangle on entry and must hold the
    // new client rectangle on return. When wParam is FALSE, lParam points to a single RECT and not
    // to this structure.
    RECT rgrc[3];
    WINDOWPOS* lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

extern "C" {

// The program's entry, as a Windows program has it. Declared here so that a program's
// "int PASCAL WinMain(...)" has the C name the start-up code calls.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// ---- Classes -----------------------------------------------------------------------------

ATOM WINAPI RegisterClass(const WNDCLASS* wndClass);
// Unlike the file calls in kernel.h, the plain and A names here are separate functions, not
// macros. Both take the same structure type, so a change to one signature must be made to the
// other.
ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass);
ATOM WINAPI RegisterClassEx(const WNDCLASSEX* wndClass);
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wndClass);
BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL WINAPI GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wndClass);
BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wndClass);
int WINAPI GetClassName(HWND window, LPSTR className, int maxCount);
int WINAPI GetClassNameA(HWND window, LPSTR className, int maxCount);
DWORD WINAPI GetClassLong(HWND window, int index);
DWORD WINAPI SetClassLong(HWND window, int index, LONG value);
ULONG_PTR WINAPI GetClassLongPtr(HWND window, int index);
ULONG_PTR WINAPI SetClassLongPtr(HWND window, int index, LONG_PTR value);
WORD WINAPI GetClassWord(HWND window, int index);

// ---- Windows -----------------------------------------------------------------------------

HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                           int y, int width, int height, HWND parent, HMENU menu,
                           HINSTANCE instance, LPVOID param);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
// CreateWindowEx without the leading exStyle. It is a function here, where the Windows headers
// make it a macro, so its address can be taken.
HWND WINAPI CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND WINAPI CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL WINAPI DestroyWindow(HWND window);
LRESULT WINAPI DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Call a procedure saved by subclassing through this and not directly, since Windows may return a
// handle in place of the procedure's address.
LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                              LPARAM lParam);
LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam);

LONG WINAPI GetWindowLong(HWND window, int index);
LONG WINAPI GetWindowLongA(HWND window, int index);
LONG WINAPI SetWindowLong(HWND window, int index, LONG value);
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);
LONG_PTR WINAPI GetWindowLongPtr(HWND window, int index);
LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index);
// Returns the previous value. A result of 0 can mean a failure or an old value of 0; clear the
// last error before the call to tell the two apart.
LONG_PTR WINAPI SetWindowLongPtr(HWND window, int index, LONG_PTR value);
LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
WORD WINAPI GetWindowWord(HWND window, int index);
WORD WINAPI SetWindowWord(HWND window, int index, WORD value);

BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsChild(HWND parent, HWND window);
HWND WINAPI GetParent(HWND window);
HWND WINAPI SetParent(HWND child, HWND newParent);
HWND WINAPI GetDesktopWindow(void);
HWND WINAPI GetWindow(HWND window, UINT command);
HWND WINAPI GetTopWindow(HWND window);
HWND WINAPI GetNextWindow(HWND window, UINT command);
HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName);
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);
HWND WINAPI WindowFromPoint(POINT point);
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);
int WINAPI GetDlgCtrlID(HWND window);
HTASK WINAPI GetWindowTask(HWND window);
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);

BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
// Converts count points in place; a NULL window stands for the screen. A RECT can be passed as two
// points, so that one call converts both corners.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Takes the wanted client rectangle and grows it to the window rectangle. The menu flag allows for
// a bar of one row, so a menu that wraps leaves the client area shorter than asked.
BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI BringWindowToTop(HWND window);
BOOL WINAPI ShowWindow(HWND window, int showCommand);
BOOL WINAPI IsWindowVisible(HWND window);
BOOL WINAPI IsIconic(HWND window);
BOOL WINAPI IsZoomed(HWND window);
BOOL WINAPI EnableWindow(HWND window, BOOL enable);
BOOL WINAPI IsWindowEnabled(HWND window);

BOOL WINAPI SetWindowText(HWND window, LPCSTR text);
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
// maxCount includes the NUL, while GetWindowTextLength leaves it out. For a text of length 5, pass
// a buffer of 6.
int WINAPI GetWindowText(HWND window, LPSTR text, int maxCount);
int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount);
int WINAPI GetWindowTextLength(HWND window);
int WINAPI GetWindowTextLengthA(HWND window);

// Painting (the device contexts themselves come from <win/gdi.h>).
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
// Sends WM_PAINT straight to the window procedure when there is something to paint, so the handler
// runs before this returns and the queue is bypassed.
BOOL WINAPI UpdateWindow(HWND window);
BOOL WINAPI RedrawWindow(HWND window, const RECT* update, HRGN region, UINT flags);
BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Validates the update area, which is what ends the WM_PAINT. Each call needs a matching EndPaint,
// even when nothing is drawn.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);

// Activation and focus.
HWND WINAPI GetActiveWindow(void);
HWND WINAPI SetActiveWindow(HWND window);
HWND WINAPI GetForegroundWindow(void);
BOOL WINAPI SetForegroundWindow(HWND window);
HWND WINAPI GetFocus(void);
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetCapture(void);
// Sends mouse input to one window even while the cursor is outside it. Pair it with
// ReleaseCapture, usually on the button's release, or other windows go on missing their input.
HWND WINAPI SetCapture(HWND window);
BOOL WINAPI ReleaseCapture(void);

// ---- Messages ----------------------------------------------------------------------------

LRESULT WINAPI SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns without waiting for the message to be handled, so a pointer in its parameters must
// outlive the caller. SendMessage returns only after the procedure has run, so it may point to
// local data.
BOOL WINAPI PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
// Returns 0 for WM_QUIT, and Win32 allows -1 for an error, so loop while the result is greater
// than 0. A filter of 0 and 0 lets every message through.
BOOL WINAPI GetMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL WINAPI PeekMessage(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL WINAPI WaitMessage(void);
// Turns key-down messages into WM_CHAR and the like by posting a new message, and leaves msg as it
// was. It belongs before DispatchMessage; without it a window gets keys but no characters.
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
UINT WINAPI RegisterWindowMessage(LPCSTR text);
UINT WINAPI RegisterWindowMessageA(LPCSTR text);
BOOL WINAPI InSendMessage(void);
// Packs x in the low word and y in the high word. Take each as a signed 16-bit value, since screen
// coordinates can be negative.
DWORD WINAPI GetMessagePos(void);
LONG WINAPI GetMessageTime(void);
DWORD WINAPI GetQueueStatus(UINT flags);
BOOL WINAPI GetInputState(void);

// ---- Timers ------------------------------------------------------------------------------

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

// ---- Keyboard, mouse and cursor ----------------------------------------------------------

SHORT WINAPI GetKeyState(int virtualKey);
// Reads the key as it is now, while GetKeyState goes by the messages the program has already
// taken. In both, a negative result means that the key is down.
SHORT WINAPI GetAsyncKeyState(int virtualKey);
BOOL WINAPI GetKeyboardState(LPBYTE state);
BOOL WINAPI GetCursorPos(LPPOINT point);
BOOL WINAPI SetCursorPos(int x, int y);
HCURSOR WINAPI SetCursor(HCURSOR cursor);
HCURSOR WINAPI GetCursor(void);
// Moves a counter up or down; the cursor shows while it is 0 or more. Each hide needs its own
// show, or the cursor stays hidden.
int WINAPI ShowCursor(BOOL show);
HCURSOR WINAPI LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL WINAPI ClipCursor(const RECT* rect);
BOOL WINAPI SwapMouseButton(BOOL swap);
UINT WINAPI GetDoubleClickTime(void);

// ---- Hooks and procedure instances -------------------------------------------------------

HHOOK WINAPI SetWindowsHook(int idHook, HOOKPROC proc);
BOOL WINAPI UnhookWindowsHook(int idHook, HOOKPROC proc);
LRESULT WINAPI DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* nextHook);
HHOOK WINAPI SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE instance, DWORD threadId);
BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);
// Passes the event to the next hook in the chain. A procedure that leaves this out cuts off the
// hooks installed before it.
LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL WINAPI CallMsgFilter(LPMSG msg, int code);
BOOL WINAPI CallMsgFilterA(LPMSG msg, int code);
// 16-bit Windows made a callable instance of a procedure for its data segment; here a
// procedure is already callable, so the instance is the procedure itself.
FARPROC WINAPI MakeProcInstance(FARPROC proc, HINSTANCE instance);
void WINAPI FreeProcInstance(FARPROC proc);

// ---- Menus -------------------------------------------------------------------------------

HMENU WINAPI CreateMenu(void);
HMENU WINAPI CreatePopupMenu(void);
// Also destroys the submenus attached to the menu. A menu set on a window goes with that window,
// so destroy by hand only those that are not.
BOOL WINAPI DestroyMenu(HMENU menu);
BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL WINAPI InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL WINAPI ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem);
BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
// Detaches an item but leaves its submenu alive for reuse, whereas DeleteMenu destroys the submenu
// as well.
BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags);
HMENU WINAPI GetMenu(HWND window);
BOOL WINAPI SetMenu(HWND window, HMENU menu);
// Needed after changing the items of a window's menu bar, since the change alone does not redraw
// the bar.
BOOL WINAPI DrawMenuBar(HWND window);
HMENU WINAPI GetSubMenu(HMENU menu, int position);
// Gives (UINT)-1 for an item that opens a submenu, because such an item has no command identifier.
UINT WINAPI GetMenuItemID(HMENU menu, int position);
int WINAPI GetMenuItemCount(HMENU menu);
int WINAPI GetMenuString(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags);
int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags);
UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags);
HMENU WINAPI GetSystemMenu(HWND window, BOOL revert);
BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL WINAPI IsMenu(HMENU menu);

// ---- System metrics, colours and rectangles ----------------------------------------------

int WINAPI GetSystemMetrics(int index);
DWORD WINAPI GetSysColor(int index);
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL WINAPI SetRectEmpty(LPRECT rect);
BOOL WINAPI CopyRect(LPRECT dest, const RECT* source);
BOOL WINAPI IsRectEmpty(const RECT* rect);
// The right and bottom edges are outside: for a rectangle from 0,0 to 10,10 the point 9,9 is in
// and 10,10 is not.
BOOL WINAPI PtInRect(const RECT* rect, POINT point);
BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
// Moves every edge outwards, so the width grows by twice dx: 10 to 20 with dx 3 becomes 7 to 23,
// from 10 wide to 16. Negative values shrink it.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
// When the two do not overlap, the result is FALSE and dest becomes empty. UnionRect differs in
// ignoring an empty source, so it does not stretch towards 0,0.
BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL WINAPI UnionRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL WINAPI EqualRect(const RECT* a, const RECT* b);

// ---- Modules -----------------------------------------------------------------------------

HMODULE WINAPI GetModuleHandle(LPCSTR moduleName);
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
DWORD WINAPI GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
int WINAPI GetModuleUsage(HINSTANCE instance);
// A library's instance, or NULL when it cannot be found or its LibMain refused the load.
HINSTANCE WINAPI LoadLibrary(LPCSTR libFileName);
HINSTANCE WINAPI LoadLibraryA(LPCSTR libFileName);
// Balances one successful LoadLibrary. Addresses from GetProcAddress must not be called once the
// library has been unloaded.
BOOL WINAPI FreeLibrary(HINSTANCE library);
// By name, or by ordinal given as MAKEINTRESOURCE(ordinal).
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);

}  // extern "C"

#pragma GCC visibility pop
