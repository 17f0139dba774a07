// Procedure instances are handed around as FARPROC and called back as the procedure kind
// they are; the conversion goes through a plain function pointer so that it states that.
#pragma once

template <typename To, typename From>
To ProcCast(From procedure) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(procedure));
}
