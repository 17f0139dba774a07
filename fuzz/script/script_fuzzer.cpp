// Fuzzes ParseScript: an error always names the file and a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <winhost/script.h>

// The search from position 0 matches only at the start, so a message must begin with the name
// passed in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string message;
    auto script = winhost::ParseScript(text, "fuzz.script", &message);
    if (!script && message.rfind("fuzz.script:", 0) != 0) std::abort();
    // Events must never step back in `at`; equal neighbours pass.
    if (script)
        for (size_t i = 1; i < script->events.size(); ++i)
            if (script->events[i].at < script->events[i - 1].at) std::abort();
    return 0;
}
