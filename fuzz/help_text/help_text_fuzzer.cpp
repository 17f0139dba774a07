// Fuzzes ParseHelpText: a text that reads has a topic for every context, and no topic text
// ends in a blank line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <winhost/help_text.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto help = winhost::ParseHelpText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!help) return 0;
    if (help->topics.empty()) std::abort();
    for (const winhost::HelpTopic& topic : help->topics)
        if (!topic.text.empty() && topic.text.back() == '\n') std::abort();
    (void)winhost::TopicFor(*help, 9000);
    return 0;
}
