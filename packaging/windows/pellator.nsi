; The Windows installer: Pellator for all users under Program Files, from a
; folder that holds the built programs after windeployqt (the README says how
; that folder is made):
;   makensis -DSTAGE_DIR=C:\pellator-stage -DVERSION=4.3 pellator.nsi
; An installed copy cannot write Program Files, so it keeps its configuration
; in %APPDATA%\Pellator and its reports in the documents folder's Pellator.

Unicode true
SetCompressor /SOLID lzma

!ifndef STAGE_DIR
  !error "Give the folder with the deployed programs: -DSTAGE_DIR=..."
!endif
!ifndef VERSION
  !define VERSION "4.3"
!endif
!ifndef OUT_FILE
  !define OUT_FILE "Pellator-${VERSION}-setup.exe"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellator"

!include "MUI2.nsh"
!include "x64.nsh"

Name "Pellator ${VERSION}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\Pellator"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Pellator needs a 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Section "Pellator"
  SetOutPath "$INSTDIR"
  File /r "${STAGE_DIR}\*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Pellator"
  CreateShortcut "$SMPROGRAMS\Pellator\Pellator.lnk" "$INSTDIR\pellator.exe"
  CreateShortcut "$SMPROGRAMS\Pellator\Uninstall Pellator.lnk" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Pellator"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there, never the folder blindly: a folder
; the user chose may hold files of their own, and the user's settings and
; reports live elsewhere and stay.
Section "Uninstall"
  SetRegView 64
  Delete "$INSTDIR\pellator.exe"
  Delete "$INSTDIR\pellator-cli.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\Pel_Language_*.ini"
  Delete "$INSTDIR\Pellator User Manual*.pdf"
  Delete "$INSTDIR\Uninstall.exe"
  !macro RemoveDeployed sub
    RMDir /r "$INSTDIR\${sub}"
  !macroend
  !insertmacro RemoveDeployed "platforms"
  !insertmacro RemoveDeployed "styles"
  !insertmacro RemoveDeployed "imageformats"
  !insertmacro RemoveDeployed "iconengines"
  !insertmacro RemoveDeployed "printsupport"
  !insertmacro RemoveDeployed "generic"
  !insertmacro RemoveDeployed "networkinformation"
  !insertmacro RemoveDeployed "tls"
  !insertmacro RemoveDeployed "translations"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Pellator\Pellator.lnk"
  Delete "$SMPROGRAMS\Pellator\Uninstall Pellator.lnk"
  RMDir "$SMPROGRAMS\Pellator"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
