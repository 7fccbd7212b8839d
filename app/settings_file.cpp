#include "app/settings_file.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "common/encoding.h"
#include "common/text.h"
#include "common/ui.h"
#include "jobs/selection.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace torvane {

namespace {

constexpr const char* kSection = "PEIZHI";

constexpr const char* kNoFfmpegNotice =
    "Torvane 需要 ffmpeg 才能工作。ffmpeg 是免费的音视频处理程序，Torvane 用它转换和切片视频。\r\n\r\n"
    "请从 ffmpeg 官网的下载页 https://ffmpeg.org/download.html 找到 Windows 版的下载，解压后把 ffmpeg.exe "
    "放在 torvane.exe 旁边，或在第一步点“加载”选择它所在的文件夹即可。";
constexpr DWORD kValueBuffer = 10240;

// The boxes the file remembers, each under its key.
struct Remembered {
    const char* key;
    MainPart box;
};
constexpr Remembered kRemembered[] = {
    {"程序目录", MainPart::程序目录},
    {"保存目录", MainPart::保存目录},
    {"切片间隔", MainPart::切片时间},
    {"m3u8名称", MainPart::m3u8名称},
};
// The folder of the last MP4 opened, where the Open dialog starts.
constexpr const char* kMp4FolderKey = "视频目录所在";
// The menu item "总是转码为H.264": "1" checked, "0" not.
constexpr const char* kAlwaysConvertKey = "总是转码";
// The menu item "多码率输出": "0" not checked; anything else (or no key) checked.
constexpr const char* kLadderKey = "多码率";

// A value as the file holds it, as UTF-8.
std::optional<Text> ReadKey(const Text& path, const Text& key) {
    std::wstring value(kValueBuffer, L'\0');
    DWORD got = GetPrivateProfileStringW(Own(kSection).c_str(), Own(key).c_str(), L"\x01", value.data(), kValueBuffer,
                                         WidePath(path).c_str());
    value.resize(got);
    if (value == L"\x01") return std::nullopt;
    return Utf8(value);
}

bool WriteKey(const Text& path, const Text& key, const std::optional<Text>& value) {
    std::wstring wide = value ? Wide(*value) : L"";
    return WritePrivateProfileStringW(Own(kSection).c_str(), Own(key).c_str(), value ? wide.c_str() : nullptr,
                                      WidePath(path).c_str()) != FALSE;
}

// A name that code page 936 cannot hold is kept beside its key, percent-encoded UTF-8 under the key and
// kWholeSuffix, and the key itself is left empty: a copy of Torvane that knows only the key finds nothing
// there, never a name with "?" for some of its characters.
constexpr const char* kWholeSuffix = "_UTF8";

std::optional<Text> ReadValue(const Text& path, const char* key) {
    if (auto whole = ReadKey(path, Join({key, kWholeSuffix}))) return UnescapeNonAscii(*whole);
    return ReadKey(path, key);
}

// Writes the value and reads it back; false when the file did not take it. `unwritable` tells a file that could
// not be written from a value the format does not keep as it is (the profile functions drop blanks at its ends).
bool WriteValue(const Text& path, const char* key, const Text& value, bool& unwritable) {
    Text wholeKey = Join({key, kWholeSuffix});
    bool fits = AnsiIfWhole(value).has_value();
    bool written = fits ? WriteKey(path, key, value) && WriteKey(path, wholeKey, std::nullopt)
                        : WriteKey(path, key, Text()) && WriteKey(path, wholeKey, EscapeNonAscii(value));
    unwritable = !written;
    return written && ReadValue(path, key) == std::optional<Text>(value);
}

Text SettingsPath() { return Join({ProgramFolder(), "\\pz.ini"}); }

// pz.ini holds a few dozen short values. A file past this was not written by Torvane (or was damaged): the profile
// functions would read and rewrite all of it at every value, so it is set aside whole, for the user to look at,
// and the settings start again from their defaults.
constexpr unsigned long long kSettingsFileLimit = 1048576;
Text g_setAside;  // where the file too large to read was put, until the notice has said so
bool g_firstStart = false;  // there was no pz.ini: Torvane was just unpacked or installed

unsigned long long SizeOf(const Text& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// What the file held for the window's keys when the window read it. At close only the values the user changed
// are written: one that someone else changed in the file meanwhile is not put back to what it was.
std::map<std::string, std::optional<Text>> g_loaded;

}  // namespace

// A key that is absent keeps the box's start text.
void LoadSettings(MainWindow& window) {
    Text path = SettingsPath();
    g_loaded.clear();
    g_firstStart = !EntryExists(path);
    if (SizeOf(path) > kSettingsFileLimit) {
        Text aside = Join({path, ".damaged"});
        if (MoveFileExW(WidePath(path).c_str(), WidePath(aside).c_str(), MOVEFILE_REPLACE_EXISTING)) g_setAside = aside;
    }
    if (EntryExists(path)) {
        for (const Remembered& r : kRemembered)
            if (auto value = g_loaded[r.key] = ReadValue(path, r.key)) window.WriteText(r.box, *value);
        if (auto value = g_loaded[kMp4FolderKey] = ReadValue(path, kMp4FolderKey))
            window.openDialog().initialFolder = *value;
        g_loaded[kAlwaysConvertKey] = ReadValue(path, kAlwaysConvertKey);
        window.SetAlwaysConvert(g_loaded[kAlwaysConvertKey] == Text("1"));
        g_loaded[kLadderKey] = ReadValue(path, kLadderKey);
        window.SetLadder(g_loaded[kLadderKey] != Text("0"));
    }
    // Without a remembered ffmpeg folder, one that holds ffmpeg.exe where users put it.
    if (window.ReadText(MainPart::程序目录).empty())
        window.WriteText(MainPart::程序目录, FindFfmpegFolder(ProgramFolder()));
}

void TellStartNotices(MainWindow& window) {
    if (!g_setAside.empty()) {
        ShowInfoBox(Own("设置文件 pz.ini 过大（超过 1 MB），不是 Torvane 写的设置，已另存为 ") + Wide(g_setAside) +
                    Own("，设置恢复为默认"));
        g_setAside.clear();
    }
    // Torvane does not ship ffmpeg (a build of the day is safer for files from the internet than one of ours that
    // ages): the first start without one says what it is and where it comes from.
    if (g_firstStart && window.ReadText(MainPart::程序目录).empty())
        ShowInfoBox(kNoFfmpegNotice);
    g_firstStart = false;
}

Text ReadSetting(const char* key) {
    Text path = SettingsPath();
    if (!EntryExists(path)) return "";
    return ReadValue(path, key).value_or("");
}

// The values are written into a copy, read back from it, and only then does the copy replace the file: a full
// disk or a crash in the middle leaves the old file whole, never a half of it (the profile functions rewrite
// the whole file in place). A failure stops nothing, but is said once, so that settings are not lost unseen.
void WriteSettings(const std::vector<std::pair<const char*, Text>>& values) {
    Text path = SettingsPath();
    Text copy = Join({path, ".tmp"});
    std::wstring widePath = WidePath(path), wideCopy = WidePath(copy);
    bool ok = !EntryExists(path) || CopyFileW(widePath.c_str(), wideCopy.c_str(), FALSE);
    bool unwritable = !ok;
    for (const auto& [key, value] : values) {
        if (!ok) break;
        ok = WriteValue(copy, key, value, unwritable);
    }
    if (ok && PutInPlace(copy, path)) return;
    unwritable = unwritable || ok;  // the copy could not take the file's place
    DeleteFileW(wideCopy.c_str());
    // Said once a session when the file cannot be written: the settings are not kept, and the user should know
    // before setting them again. A value the format cannot keep is left out as before, silently.
    static bool told = false;
    if (told || !unwritable) return;
    told = true;
    ShowInfoBox(Own("无法保存设置：") + Wide(path) +
                Own(" 写不进去（程序所在的文件夹只读或磁盘已满），这次的设置不会被记住。请把 Torvane 放在可写的文件夹中运行"));
}

void WriteSetting(const char* key, const Text& value) { WriteSettings({{key, value}}); }

void SaveSettings(MainWindow& window) {
    std::vector<std::pair<const char*, Text>> values;
    auto keep = [&](const char* key, const Text& value) {
        auto loaded = g_loaded.find(key);
        if (loaded == g_loaded.end() || loaded->second != value) values.push_back({key, value});
    };
    for (const Remembered& r : kRemembered) keep(r.key, window.ReadText(r.box));
    keep(kMp4FolderKey, window.openDialog().initialFolder);
    keep(kAlwaysConvertKey, window.AlwaysConvert() ? "1" : "0");
    keep(kLadderKey, window.Ladder() ? "1" : "0");
    if (!values.empty()) WriteSettings(values);
}

}  // namespace torvane
