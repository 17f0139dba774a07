// Between the running script (script.cpp), the headless desktop that plays it
// (headless_desktop.cpp) and the desktop selection (desktop.cpp).
#pragma once

#include <cstdint>

#include <winhost/script.h>

namespace winhost {

// The first scripted event not delivered yet, or null; ScriptEventDone moves past it.
const ScriptEvent* NextScriptEvent();
void ScriptEventDone();
uint64_t NextScriptEventTime();  // UINT64_MAX when none is left
uint64_t LastScriptEventTime();  // 0 without events

// Delivers every scripted event whose time has come (headless desktop).
void DeliverDueScriptEvents(uint64_t now);

// Makes the clock tell the current desktop whenever virtual time moves.
void ConnectDesktopToClock();

}  // namespace winhost
