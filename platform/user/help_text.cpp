// The help service's file form: topics introduced by "@topic NUMBER TITLE" lines.
#include <winhost/help_text.h>

namespace winhost {
namespace {

// Ten digits are enough for the largest 32-bit number and cannot overflow the 64-bit sum, so
// 4294967296 gets through the loop and is refused by the range test.
bool ReadContext(std::string_view digits, uint32_t* context) {
    if (digits.empty() || digits.size() > 10) return false;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > UINT32_MAX) return false;
    *context = uint32_t(value);
    return true;
}

void EndTopic(HelpTopic& topic) {
    while (!topic.text.empty() && (topic.text.back() == '\n' || topic.text.back() == ' '))
        topic.text.pop_back();
}

}  // namespace

std::optional<HelpText> ParseHelpText(std::string_view bytes) {
    if (bytes.size() > kHelpTextLimit || bytes.find('\0') != std::string_view::npos)
        return std::nullopt;
    HelpText help;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Such lines are dropped inside a topic too, so no line of its text can start with this
        // character.
        if (!line.empty() && line.front() == '#') continue;
        if (line.substr(0, 7) == "@topic ") {
            std::string_view rest = line.substr(7);
            size_t blank = rest.find(' ');
            HelpTopic topic;
            // Without a blank the whole rest is the number, so "@topic 12" gives context 12 and an
            // empty title. Two blanks after "@topic" leave no digits, and the whole text is
            // refused.
            if (!ReadContext(rest.substr(0, blank), &topic.context)) return std::nullopt;
            if (blank != std::string_view::npos) topic.title = std::string(rest.substr(blank + 1));
            if (!help.topics.empty()) EndTopic(help.topics.back());
            help.topics.push_back(std::move(topic));
            continue;
        }
        if (help.topics.empty()) {
            if (line.find_first_not_of(' ') == std::string_view::npos) continue;
            return std::nullopt;  // text before the first topic: not a help text of ours
        }
        std::string& text = help.topics.back().text;
        // Skips empty lines ahead of a topic's text but keeps those within it; EndTopic trims the
        // ones at the end.
        if (!text.empty() || !line.empty()) {
            text += line;
            text += '\n';
        }
    }
    if (help.topics.empty()) return std::nullopt;
    EndTopic(help.topics.back());
    return help;
}

// The first of several topics with the same number wins, and an unknown number gives the first
// topic. The help must have a topic, as ParseHelpText ensures, and must outlive the returned
// reference.
const HelpTopic& TopicFor(const HelpText& help, uint32_t context) {
    for (const HelpTopic& topic : help.topics)
        if (topic.context == context) return topic;
    return help.topics.front();
}

}  // namespace winhost
