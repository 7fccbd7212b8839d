#include "app/settings_file.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "common/text.h"
#include "jobs/selection.h"

#include <optional>
#include <utility>
#include <vector>

namespace torvane {

namespace {

constexpr const char* kSection = "PEIZHI";
constexpr DWORD kValueBuffer = 10240;
// What GetPrivateProfileStringA gives for a key that is absent: no value in a file can read so.
constexpr const char* kAbsent = "\x01";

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

std::optional<Text> ReadKey(const Text& path, const char* key) {
    Text value(kValueBuffer, '\0');
    DWORD got = GetPrivateProfileStringA(kSection, key, kAbsent, value.data(), kValueBuffer, path.c_str());
    value.resize(got);
    if (value == kAbsent) return std::nullopt;
    return value;
}

Text SettingsPath() { return Join({ProgramFolder(), "\\pz.ini"}); }

}  // namespace

// A key that is absent keeps the box's start text.
void LoadSettings(MainWindow& window) {
    Text path = SettingsPath();
    if (EntryExists(path)) {
        for (const Remembered& r : kRemembered)
            if (auto value = ReadKey(path, r.key)) window.WriteText(r.box, *value);
        if (auto value = ReadKey(path, kMp4FolderKey)) window.openDialog().initialFolder = *value;
        window.SetAlwaysConvert(ReadKey(path, kAlwaysConvertKey) == Text("1"));
    }
    // Without a remembered ffmpeg folder, one that holds ffmpeg.exe where users put it.
    if (window.ReadText(MainPart::程序目录).empty())
        window.WriteText(MainPart::程序目录, FindFfmpegFolder(ProgramFolder()));
}

Text ReadSetting(const char* key) {
    Text path = SettingsPath();
    if (!EntryExists(path)) return "";
    return ReadKey(path, key).value_or("");
}

// The values are written into a copy, read back from it, and only then does the copy replace the file: a full
// disk or a crash in the middle leaves the old file whole, never a half of it (the profile functions rewrite
// the whole file in place). A failure is silent, as a setting that cannot be kept stops nothing.
void WriteSettings(const std::vector<std::pair<const char*, Text>>& values) {
    Text path = SettingsPath();
    Text copy = Join({path, ".tmp"});
    bool ok = !EntryExists(path) || CopyFileA(path.c_str(), copy.c_str(), FALSE);
    for (const auto& [key, value] : values) {
        if (!ok) break;
        ok = WritePrivateProfileStringA(kSection, key, value.c_str(), copy.c_str()) &&
             ReadKey(copy, key) == std::optional<Text>(value);
    }
    if (!ok || !MoveFileExA(copy.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        DeleteFileA(copy.c_str());
}

void WriteSetting(const char* key, const Text& value) { WriteSettings({{key, value}}); }

void SaveSettings(MainWindow& window) {
    std::vector<std::pair<const char*, Text>> values;
    for (const Remembered& r : kRemembered) values.push_back({r.key, window.ReadText(r.box)});
    values.push_back({kMp4FolderKey, window.openDialog().initialFolder});
    values.push_back({kAlwaysConvertKey, window.AlwaysConvert() ? "1" : "0"});
    WriteSettings(values);
}

}  // namespace torvane
