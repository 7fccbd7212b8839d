#include "jobs/tone_lut_store.h"

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "common/encoding.h"
#include "common/handle.h"
#include "common/ui.h"
#include "jobs/tone_lut.h"

namespace torvane {

namespace {

bool Ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 128) return false;
    return true;
}

}  // namespace

// lut3d cannot open a file below a folder named beyond ASCII (a program folder named in Chinese): the table is
// then kept in ProgramData, whose path is ASCII on every Windows, and shared by the copies of Torvane there.
Text ToneLutFile(const Text& programFolder, HdrKind kind) {
    Text folder = programFolder;
    if (!Ascii(folder)) {
        PWSTR data = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &data))) folder = Join({Utf8(data), "\\Torvane"});
        CoTaskMemFree(data);
    }
    return Join({folder, kind == HdrKind::Pq ? "\\cache\\tonemap-pq.cube" : "\\cache\\tonemap-hlg.cube"});
}

std::optional<ToneTable> ReadyToneLut(const Text& file, HdrKind kind) {
    UniqueHandle h(CreateFileW(WidePath(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr));
    if (!h) return std::nullopt;
    LARGE_INTEGER size{};
    // A table is about a megabyte; anything far larger is not one.
    if (!GetFileSizeEx(h.get(), &size) || size.QuadPart > 16 * 1024 * 1024) return std::nullopt;
    Text text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!ReadFile(h.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr) || got != text.size())
        return std::nullopt;
    if (!CubeIntact(text, kind)) return std::nullopt;
    auto graphPath = FilterGraphPath(file);
    auto curve = LumaCurve(text);
    if (!graphPath || !curve) return std::nullopt;
    return ToneTable{*graphPath, *curve};
}

std::optional<ToneTable> KeepToneLut(const Text& file, HdrKind kind, std::string_view generated) {
    auto cube = CubeFromHald(generated, kind);
    auto graphPath = FilterGraphPath(file);
    auto curve = cube ? LumaCurve(*cube) : std::nullopt;
    if (!cube || !graphPath || !curve) return std::nullopt;
    Text folder = file.substr(0, file.rfind('\\'));
    int made = SHCreateDirectoryExW(nullptr, WidePath(folder).c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) return std::nullopt;
    if (!WriteWholeFile(file, *cube)) return std::nullopt;
    return ToneTable{*graphPath, *curve};
}

}  // namespace torvane
