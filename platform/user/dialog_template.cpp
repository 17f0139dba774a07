/*
 * Decodes the packed little-endian bytes of a dialog template, in the plain or the extended
 * layout, into one DialogTemplate. A single Reader walks the bytes from front to back, and the
 * first field that does not fit makes ReadDialogTemplate drop the whole result. The fields carry
 * no tags, so the order of the reads is the format: header, menu, class, caption, optional font,
 * then the items.
 */
#include "dialog_template.h"

#include <win/styles.h>

namespace winhost {
namespace {

// A cursor over bytes it does not own. After a false the caller must stop: Dword, for one, may
// already have taken its low half.
class Reader {
  public:
    Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    bool Word(uint16_t* out) {
        // AlignDword can leave at_ beyond size_, so that is tested before the subtraction, which
        // would otherwise wrap to a huge value.
        if (at_ > size_ || size_ - at_ < 2) return false;
        *out = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool Dword(uint32_t* out) {
        uint16_t low, high;
        if (!Word(&low) || !Word(&high)) return false;
        *out = low | (static_cast<uint32_t>(high) << 16);
        return true;
    }
    // Sign-extends the word, so 0xFFFE reads as -2 and coordinates may be negative.
    bool Short(int* out) {
        uint16_t value;
        if (!Word(&value)) return false;
        *out = static_cast<int16_t>(value);
        return true;
    }
    bool Text(std::string* out) {
        auto text = ReadUtf16Z(bytes_, size_, &at_);
        if (!text) return false;
        *out = *text;
        return true;
    }
    // A menu, class or title field: 0 (none), 0xFFFF and a number, or a text.
    bool NameOrOrdinal(uint16_t* ordinal, std::string* text) {
        uint16_t first;
        // Only peeks at the first word: when a text starts here, that word is its first character
        // and Text has to read it again.
        if (at_ > size_ || size_ - at_ < 2) return false;
        first = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        *ordinal = 0;
        // Both outputs are reset because the caller reuses one ordinal for many fields and tests
        // it against 0 after each.
        text->clear();
        if (first == 0) {
            at_ += 2;
            return true;
        }
        if (first == 0xFFFF) {
            at_ += 2;
            return Word(ordinal);
        }
        return Text(text);
    }
    bool Bytes(size_t count, std::vector<uint8_t>* out) {
        if (at_ > size_ || size_ - at_ < count) return false;
        out->assign(bytes_ + at_, bytes_ + at_ + count);
        at_ += count;
        return true;
    }
    // Rounds up to a multiple of four counted from the start of the template, not from the memory
    // address: 5 becomes 8, and 8 stays.
    void AlignDword() { at_ = (at_ + 3) & ~size_t{3}; }
    size_t offset() const { return at_; }

  private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

const char* PredefinedClass(uint16_t atom) {
    switch (atom) {
        case 0x80:
            return "BUTTON";
        case 0x81:
            return "EDIT";
        case 0x82:
            return "STATIC";
        case 0x83:
            return "LISTBOX";
        case 0x84:
            return "SCROLLBAR";
        case 0x85:
            return "COMBOBOX";
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<DialogTemplate> ReadDialogTemplate(const uint8_t* bytes, size_t size) {
    if (!bytes) return std::nullopt;
    Reader in(bytes, size);
    DialogTemplate dialog;
    uint16_t version = 0, signature = 0;
    // Looks at the first two words without moving the Reader, since in the plain layout they are
    // the style. Under four bytes both stay 0, and the plain branch then fails on its first read.
    if (size >= 4) {
        version = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
        signature = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
    }
    dialog.extended = version == 1 && signature == 0xFFFF;
    uint16_t count = 0;
    if (dialog.extended) {
        uint32_t helpId;
        uint16_t skip;
        // Steps over the two words already examined and the help id. The extended layout puts
        // exStyle before style, the reverse of the plain one.
        if (!in.Word(&skip) || !in.Word(&skip) || !in.Dword(&helpId) ||
            !in.Dword(&dialog.exStyle) || !in.Dword(&dialog.style))
            return std::nullopt;
    } else {
        if (!in.Dword(&dialog.style) || !in.Dword(&dialog.exStyle)) return std::nullopt;
    }
    if (!in.Word(&count) || !in.Short(&dialog.x) || !in.Short(&dialog.y) || !in.Short(&dialog.cx) ||
        !in.Short(&dialog.cy))
        return std::nullopt;
    uint16_t ordinal;
    std::string text;
    if (!in.NameOrOrdinal(&ordinal, &text)) return std::nullopt;
    dialog.menu = ResourceName{ordinal, text};
    if (!in.NameOrOrdinal(&ordinal, &dialog.className)) return std::nullopt;
    if (ordinal != 0) dialog.className = "#" + std::to_string(ordinal);
    if (!in.Text(&dialog.caption)) return std::nullopt;
    // The font fields exist only with this bit set; reading them without it would eat into the
    // items.
    if (dialog.style & DS_SETFONT) {
        uint16_t points;
        if (!in.Word(&points)) return std::nullopt;
        dialog.pointSize = points;
        if (dialog.extended) {
            uint16_t weight;
            uint16_t italicCharset;
            if (!in.Word(&weight) || !in.Word(&italicCharset)) return std::nullopt;
            dialog.weight = weight;
            // Only the low byte counts as italic: 0x0001 sets it, 0x0100 does not.
            dialog.italic = (italicCharset & 0xFF) != 0;
        }
        if (!in.Text(&dialog.faceName)) return std::nullopt;
    }

    for (uint16_t i = 0; i < count; ++i) {
        in.AlignDword();
        DialogItemTemplate item;
        if (dialog.extended) {
            uint32_t helpId;
            if (!in.Dword(&helpId) || !in.Dword(&item.exStyle) || !in.Dword(&item.style))
                return std::nullopt;
        } else {
            if (!in.Dword(&item.style) || !in.Dword(&item.exStyle)) return std::nullopt;
        }
        if (!in.Short(&item.x) || !in.Short(&item.y) || !in.Short(&item.cx) || !in.Short(&item.cy))
            return std::nullopt;
        if (dialog.extended) {
            if (!in.Dword(&item.id)) return std::nullopt;
        } else {
            uint16_t id;
            if (!in.Word(&id)) return std::nullopt;
            item.id = id;
        }
        if (!in.NameOrOrdinal(&ordinal, &item.className)) return std::nullopt;
        if (ordinal != 0) {
            // 0x80 becomes "BUTTON", while an unlisted number such as 0x90 becomes "#144".
            const char* name = PredefinedClass(ordinal);
            item.className = name ? name : "#" + std::to_string(ordinal);
        }
        if (!in.NameOrOrdinal(&ordinal, &item.text)) return std::nullopt;
        if (ordinal != 0) item.text = "#" + std::to_string(ordinal);
        uint16_t extra;
        if (!in.Word(&extra)) return std::nullopt;
        if (extra && !in.Bytes(extra, &item.creationData)) return std::nullopt;
        dialog.items.push_back(std::move(item));
    }
    return dialog;
}

}  // namespace winhost
