/*
 * Cuts a caption template into pieces of text and fields, then joins the ones that have something
 * to show. Pieces already puts each field's value in place, so FormatCaption only has to find the
 * first and last field with a value and choose the separators between them. Nothing is kept
 * between calls.
 */
#include "slideshow/caption_template.h"

#include <vector>

namespace {

struct Piece {
    bool field;        // a known field, else text
    std::string text;  // the text, or the field's value
};

// The whole name must match in lower case, without blanks: {Date} and { date } are unknown. Null
// tells Pieces to keep the braces as text.
const std::string* FieldNamed(std::string_view name, const CaptionFields& fields) {
    if (name == "name") return &fields.name;
    if (name == "folder") return &fields.folder;
    if (name == "path") return &fields.path;
    if (name == "date") return &fields.date;
    if (name == "camera") return &fields.camera;
    if (name == "title") return &fields.title;
    return nullptr;
}

// The template as text and fields, neighbouring text joined into one piece.
std::vector<Piece> Pieces(std::string_view text, const CaptionFields& fields) {
    std::vector<Piece> pieces;
    auto addText = [&](std::string_view part) {
        if (part.empty()) return;
        if (pieces.empty() || pieces.back().field)
            pieces.push_back({false, std::string(part)});
        else
            pieces.back().text += part;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find('{', at);
        // Without an opening brace, close becomes npos as well, so one test covers plain text and
        // an unclosed brace; both are kept to the end of the template.
        size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            addText(text.substr(at));
            break;
        }
        addText(text.substr(at, open - at));
        // The first closing brace ends the name, so {x{name} is a single unknown name and stays as
        // typed.
        const std::string* value = FieldNamed(text.substr(open + 1, close - open - 1), fields);
        if (value)
            pieces.push_back({true, *value});
        else
            addText(text.substr(open, close - open + 1));
        at = close + 1;
    }
    return pieces;
}

std::string Trimmed(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

std::string FormatCaption(std::string_view captionTemplate, const CaptionFields& fields) {
    std::vector<Piece> pieces = Pieces(captionTemplate, fields);
    // The piece count stands for "none found", as no index can reach it.
    size_t first = pieces.size(), last = pieces.size(), known = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].field) continue;
        ++known;
        if (pieces[i].text.empty()) continue;
        if (first == pieces.size()) first = i;
        last = i;
    }
    if (known == 0) return Trimmed(std::string(captionTemplate));
    if (first == pieces.size()) return "";
    // The text before the template's first field and after its last; between two fields that
    // show, the text that follows the first of them (the text after a field without a value
    // goes with it).
    std::string caption = pieces[0].field ? "" : pieces[0].text;
    // Set once a text is taken and cleared only by a field that shows. With name a.jpg, no title
    // and folder Rome, {name} - {title} - {folder} gives a.jpg - Rome: the empty title leaves the
    // flag set, so the second dash is skipped.
    bool separatorTaken = false;
    for (size_t i = first; i <= last; ++i) {
        if (pieces[i].field) {
            if (pieces[i].text.empty()) continue;
            caption += pieces[i].text;
            separatorTaken = false;
        } else if (!separatorTaken) {
            caption += pieces[i].text;
            separatorTaken = true;
        }
    }
    // The closing text stays even when the last field is empty: {name} - {title} end without a
    // title gives a.jpg end.
    if (!pieces.back().field && pieces.size() > 1) caption += pieces.back().text;
    return Trimmed(caption);
}

// A plain search for the exact spellings FieldNamed knows. A new field whose value comes from
// inside the picture file must be added in both places.
bool CaptionReadsPicture(std::string_view captionTemplate) {
    for (std::string_view field : {"{date}", "{camera}", "{title}"})
        if (captionTemplate.find(field) != std::string_view::npos) return true;
    return false;
}
