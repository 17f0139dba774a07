// The Save As dialog in wide characters, so that a name the user types that the ANSI code
// page cannot spell reaches the program as a stand-in the layer's file calls map back,
// rather than as question marks no file call can use.
#include "save_dialog.h"

#include <string>
#include <vector>

#include "wide_names.h"

namespace win16 {
namespace {

// The filter's pairs of texts, each ended by a NUL and the list by another.
std::wstring WideFilter(const char* filter) {
    std::wstring wide;
    if (filter == nullptr) return wide;
    for (const char* text = filter; *text != '\0'; text += lstrlenA(text) + 1) {
        wide += WideOf(text);
        wide += L'\0';
    }
    wide += L'\0';
    return wide;
}

// Calls the wide dialog cannot stand in for: the program's hook or template sees the
// structure itself, and several files come back as a list.
constexpr DWORD kNeedsAnsiDialog =
    OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE | OFN_ALLOWMULTISELECT;

}  // namespace

bool CanSaveThroughWide(const OPENFILENAMEA* ofn) {
    return ofn != nullptr && (ofn->Flags & kNeedsAnsiDialog) == 0 &&
           ofn->lpstrCustomFilter == nullptr && ofn->lpstrFile != nullptr && ofn->nMaxFile > 0;
}

BOOL SaveThroughWide(LPOPENFILENAMEA ofn) {
    OPENFILENAMEW wide = {};
    wide.lStructSize = sizeof wide;
    wide.hwndOwner = ofn->hwndOwner;
    wide.hInstance = ofn->hInstance;
    std::wstring filter = WideFilter(ofn->lpstrFilter);
    wide.lpstrFilter = ofn->lpstrFilter != nullptr ? filter.c_str() : nullptr;
    wide.nFilterIndex = ofn->nFilterIndex;
    std::vector<wchar_t> file(MAX_PATH > ofn->nMaxFile ? MAX_PATH : ofn->nMaxFile, L'\0');
    std::wstring initial = WideOf(ofn->lpstrFile);
    initial.copy(file.data(), file.size() - 1);
    wide.lpstrFile = file.data();
    wide.nMaxFile = static_cast<DWORD>(file.size());
    std::wstring folder = ofn->lpstrInitialDir ? WideOf(ofn->lpstrInitialDir) : L"";
    wide.lpstrInitialDir = ofn->lpstrInitialDir ? folder.c_str() : nullptr;
    std::wstring title = ofn->lpstrTitle ? WideOf(ofn->lpstrTitle) : L"";
    wide.lpstrTitle = ofn->lpstrTitle ? title.c_str() : nullptr;
    std::wstring extension = ofn->lpstrDefExt ? WideOf(ofn->lpstrDefExt) : L"";
    wide.lpstrDefExt = ofn->lpstrDefExt ? extension.c_str() : nullptr;
    wide.Flags = ofn->Flags;
    wide.lCustData = ofn->lCustData;

    BOOL chosen = GetSaveFileNameW(&wide);
    ofn->nFilterIndex = wide.nFilterIndex;
    ofn->Flags = wide.Flags;
    if (!chosen) return FALSE;

    std::wstring name(file.data());
    std::string ansi;
    if (!SpellAnsi(name, &ansi)) ansi = StandInFor(name);
    if (ansi.size() + 1 > ofn->nMaxFile) return FALSE;
    lstrcpynA(ofn->lpstrFile, ansi.c_str(), static_cast<int>(ofn->nMaxFile));

    size_t slash = ansi.find_last_of('\\');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = ansi.find_last_of('.');
    ofn->nFileOffset = static_cast<WORD>(start);
    ofn->nFileExtension =
        static_cast<WORD>(dot == std::string::npos || dot < start ? ansi.size() : dot + 1);
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0)
        lstrcpynA(ofn->lpstrFileTitle, ansi.c_str() + start, static_cast<int>(ofn->nMaxFileTitle));
    return TRUE;
}

}  // namespace win16
