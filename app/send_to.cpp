/*
 * Adds, removes and checks a shell shortcut to the running executable in the user's Send To
 * folder. Both public functions get the shortcut's path from ShortcutPath, which is empty when the
 * folder cannot be found. The shortcut is read and written through the shell's IShellLinkW and
 * IPersistFile objects, held in ComPtr so each is released on every return. CoCreateInstance needs
 * COM initialized on the calling thread.
 */
#include "app/send_to.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "app/app_state.h"
#include "common/encoding.h"
#include "common/ui.h"
#include "jobs/ts_path.h"

namespace torvane {

namespace {

// The leading backslash lets the name be appended straight to the folder path.
constexpr const wchar_t* kShortcutName = L"\\Torvane.lnk";

// Releases a COM interface when it goes.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Hands the address of the held pointer to CoCreateInstance or QueryInterface to fill; each
    // ComPtr here is filled only once.
    void** put() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

std::wstring SendToFolder() {
    PWSTR path = nullptr;
    std::wstring folder;
    // KF_FLAG_CREATE makes the folder if it is missing; when the call fails, folder stays empty.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_SendTo, KF_FLAG_CREATE, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

std::wstring ShortcutPath() {
    std::wstring folder = SendToFolder();
    return folder.empty() ? folder : folder + kShortcutName;
}

// Whatever the program file is called now: the shortcut starts this one.
std::wstring ThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD got = 0;
    // GetModuleFileNameW returns the buffer size when it truncates, so that result doubles the
    // buffer and tries again: a 260-character buffer that is filled grows to 520.
    while ((got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) >= path.size())
        path.resize(path.size() * 2);
    path.resize(got);
    return path;
}

}  // namespace

bool SendToHasTorvane() {
    std::wstring path = ShortcutPath();
    if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.put())) || FAILED(file->Load(path.c_str(), STGM_READ)))
        return false;
    std::wstring target(32768, L'\0');
    // SLGP_RAWPATH gives the target as it is stored, without expanding environment variables.
    if (FAILED(link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, SLGP_RAWPATH))) return false;
    target.resize(wcslen(target.c_str()));
    return SamePathText(Utf8(target), Utf8(ThisProgram()));
}

void SetSendTo(bool add) {
    std::wstring path = ShortcutPath();
    if (path.empty()) {
        ShowInfoBox("找不到“发送到”文件夹");
        return;
    }
    if (!add) {
        // A shortcut that is already gone counts as removed.
        if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            ShowInfoBox(Own("无法删除“发送到”中的快捷方式：") + path);
        return;
    }
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    std::wstring program = ThisProgram();
    std::wstring folder = Wide(ProgramFolder());
    // The chain stops at the first step that fails; Save writes over an existing shortcut, which
    // points it at this executable again.
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put())) &&
              SUCCEEDED(link->SetPath(program.c_str())) && SUCCEEDED(link->SetWorkingDirectory(folder.c_str())) &&
              SUCCEEDED(link->SetDescription(L"Torvane")) &&
              SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.put())) && SUCCEEDED(file->Save(path.c_str(), TRUE));
    if (!ok) ShowInfoBox(Own("无法在“发送到”中创建快捷方式：") + path);
}

}  // namespace torvane
