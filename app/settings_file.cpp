#include "app/settings_file.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "common/text.h"
#include "jobs/selection.h"

#include <optional>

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

void WriteSetting(const char* key, const Text& value) {
    WritePrivateProfileStringA(kSection, key, value.c_str(), SettingsPath().c_str());
}

void SaveSettings(MainWindow& window) {
    for (const Remembered& r : kRemembered) WriteSetting(r.key, window.ReadText(r.box));
    WriteSetting(kMp4FolderKey, window.openDialog().initialFolder);
    WriteSetting(kAlwaysConvertKey, window.AlwaysConvert() ? "1" : "0");
}

}  // namespace torvane
