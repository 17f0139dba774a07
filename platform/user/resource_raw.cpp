// FindResource, LoadResource, LockResource, SizeofResource: resources straight from the
// module image. A loaded resource is the image's own bytes, so it never needs freeing.
#include <win/dialog.h>

#include "resource_file.h"

extern "C" {

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    if (!name || !type) return nullptr;
    const auto* entry = winhost::FindModuleResource(module, winhost::ResourceNameFrom(type),
                                                    winhost::ResourceNameFrom(name));
    return reinterpret_cast<HRSRC>(const_cast<winhost::ResourceEntry*>(entry));
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
    if (!resource) return nullptr;
    const auto* entry = reinterpret_cast<const winhost::ResourceEntry*>(resource);
    // A resource of no bytes still loads; its pointer is never read through.
    return const_cast<uint8_t*>(entry->data);
}

LPVOID WINAPI LockResource(HGLOBAL resource) {
    return resource;
}

BOOL WINAPI FreeResource(HGLOBAL) {
    return FALSE;
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
    if (!resource) return 0;
    return reinterpret_cast<const winhost::ResourceEntry*>(resource)->size;
}

}  // extern "C"
