// The title and description of an XMP packet. A packet is RDF in XML; the two properties are
// language alternatives, <dc:title><rdf:Alt><rdf:li xml:lang="x-default">…</rdf:li>…, or, as
// some writers put them, attributes dc:title="…". Only those are looked for, by their text:
// nothing else of the XML is read, and no entity but the five named ones and character
// references is expanded.
#include <string>

#include "photo_text.h"

namespace pic {
namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// XML character data with its references expanded; an unknown or unended one stays as it is.
std::string Unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        size_t end = text.find(';', i);
        if (end == std::string_view::npos || end - i > 12) {
            out += '&';
            continue;
        }
        std::string_view name = text.substr(i + 1, end - i - 1);
        static const std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& [word, c] : kNamed)
            if (name == word) {
                out += c;
                done = true;
            }
        if (!done && name.size() >= 2 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            bool valid = !digits.empty() && digits.size() <= 7;
            for (char c : digits) {
                int d = c >= '0' && c <= '9'          ? c - '0'
                        : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
                if (d < 0) valid = false;
                cp = cp * (hex ? 16 : 10) + uint32_t(d < 0 ? 0 : d);
            }
            if (valid) {
                AppendUtf8(out, cp);
                done = true;
            }
        }
        if (done)
            i = end;
        else
            out += '&';
    }
    return out;
}

// The property's text: the first rdf:li of the element, or the element's own text, or the
// attribute of its name.
std::string PropertyText(std::string_view packet, std::string_view name) {
    const std::string open = "<" + std::string(name);
    const std::string close = "</" + std::string(name) + ">";
    for (size_t at = packet.find(open); at != std::string_view::npos;
         at = packet.find(open, at + 1)) {
        char after = at + open.size() < packet.size() ? packet[at + open.size()] : '\0';
        if (after != '>' && after != ' ' && after != '\t' && after != '\r' && after != '\n')
            continue;  // a longer name that starts alike
        size_t tagEnd = packet.find('>', at);
        size_t end = packet.find(close, at);
        if (tagEnd == std::string_view::npos || end == std::string_view::npos || end < tagEnd)
            return "";
        std::string_view body = packet.substr(tagEnd + 1, end - tagEnd - 1);
        size_t li = body.find("<rdf:li");
        if (li == std::string_view::npos)
            return body.find('<') == std::string_view::npos ? Unescaped(body) : "";
        size_t liEnd = body.find('>', li);
        size_t liClose = body.find("</rdf:li>", li);
        if (liEnd == std::string_view::npos || liClose == std::string_view::npos || liClose < liEnd)
            return "";
        return Unescaped(body.substr(liEnd + 1, liClose - liEnd - 1));
    }
    // As an attribute of rdf:Description.
    const std::string attribute = std::string(name) + "=";
    for (size_t at = packet.find(attribute); at != std::string_view::npos;
         at = packet.find(attribute, at + 1)) {
        if (at == 0 || (packet[at - 1] != ' ' && packet[at - 1] != '\t' && packet[at - 1] != '\n' &&
                        packet[at - 1] != '\r'))
            continue;
        size_t quote = at + attribute.size();
        if (quote >= packet.size() || (packet[quote] != '"' && packet[quote] != '\'')) continue;
        size_t end = packet.find(packet[quote], quote + 1);
        if (end == std::string_view::npos) return "";
        return Unescaped(packet.substr(quote + 1, end - quote - 1));
    }
    return "";
}

}  // namespace

XmpText ReadXmpText(std::string_view packet) {
    XmpText text;
    text.title = CleanLine(PropertyText(packet, "dc:title"));
    text.description = CleanLine(PropertyText(packet, "dc:description"));
    return text;
}

}  // namespace pic
