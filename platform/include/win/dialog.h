// Dialogs, their controls, message boxes and the resource loaders (string tables, icons,
// version blocks, raw resources). The style constants the resource scripts also use are
// in <win/styles.h>.
#pragma once

#include <win/windef.h>
#include <win/styles.h>
#include <win/user.h>

#pragma GCC visibility push(default)  // what libwinhost.so exports (exported_symbols.txt)

// ---- resources ----------------------------------------------------------------------

#define RT_CURSOR MAKEINTRESOURCE(1)
// These are small integers in the shape of string pointers, so a resource type or name must be
// checked for being a number before it is read as text.
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
// A group resource is the directory of sizes for one cursor or icon, and its type is the single
// image's type plus 11: cursor 1 becomes 12, icon 3 becomes 14.
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// The predefined icons belong to the system and not to a program's resources, so LoadIcon takes
// them with a null instance.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
// Newer names for the same icons, so the two spellings cannot be told apart at run time.
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// The fixed part of a version resource, which VerQueryValue gives for the sub-block "\\". It is
// read straight from the resource bytes, so the order and width of the thirteen fields must stay
// as they are.
typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    // Tells which bits of dwFileFlags are meaningful; mask with it before testing a flag.
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

extern "C" {
// The names with and without the A are both declared as functions rather than one being a macro
// for the other, so each needs its own definition. `bufferMax` counts the terminator.
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
int WINAPI LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HICON WINAPI LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL WINAPI DestroyIcon(HICON icon);

// The calls form a chain: FindResource gives an HRSRC, LoadResource turns it into a handle, and
// LockResource turns that into a pointer. SizeofResource takes the HRSRC, not the loaded handle.
// Note that the name comes before the type.
HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC WINAPI FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
LPVOID WINAPI LockResource(HGLOBAL resource);
BOOL WINAPI FreeResource(HGLOBAL resource);
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);

// Used in order: ask for the size, allocate that much, fill it, then query it. VerQueryValue
// returns pointers into the caller's block, so the block must outlive them.
DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
BOOL WINAPI GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
DWORD WINAPI GetFileVersionInfoSize(LPCSTR file, LPDWORD handle);
BOOL WINAPI GetFileVersionInfo(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
BOOL WINAPI VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
}

// ---- dialog messages ------------------------------------------------------------------
// The window messages dialogs get (WM_INITDIALOG, WM_COMMAND, WM_CTLCOLOR*, ...) are
// <win/user.h>'s.

#define DM_GETDEFID 0x0400
// Dialog messages start at 0x0400, the value of WM_USER, so other window classes may use the same
// numbers for their own purposes. Send them to dialogs only.
#define DM_SETDEFID 0x0401
// Found in the high word of the DM_GETDEFID reply when there is a default button; the low word is
// then its id.
#define DC_HASDEFID 0x534B

// Bits a control combines in its answer to WM_GETDLGCODE, telling the dialog which keys it wants
// for itself and what kind of control it is.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS under a second name.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Indexes for GetWindowLong and SetWindowLong on a dialog. A dialog procedure that must return a
// message result stores it at DWL_MSGRESULT, because its own return value just says whether it
// handled the message.
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
// The extra window bytes that a private dialog class has to reserve.
#define DLGWINDOWEXTRA 30

// ---- buttons --------------------------------------------------------------------------

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
// The low two bits are one value, the check state, while BST_PUSHED and BST_FOCUS are separate
// flags that BM_GETSTATE adds. A state of 0x0009 is a checked button with the focus, so mask with
// 3 before comparing.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
// Notification codes reach the parent with WM_COMMAND. Zero is also what a menu choice carries, so
// the control handle in lParam tells the two apart.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5

// ---- statics ----------------------------------------------------------------------------

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STN_CLICKED 0

// ---- edits ------------------------------------------------------------------------------

#define EM_GETSEL 0x00B0
// A start of 0 with an end of -1 selects the whole text.
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_REPLACESEL 0x00C2
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5
// Notifications from the edit to its parent, numbered apart from the EM_ messages that are sent to
// it.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---- list boxes ---------------------------------------------------------------------------

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
// LB_SETSEL is for list boxes with multiple selection, LB_SETCURSEL for those with a single one.
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_DIR 0x018D
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_OKAY 0
// Returned in place of an index or count, for example when nothing is selected, so test for it
// before using the reply as an index.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- combo boxes ----------------------------------------------------------------------------

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
// Differs from the list box code, which is -2, so the two cannot share one constant.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
// Combo and list box codes do not line up: 4 is LBN_SETFOCUS but CBN_KILLFOCUS. A handler must
// know which kind of control sent the code.
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
// Tells that the choice in the list was accepted, while CBN_SELENDCANCEL tells that it was
// abandoned.
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- scroll bars ------------------------------------------------------------------------------

#define SB_HORZ 0
#define SB_VERT 1
// Means that the window passed in is itself a scroll bar control; SB_HORZ and SB_VERT mean the
// bars on a window's edge.
#define SB_CTL 2
#define SB_BOTH 3
// From here on the values are scroll requests, not bars, and the numbers start again at 0.
// Horizontal and vertical names share values, as the message, WM_HSCROLL or WM_VSCROLL, gives the
// direction.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
// Sent repeatedly while the thumb is dragged; SB_THUMBPOSITION comes once it is let go.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_GETRANGE 0x00E3

// ---- message boxes --------------------------------------------------------------------------

#define MB_OK 0x00000000L
// A message box type takes one value from each group, combined with OR. MB_YESNO,
// MB_ICONEXCLAMATION and MB_DEFBUTTON2 make 0x134, from which MB_TYPEMASK gets back 4.
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// Values within a group are numbers, not flags: this one contains the bits of both MB_ICONHAND and
// MB_ICONQUESTION. Mask with MB_ICONMASK and compare, rather than testing a bit.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_MODEMASK 0x00003000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// ---- the calls ----------------------------------------------------------------------------

// Templates in memory are packed on 16-bit boundaries: 18 bytes each, as in a resource.
#pragma pack(push, 2)
typedef struct {
    // The fields add up to 4 + 4 + 2 + 4 * 2 = 18 bytes. Without the packing the compiler would
    // pad to 20 and what follows the header would be read from the wrong place.
    DWORD style;
    DWORD dwExtendedStyle;
    // The number of item templates that follow the header. The menu, class and title come in
    // between with variable length, so the items have to be found by walking the data.
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, *LPDLGTEMPLATE;
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    // Position and size are in dialog units, which scale with the dialog's font; MapDialogRect
    // turns them into pixels.
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE, *LPDLGITEMTEMPLATE;
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;

extern "C" {
// Modal: the call returns when the dialog procedure calls EndDialog, with the result given there.
// `initParam` arrives as the lParam of WM_INITDIALOG.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam);
INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate,
                                       HWND owner, DLGPROC dialogProc, LPARAM initParam);
// Modeless: returns the window at once. The program's own message loop then has to pass messages
// through IsDialogMessage for Tab and the arrow keys to work, and the dialog is closed with
// DestroyWindow, not EndDialog.
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam);
HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate,
                                       HWND owner, DLGPROC dialogProc, LPARAM initParam);
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A nonzero result means the message has been dealt with and must not be translated or dispatched
// again.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG message);
HWND WINAPI GetDlgItem(HWND dialog, int id);
UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferMax);
BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
// A result of 0 may be a real zero or a failure; `translated` tells which.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
// Checks one button and clears the others in the id range, so the ids of a radio group need to be
// consecutive.
BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
// Width in the low word and height in the high word, for the system font. A horizontal dialog unit
// is a quarter of that width, a vertical one an eighth of the height.
LONG WINAPI GetDialogBaseUnits(void);

// `bar` takes SB_HORZ, SB_VERT or SB_CTL.
int WINAPI SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int WINAPI GetScrollPos(HWND window, int bar);
BOOL WINAPI SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minimum, LPINT maximum);

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The names without the A, as the 16-bit programs call them.
INT_PTR WINAPI DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner,
                              DLGPROC dialogProc, LPARAM initParam);
// The forms without Param pass 0 as the initial parameter.
INT_PTR WINAPI DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
INT_PTR WINAPI DialogBoxA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
INT_PTR WINAPI DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner,
                                      DLGPROC dialogProc, LPARAM initParam);
HWND WINAPI CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner,
                              DLGPROC dialogProc, LPARAM initParam);
HWND WINAPI CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
HWND WINAPI CreateDialogA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
LRESULT WINAPI DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI IsDialogMessage(HWND dialog, LPMSG message);
UINT WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferMax);
BOOL WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text);
LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the MB_ICON values of a message box to choose the sound.
BOOL WINAPI MessageBeep(UINT type);
}

#pragma GCC visibility pop
