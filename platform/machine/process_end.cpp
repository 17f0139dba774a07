// The immediate end of the process (ExitProcess, a run that cannot go on) and what runs first.
#include <winhost/process_end.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace winhost {
namespace {

// Never destroyed: the hooks may be asked for after static destructors have run.
std::vector<void (*)()>& Hooks() {
    static auto* hooks = new std::vector<void (*)()>;
    return *hooks;
}

}  // namespace

void AtProcessEnd(void (*hook)()) {
    Hooks().push_back(hook);
}

void EndProcessNow(int status) {
    std::fflush(nullptr);
    std::vector<void (*)()>& hooks = Hooks();
    while (!hooks.empty()) {
        void (*hook)() = hooks.back();
        hooks.pop_back();
        hook();
    }
    std::_Exit(status);
}

}  // namespace winhost
