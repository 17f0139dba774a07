// wsprintf and wvsprintf: the conversions Windows' own formatter had, into at most 1024
// bytes. Every numeric argument is a 32-bit value (see <win/kernel.h>).
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include <win/kernel.h>

namespace {

constexpr int kLimit = 1024;  // bytes, the NUL included

// Collects the text in the caller's buffer. Characters past the limit are dropped and not counted,
// so length stays at most 1023 and the final NUL has a place.
struct Output {
    char* out;
    int length = 0;
    void Put(char c) {
        if (length < kLimit - 1) out[length++] = c;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
};

// The parsed flags and sizes of one conversion. A precision of -1 means none was given, which
// differs from an explicit 0.
struct Conversion {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
};

// Writes body (with an optional sign or prefix) padded to the conversion's width.
void Emit(Output& output, const Conversion& conversion, const char* prefix, const char* body,
          int bodyLength) {
    int prefixLength = static_cast<int>(std::strlen(prefix));
    // Precision is a minimum digit count, filled with zeros after the sign: -5 under "%6.3d" has a
    // prefix of 1, 2 zeros and 1 digit, total 4, so 2 blanks go in front and the result is "
    // -005".
    int digitsPad = 0;
    if (conversion.precision >= 0 && bodyLength < conversion.precision)
        digitsPad = conversion.precision - bodyLength;
    int total = prefixLength + digitsPad + bodyLength;
    int pad = conversion.width > total ? conversion.width - total : 0;
    if (!conversion.left && !conversion.zero) output.Repeat(' ', pad);
    for (int i = 0; i < prefixLength; ++i) output.Put(prefix[i]);
    // Zero padding follows the prefix, so -42 under "%06d" gives "-00042". The left flag overrides
    // it and pads with blanks at the end.
    if (!conversion.left && conversion.zero) output.Repeat('0', pad);
    output.Repeat('0', digitsPad);
    for (int i = 0; i < bodyLength; ++i) output.Put(body[i]);
    if (conversion.left) output.Repeat(' ', pad);
}

// Produces the digits lowest first, then reverses them into buffer without a NUL and returns their
// count. The loop runs at least once, so 0 gives "0"; 32 bits need at most 10 decimal digits.
int Digits(uint32_t value, unsigned base, bool upper, char* buffer) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[16];
    int n = 0;
    do {
        reversed[n++] = digits[value % base];
        value /= base;
    } while (value);
    for (int i = 0; i < n; ++i) buffer[i] = reversed[n - 1 - i];
    return n;
}

}  // namespace

extern "C" {

int WINAPI wvsprintfA(LPSTR output, LPCSTR format, va_list arguments) {
    if (!output) return 0;
    Output out{output};
    if (!format) format = "";
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        // Remembers where the '%' stood, for a format that ends inside a conversion.
        const char* start = p++;
        Conversion conversion;
        // Flags may come in any order or repeat. A leading 0 is taken here, before the width is
        // read: "%08x" sets zero and a width of 8.
        for (;; ++p) {
            if (*p == '-')
                conversion.left = true;
            else if (*p == '0')
                conversion.zero = true;
            else if (*p == '#')
                conversion.alternate = true;
            else
                break;
        }
        while (*p >= '0' && *p <= '9') conversion.width = conversion.width * 10 + (*p++ - '0');
        // A dot without digits after it means precision 0.
        if (*p == '.') {
            conversion.precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p)
                conversion.precision = conversion.precision * 10 + (*p - '0');
        }
        // With 'h' the argument is cut to 16 bits before printing: 65535 prints as -1 under "%hd"
        // and as 65535 under "%hu".
        bool shortValue = false;
        if (*p == 'l')
            ++p;  // 32 bits either way
        else if (*p == 'h')
            shortValue = true, ++p;
        char body[16];
        switch (*p) {
            case 's': {
                const char* text = va_arg(arguments, const char*);
                if (!text) text = "(null)";
                int length = 0;
                while (text[length] && (conversion.precision < 0 || length < conversion.precision))
                    ++length;
                // Precision has already capped the length, and Emit would read it as a digit
                // count: "AB" under "%.5s" would become "000AB". Text is padded with blanks only.
                Conversion plain = conversion;
                plain.precision = -1;
                plain.zero = false;
                Emit(out, plain, "", text, length);
                break;
            }
            case 'c': {
                body[0] = static_cast<char>(va_arg(arguments, int));
                Conversion plain = conversion;
                plain.precision = -1;
                plain.zero = false;
                Emit(out, plain, "", body, 1);
                break;
            }
            case 'd':
            case 'i': {
                int32_t value = static_cast<int32_t>(va_arg(arguments, int));
                if (shortValue) value = static_cast<int16_t>(value);
                // Negating as unsigned also covers the lowest value, whose magnitude 2147483648
                // does not fit in an int32_t.
                uint32_t magnitude =
                    value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
                int n = Digits(magnitude, 10, false, body);
                Emit(out, conversion, value < 0 ? "-" : "", body, n);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                uint32_t value = static_cast<uint32_t>(va_arg(arguments, unsigned int));
                if (shortValue) value = static_cast<uint16_t>(value);
                unsigned base = *p == 'u' ? 10 : 16;
                int n = Digits(value, base, *p == 'X', body);
                const char* prefix = "";
                // Zero gets no prefix. The prefix counts towards the width, so 255 under "%#06x"
                // gives "0x00ff".
                if (conversion.alternate && base == 16 && value != 0)
                    prefix = *p == 'X' ? "0X" : "0x";
                Emit(out, conversion, prefix, body, n);
                break;
            }
            case '\0':
                // A lone '%' at the end stays as written.
                for (const char* q = start; q < p; ++q) out.Put(*q);
                // Steps back so that the outer loop's ++p lands on the NUL again and ends there.
                --p;
                break;
            // No argument is consumed here, so later conversions still read their own.
            default:
                // "%%" and unknown conversions give the character itself.
                out.Put(*p);
                break;
        }
    }
    // The returned length leaves out the NUL and whatever was dropped at the limit.
    output[out.length] = '\0';
    return out.length;
}

int wsprintfA(LPSTR output, LPCSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = wvsprintfA(output, format, arguments);
    va_end(arguments);
    return length;
}

}  // extern "C"
