// Text of a code page to wide text (MultiByteToWideChar).
#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/locale.h"

namespace platform {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// The host converter's name for a Windows code page; empty when the layer
// does not offer it.
std::string ConverterName(UINT codePage) {
    switch (codePage) {
    case 437: case 737: case 775: case 850: case 852: case 855: case 857: case 862: case 863: case 866:
    case 874: case 932: case 936: case 949: case 950:
    case 1250: case 1251: case 1252: case 1253: case 1254: case 1255: case 1256: case 1257: case 1258:
        return "CP" + std::to_string(codePage);
    case 20127: return "ASCII";
    case 28591: case 28592: case 28593: case 28594: case 28595: case 28596: case 28597: case 28598:
    case 28599:
        return "ISO-8859-" + std::to_string(codePage - 28590);
    case 28605: return "ISO-8859-15";
    default: return {};
    }
}

UINT OemCodePageOf(UINT ansiCodePage) {
    switch (ansiCodePage) {
    case 1250: return 852;
    case 1251: return 866;
    case 1253: return 737;
    case 1254: return 857;
    case 1255: return 862;
    case 1256: return 720;
    case 1257: return 775;
    case 874: case 932: case 936: case 949: case 950: case 1258: return ansiCodePage;
    default: return 850;
    }
}

UINT ThreadCodePage() {
    const auto codePage = GetLocaleInfoNumber(GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE);
    // A locale with Unicode text only has no ANSI code page of its own.
    return codePage && *codePage != 0 ? static_cast<UINT>(*codePage) : GetACP();
}

UINT ResolveCodePage(UINT codePage) {
    switch (codePage) {
    case CP_ACP: return GetACP();
    case CP_OEMCP: return OemCodePageOf(GetACP());
    case CP_THREAD_ACP: return ThreadCodePage();
    default: return codePage;
    }
}

// Failure of a conversion, with the last error to report.
struct Failure {
    DWORD error;
};

// UTF-8 decoding by hand: each maximal ill-formed part becomes one U+FFFD,
// and the first one stops the conversion when the caller asks for strict
// decoding.
std::optional<Failure> DecodeUtf8(std::string_view in, bool strict, std::wstring& out) {
    std::size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the valid range of the second byte
        char32_t c = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        }
        int taken = length == 0 ? 0 : 1;
        while (taken > 0 && taken < length && i + static_cast<std::size_t>(taken) < in.size()) {
            const auto next = static_cast<unsigned char>(in[i + static_cast<std::size_t>(taken)]);
            const unsigned char lo = taken == 1 ? low : 0x80;
            const unsigned char hi = taken == 1 ? high : 0xBF;
            if (next < lo || next > hi) break;
            c = (c << 6) | (next & 0x3F);
            ++taken;
        }
        if (length != 0 && taken == length) {
            out += static_cast<wchar_t>(c);
            i += static_cast<std::size_t>(length);
            continue;
        }
        if (strict) return Failure{ERROR_NO_UNICODE_TRANSLATION};
        out += kReplacement;
        i += static_cast<std::size_t>(taken == 0 ? 1 : taken);
    }
    return std::nullopt;
}

class Converter {
public:
    explicit Converter(const std::string& from) : cd_(::iconv_open("WCHAR_T", from.c_str())) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (valid()) ::iconv_close(cd_);
    }
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// The byte the system keeps as it is where Windows-1252 leaves a hole.
bool IsWesternHole(UINT codePage, unsigned char b) {
    return codePage == 1252 && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D);
}

std::optional<Failure> DecodeWithConverter(UINT codePage, std::string_view in, bool strict, std::wstring& out) {
    Converter converter(ConverterName(codePage));
    if (!converter.valid()) return Failure{ERROR_INVALID_PARAMETER};

    std::vector<char> input(in.begin(), in.end());
    char* source = input.data();
    std::size_t left = input.size();
    wchar_t chunk[256];
    while (left > 0) {
        char* target = reinterpret_cast<char*>(chunk);
        std::size_t room = sizeof chunk;
        const std::size_t result = ::iconv(converter.get(), &source, &left, &target, &room);
        out.append(chunk, static_cast<std::size_t>(reinterpret_cast<wchar_t*>(target) - chunk));
        if (result != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (errno != EILSEQ && errno != EINVAL) return Failure{ERROR_NO_UNICODE_TRANSLATION};
        // A byte without a character (or a sequence cut off at the end).
        const auto b = static_cast<unsigned char>(*source);
        if (IsWesternHole(codePage, b)) {
            out += static_cast<wchar_t>(b);
        } else {
            if (strict) return Failure{ERROR_NO_UNICODE_TRANSLATION};
            out += kReplacement;
        }
        ++source;
        --left;
        ::iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    }
    // Some converters hold the last character back, waiting for combining
    // marks (Hebrew, Vietnamese): let it out.
    char* target = reinterpret_cast<char*>(chunk);
    std::size_t room = sizeof chunk;
    if (::iconv(converter.get(), nullptr, nullptr, &target, &room) == static_cast<std::size_t>(-1)) {
        return Failure{ERROR_NO_UNICODE_TRANSLATION};
    }
    out.append(chunk, static_cast<std::size_t>(reinterpret_cast<wchar_t*>(target) - chunk));
    return std::nullopt;
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int count, wchar_t* destination,
                        int destinationSize) {
    if (source == nullptr || count == 0 || count < -1 || destinationSize < 0 ||
        (destinationSize > 0 && destination == nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const UINT resolved = ResolveCodePage(codePage);
    const bool utf8 = resolved == CP_UTF8;
    // UTF-8 takes no flag but MB_ERR_INVALID_CHARS; the others also accept
    // the composition hints, which change nothing for these code pages.
    const DWORD allowed = utf8 ? MB_ERR_INVALID_CHARS : (MB_PRECOMPOSED | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
    if ((flags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);
    if (!utf8 && ConverterName(resolved).empty()) return Fail(ERROR_INVALID_PARAMETER);

    // count -1: the text up to and with its terminating zero.
    const std::size_t length = count < 0 ? std::strlen(source) + 1 : static_cast<std::size_t>(count);
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    std::wstring converted;
    const std::string_view input(source, length);
    const auto failure =
        utf8 ? DecodeUtf8(input, strict, converted) : DecodeWithConverter(resolved, input, strict, converted);
    if (failure) return Fail(failure->error);

    if (converted.size() > static_cast<std::size_t>(INT_MAX)) return Fail(ERROR_ARITHMETIC_OVERFLOW);
    const int needed = static_cast<int>(converted.size());
    if (destinationSize == 0) return needed;
    if (destinationSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    converted.copy(destination, converted.size());
    return needed;
}

}  // namespace platform
