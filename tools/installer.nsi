; Torvane's installer: a per-user install (no administrator rights) into the user's own programs folder, where
; pz.ini beside the program stays writable; a Start-menu shortcut; an uninstaller registered with Windows.
; tools/package.sh builds it with Debian's makensis from the staged folder:
;   makensis -DVERSION=<x.y.z> -DSTAGE=<folder with torvane.exe ...> -DOUTFILE=<setup.exe> installer.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Torvane"

Name "Torvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Torvane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "Torvane"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "Torvane ${VERSION} 安装程序"
VIAddVersionKey /LANG=2052 "LegalCopyright" "© 2026 Torvane 的开发者"

!define MUI_FINISHPAGE_RUN "$INSTDIR\torvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动 Torvane"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; A Torvane that runs holds torvane.exe open. Asked to close it (Retry looks again); a silent install or
; uninstall waits up to a minute for it to end, then gives up rather than leave a half-replaced program.
!macro WaitForTorvane un
Function ${un}WaitForTorvane
  StrCpy $1 0
  ${Do}
    FindWindow $0 "TorvaneOwner"
    ${If} $0 == 0
      Return
    ${EndIf}
    ${If} ${Silent}
      ${If} $1 >= 60
        SetErrorLevel 2
        Quit
      ${EndIf}
      IntOp $1 $1 + 1
      Sleep 1000
    ${Else}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Torvane 正在运行。请先关闭它，再点“重试”。" IDRETRY retry
      SetErrorLevel 2
      Quit
      retry:
    ${EndIf}
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForTorvane ""
!insertmacro WaitForTorvane "un."

Function .onInit
  SetShellVarContext current
  Call WaitForTorvane
FunctionEnd

; Over an older version the program's files are replaced; what the user made (pz.ini, batch.queue, cache\, logs\)
; is not among them and stays.
Section "Torvane"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Torvane.lnk" "$INSTDIR\torvane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Torvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Torvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\torvane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
  SetShellVarContext current
  Call un.WaitForTorvane
FunctionEnd

; The program, its shortcuts (the 发送到 one is Torvane's own name there) and its entry go; the settings, the
; queue, the tables and the logs only when the user says so (a silent uninstall keeps them).
Section "Uninstall"
  Delete "$INSTDIR\torvane.exe"
  Delete "$INSTDIR\使用说明.html"
  RMDir /r "$INSTDIR\使用说明"
  Delete "$INSTDIR\LICENSE.txt"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\Torvane.lnk"
  Delete "$SENDTO\Torvane.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  MessageBox MB_YESNO|MB_ICONQUESTION "是否同时删除 Torvane 的设置、批量队列和日志（pz.ini、batch.queue、cache、logs）？" /SD IDNO IDNO keep
    Delete "$INSTDIR\pz.ini"
    Delete "$INSTDIR\pz.ini.damaged"
    Delete "$INSTDIR\batch.queue"
    Delete "$INSTDIR\batch.queue.*"
    RMDir /r "$INSTDIR\cache"
    RMDir /r "$INSTDIR\logs"
  keep:
  RMDir "$INSTDIR"
SectionEnd
