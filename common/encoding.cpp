/*
 * Converts between UTF-8 or code-page bytes and UTF-16 through the two Win32 conversion calls.
 * Each conversion is made in two steps: a call with no buffer gives the length, and a second call
 * writes into a string of exactly that size. Decode and Encode hold that pattern, and every public
 * function is one of them with its code page fixed. AnsiIfWhole repeats the pattern and also
 * checks whether anything was lost.
 */
#include "common/encoding.h"

namespace torvane {

namespace {

std::wstring Decode(std::string_view text, UINT codePage) {
    // An empty input returns at once, because the conversion calls treat a zero length as a
    // failure rather than as an empty result.
    if (text.empty()) return L"";
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

Text Encode(std::wstring_view text, UINT codePage) {
    if (text.empty()) return "";
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    Text out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring Wide(std::string_view utf8) { return Decode(utf8, CP_UTF8); }

std::wstring WidePath(std::string_view utf8) {
    std::wstring wide = Wide(utf8);
    // wchar_t and char16_t are both 16-bit units on Windows, so the wide text is viewed as UTF-16
    // for LongPathForm and then copied back unit by unit.
    std::u16string path = LongPathForm(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
    return std::wstring(path.begin(), path.end());
}

Text Utf8(std::wstring_view wide) { return Encode(wide, CP_UTF8); }
Text Utf8(const wchar_t* wide) { return wide ? Utf8(std::wstring_view(wide)) : Text(); }

std::wstring Own(std::string_view acp) { return Decode(acp, CP_ACP); }

Text OwnUtf8(std::string_view acp) { return Utf8(Own(acp)); }

std::optional<Text> AnsiIfWhole(std::string_view utf8) {
    std::wstring wide = Wide(utf8);
    // An empty name fits whole in any code page, so it gives an empty text rather than none.
    if (wide.empty()) return Text();
    BOOL lost = FALSE;
    // WC_NO_BEST_FIT_CHARS stops a character that has no place of its own from becoming a
    // look-alike, so `lost` reports it; the flag is checked after both the measuring call and the
    // writing call.
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, &lost);
    if (lost || n <= 0) return std::nullopt;
    Text out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        &lost);
    return lost ? std::nullopt : std::optional<Text>(out);
}

std::u16string ToUtf16(std::string_view text, UINT codePage) {
    std::wstring wide = Decode(text, codePage);
    return std::u16string(wide.begin(), wide.end());
}

Text FromUtf16(std::u16string_view text, UINT codePage) {
    return Encode(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()), codePage);
}

Text Recode(std::string_view text, UINT from, UINT to) { return Encode(Decode(text, from), to); }

}  // namespace torvane
