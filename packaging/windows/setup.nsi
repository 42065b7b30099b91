; The Windows setup program of Orvello and Brisvane, built on Linux with
; Debian's makensis by scripts/make-windows-setup.sh, which passes:
;   VERSION       the version, as the build keeps it
;   VI_VERSION    the same in four numbers (2.1.2.0), for the version resource
;   BIN_DIR       the folder holding Orvello.exe, Orvello.INI and Brisvane.exe
;   LICENSE_FILE  the licence text with CR LF line ends
;   SAMPLE_NSH    one "SampleFile" line for each file of the Brisvane sample
;   OUT_FILE      the setup program to write
; and, to sign the uninstaller and the setup (scripts/sign-windows.sh):
;   SIGN_COMMAND  a command that signs the file named after it
;
; It installs for all users of the computer (an administrator's install: the
; root below is by default %ProgramFiles%, the registry keys are under HKLM,
; the Start-menu entries are everyone's) or for the current user only (no
; administrator needed: the root is by default %LOCALAPPDATA%\Programs, the
; keys are under HKCU, the entries are the user's own, and the user can edit
; every file installed). A later setup takes the kind of the install it finds
; (all users first), and its folder. What it installs (the folder chosen is
; called the root below):
;   ROOT\Orvello\   Orvello.exe, Orvello.INI, Orvello.default.INI (the
;                   configuration as installed), LICENSE.txt, Uninstall.exe
;   ROOT\Brisvane\  Brisvane.exe, LICENSE.txt
;   Start menu      Orvello.lnk, Brisvane.lnk (Brisvane starts in its folder)
;   the optional "Brisvane sample": its two lists in ROOT\Brisvane\ and its
;   pages in C:\Data\Brisvane\, the folder Brisvane reads its pages from. A
;   file of the sample that is already there is left as it is.
;   HKLM or HKCU ...\Uninstall\OrvelloBrisvane, the entry of "Installed
;   apps"; its subkeys SampleFiles and SampleFolders name the sample's files
;   and the folders this setup wrote, so that the uninstaller removes those
;   only.
;   HKLM or HKCU ...\FeatureControl\FEATURE_BROWSER_EMULATION, value
;   Brisvane.exe: 11001, so that the browser control renders pages as
;   Internet Explorer 11 does (Brisvane.exe sets it under HKCU itself too).
;   The uninstaller removes it, and the one of the user who uninstalls,
;   while they still hold 11001.
;
; Orvello.INI is the user's to edit: a setup run over an earlier install
; replaces it only while it still equals Orvello.default.INI, the copy the
; earlier setup left, and the uninstaller removes it on the same condition.
; A sample file is removed only while it still equals the sample's own.
;
; Command line, besides NSIS's own /S (silent) and /D=ROOT (last, unquoted):
;   /AllUsers     install for all users (the default, for an administrator)
;   /CurrentUser  install for the current user only (the default for a user
;                 who is no administrator; chosen on a page otherwise)
;   /SAMPLE       also install the "Brisvane sample" (chosen on the
;                 components page otherwise)
;   /LOG=FILE     add the lines of the details list that say what was kept
;                 to FILE (setup and uninstaller); useful with /S

Target amd64-unicode
ManifestSupportedOS all
ManifestDPIAware true
; An administrator is asked to elevate (the all-users install needs it);
; anyone else runs as they are, and can install for themselves.
RequestExecutionLevel highest
SetCompressor /SOLID lzma

; Signed as they are written: the uninstaller before it goes into the setup,
; then the setup; a failure fails the build.
!ifdef SIGN_COMMAND
  !uninstfinalize '${SIGN_COMMAND} "%1"' = 0
  !finalize '${SIGN_COMMAND} "%1"' = 0
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include nsDialogs.nsh

!ifndef VERSION | VI_VERSION | BIN_DIR | LICENSE_FILE | SAMPLE_NSH | OUT_FILE
  !error "run scripts/make-windows-setup.sh: it passes VERSION, VI_VERSION, BIN_DIR, LICENSE_FILE, SAMPLE_NSH and OUT_FILE"
!endif

!define PRODUCT "Orvello and Brisvane"
!define PUBLISHER "Example Org"
!define HOME_PAGE "https://www.example.org/orvello"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvelloBrisvane"
!define EMULATION_KEY "Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"
; Internet Explorer 11's edge mode
!define EMULATION_MODE 11001
; The data folder Brisvane reads its pages from: fixed, whatever the system drive.
!define DATA_FOLDER "C:\Data\Brisvane"
!define DATA_PARENT "C:\Data"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
UninstallCaption "${PRODUCT} ${VERSION} Uninstall"
OutFile "${OUT_FILE}"
BrandingText "${PRODUCT} ${VERSION}"
; The folder is the kind of install's (SetInstallMode), or the one of the
; earlier install, or /D=.
ShowInstDetails show
ShowUninstDetails show

; The folder holding Orvello\ and Brisvane\.
Var Root
; The file named by /LOG=, empty without it.
Var LogFile
; AllUsers or CurrentUser. The registry keys go to SHCTX: HKLM for the one,
; HKCU for the other (SetShellVarContext).
Var InstallMode
; 1 when the one who runs this is an administrator.
Var IsAdmin
; 1 when /D= gave the folder.
Var FolderGiven
; The install-mode page's two buttons.
Var AllUsersButton
Var CurrentUserButton

; Orvello's icon for the setup and the uninstaller (the programs carry their
; own, which the shortcuts and the "Installed apps" entry show).
!define MUI_ICON "${__FILEDIR__}/icons/orvello.ico"
!define MUI_UNICON "${__FILEDIR__}/icons/orvello.ico"

; --- pages -------------------------------------------------------------------------
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
Page custom InstallModePage InstallModePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup puts the folders Orvello and Brisvane into the folder below. The sample's pages go to ${DATA_FOLDER}, where Brisvane looks for pages."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The end: an offer to start Orvello (not shown by a silent install).
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start Orvello"
!define MUI_FINISHPAGE_RUN_FUNCTION StartOrvello
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Orvello and Brisvane will be removed from $Root\Orvello and $Root\Brisvane, with their Start-menu entries. Files you changed or added there stay; the details list says which."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Orvello's folder, which holds this uninstaller:"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The setup's own version resource (its file's Details, the UAC prompt).
VIProductVersion "${VI_VERSION}"
VIFileVersion "${VI_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 The Orvello and Brisvane authors. MIT License."
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

; --- helpers, for the setup and (un.) the uninstaller ---------------------------------

; A line for the details list, and for the /LOG= file when there is one.
!macro DEFINE_LOG un
Function ${un}Log
  Exch $0
  Push $1
  DetailPrint "$0"
  ${If} $LogFile != ""
    ClearErrors
    FileOpen $1 "$LogFile" a
    ${IfNot} ${Errors}
      FileSeek $1 0 END
      FileWrite $1 "$0$\r$\n"
      FileClose $1
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_LOG ""
!insertmacro DEFINE_LOG "un."
!macro Log text
  Push "${text}"
  !ifdef __UNINSTALL__
    Call un.Log
  !else
    Call Log
  !endif
!macroend

; Pushes 1 when the two files hold the same bytes, 0 when they differ or one
; of them cannot be read. Blocks of 64 KB from each, compared by the system
; (a byte at a time through FileReadByte takes seconds for Orvello.INI).
!macro DEFINE_SAME_BYTES un
Function ${un}SameBytes
  Exch $1  ; second file
  Exch
  Exch $0  ; first file
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  StrCpy $6 0
  ClearErrors
  FileOpen $2 "$0" r
  ${IfNot} ${Errors}
    FileOpen $3 "$1" r
    ${IfNot} ${Errors}
      FileSeek $2 0 END $4
      FileSeek $3 0 END $5
      ${If} $4 = $5
        FileSeek $2 0 SET
        FileSeek $3 0 SET
        System::Alloc 65536
        Pop $7
        System::Alloc 65536
        Pop $8
        ${Do}
          System::Call "kernel32::ReadFile(p r2, p r7, i 65536, *i 0 r4, p 0) i .r9"
          ${IfThen} $9 = 0 ${|} ${Break} ${|}
          System::Call "kernel32::ReadFile(p r3, p r8, i 65536, *i 0 r5, p 0) i .r9"
          ${IfThen} $9 = 0 ${|} ${Break} ${|}
          ${IfThen} $4 <> $5 ${|} ${Break} ${|}
          ${If} $4 = 0
            ; both at their ends together: the same
            StrCpy $6 1
            ${Break}
          ${EndIf}
          System::Call "ntdll::RtlCompareMemory(p r7, p r8, p r4) p .r9"
          ${IfThen} $9 <> $4 ${|} ${Break} ${|}
        ${Loop}
        System::Free $7
        System::Free $8
      ${EndIf}
      FileClose $3
    ${EndIf}
    FileClose $2
  ${EndIf}
  StrCpy $0 $6
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro DEFINE_SAME_BYTES ""
!insertmacro DEFINE_SAME_BYTES "un."
!macro SameBytes first second result
  Push "${first}"
  Push "${second}"
  !ifdef __UNINSTALL__
    Call un.SameBytes
  !else
    Call SameBytes
  !endif
  Pop ${result}
!macroend

; Remembers a folder that did not exist before this setup made it.
!macro MakeFolder folder
  ${IfNot} ${FileExists} "${folder}\*.*"
    CreateDirectory "${folder}"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}\SampleFolders" "${folder}" 1
  ${EndIf}
!macroend

; --- the setup -----------------------------------------------------------------------

Section "Orvello (markup-to-text converter)" SecOrvello
  SectionIn RO
  StrCpy $Root $INSTDIR
  SetOutPath "$Root\Orvello"
  File "${BIN_DIR}/Orvello.exe"
  File "/oname=LICENSE.txt" "${LICENSE_FILE}"
  ; The configuration: replaced only while it is the one an earlier setup
  ; installed (Orvello.default.INI); a folder without that copy holds a file
  ; of unknown origin, kept as well.
  ${If} ${FileExists} "$Root\Orvello\Orvello.INI"
    StrCpy $0 0
    ${If} ${FileExists} "$Root\Orvello\Orvello.default.INI"
      !insertmacro SameBytes "$Root\Orvello\Orvello.INI" "$Root\Orvello\Orvello.default.INI" $0
    ${EndIf}
    ${If} $0 = 1
      File "${BIN_DIR}/Orvello.INI"
    ${Else}
      !insertmacro Log "Kept $Root\Orvello\Orvello.INI: it differs from the configuration installed before. This version's configuration is Orvello.default.INI."
    ${EndIf}
  ${Else}
    File "${BIN_DIR}/Orvello.INI"
  ${EndIf}
  File "/oname=Orvello.default.INI" "${BIN_DIR}/Orvello.INI"
  CreateShortcut "$SMPROGRAMS\Orvello.lnk" "$Root\Orvello\Orvello.exe" "" "$Root\Orvello\Orvello.exe" 0 SW_SHOWNORMAL "" "Convert HTML pages into plain text"
SectionEnd

Section "Brisvane (item viewer)" SecBrisvane
  SectionIn RO
  SetOutPath "$Root\Brisvane"
  File "${BIN_DIR}/Brisvane.exe"
  File "/oname=LICENSE.txt" "${LICENSE_FILE}"
  ; Brisvane reads its lists from the folder it starts in: its own, which
  ; holds the sample's lists when the sample is installed. (A shortcut starts
  ; in the output folder of the moment.)
  CreateShortcut "$SMPROGRAMS\Brisvane.lnk" "$Root\Brisvane\Brisvane.exe" "" "$Root\Brisvane\Brisvane.exe" 0 SW_SHOWNORMAL "" "List prepared items by category and show their pages"
SectionEnd

; A file of the sample goes where it belongs unless a file of that name is
; there already: that one stays, whoever made it.
!macro SampleFile folder name source
  ${If} ${FileExists} "${folder}\${name}"
    ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}\SampleFiles" "${folder}\${name}"
    ${If} $0 <> 1
      !insertmacro Log "Kept ${folder}\${name}: a file of that name was there already."
    ${EndIf}
  ${Else}
    SetOutPath "${folder}"
    File "/oname=${name}" "${source}"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}\SampleFiles" "${folder}\${name}" 1
  ${EndIf}
!macroend

Section /o "Brisvane sample (lists and pages of twelve plants)" SecSample
  !insertmacro MakeFolder "${DATA_PARENT}"
  !insertmacro MakeFolder "${DATA_FOLDER}"
  !include "${SAMPLE_NSH}"
SectionEnd
!macroundef SampleFile

; An install for all users, and its uninstall, need an administrator: they
; write to Program Files and HKLM.
!macro RequireAdministrator
  ${If} $IsAdmin != 1
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is installed for all users of this computer: run this program as an administrator." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

!macro DEFINE_FIND_ADMIN un
Function ${un}FindAdmin
  Push $0
  UserInfo::GetAccountType
  Pop $0
  StrCpy $IsAdmin 0
  ${IfThen} $0 == "Admin" ${|} StrCpy $IsAdmin 1 ${|}
  Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_FIND_ADMIN ""
!insertmacro DEFINE_FIND_ADMIN "un."

; The kind of install in $InstallMode: where the shell's folders and the
; registry keys go, and (unless /D= gave it) the folder: the earlier
; install's of that kind, or the kind's own.
Function SetInstallMode
  Push $0
  ${If} $InstallMode == "AllUsers"
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${If} $FolderGiven != 1
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${ElseIf} $InstallMode == "AllUsers"
      ; (The ending backslash: a folder picked with Browse is taken as it is,
      ; without "Program Files" added to it.)
      StrCpy $INSTDIR "$PROGRAMFILES64\"
    ${Else}
      ; The user's own programs folder (FOLDERID_UserProgramFiles).
      GetKnownFolderPath $0 {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
      ${IfThen} $0 == "" ${|} StrCpy $0 "$LOCALAPPDATA\Programs" ${|}
      StrCpy $INSTDIR "$0\"
    ${EndIf}
  ${EndIf}
  Pop $0
FunctionEnd

; After the sections: it names one.
Function .onInit
  ; No InstallDir: the folder is there now only when /D= gave it.
  StrCpy $FolderGiven 0
  ${IfThen} $INSTDIR != "" ${|} StrCpy $FolderGiven 1 ${|}
  Call FindAdmin
  ${GetParameters} $0
  ; The kind: the command line's; else the earlier install's (all users
  ; first); else all users for an administrator, the current user for
  ; anyone else.
  StrCpy $InstallMode ""
  ClearErrors
  ${GetOptions} $0 "/AllUsers" $1
  ${IfNot} ${Errors}
    StrCpy $InstallMode "AllUsers"
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/CurrentUser" $1
  ${IfNot} ${Errors}
    ${If} $InstallMode != ""
      MessageBox MB_OK|MB_ICONSTOP "Give /AllUsers or /CurrentUser, not both." /SD IDOK
      SetErrorLevel 87 ; ERROR_INVALID_PARAMETER
      Quit
    ${EndIf}
    StrCpy $InstallMode "CurrentUser"
  ${EndIf}
  ${If} $InstallMode == ""
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $1 != ""
    ${AndIf} $IsAdmin = 1
      StrCpy $InstallMode "AllUsers"
    ${ElseIf} $2 != ""
      StrCpy $InstallMode "CurrentUser"
    ${ElseIf} $IsAdmin = 1
      StrCpy $InstallMode "AllUsers"
    ${Else}
      StrCpy $InstallMode "CurrentUser"
    ${EndIf}
  ${EndIf}
  ${If} $InstallMode == "AllUsers"
    !insertmacro RequireAdministrator
  ${EndIf}
  Call SetInstallMode
  ClearErrors
  ${GetOptions} $0 "/SAMPLE" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecSample}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/LOG=" $LogFile
FunctionEnd

; The Finish page's offer. Orvello runs as the user who is logged on: an
; administrator's setup runs elevated, so Orvello is started through the
; desktop's shell (Explorer), not as a child of the setup.
Function StartOrvello
  ${If} $IsAdmin = 1
  ${AndIf} ${FileExists} "$WINDIR\explorer.exe"
    Exec '"$WINDIR\explorer.exe" "$Root\Orvello\Orvello.exe"'
  ${Else}
    Exec '"$Root\Orvello\Orvello.exe"'
  ${EndIf}
FunctionEnd

; --- the install-mode page ------------------------------------------------------------

Function InstallModePage
  !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose for which users to install ${PRODUCT}."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Install for all users of this computer (administrators only), or just for you: then you need no administrator, and you can edit Orvello.INI and Brisvane's lists where they are installed."
  Pop $0
  ${NSD_CreateRadioButton} 10u 34u 100% 12u "Anyone who uses this computer (all users)"
  Pop $AllUsersButton
  ReadEnvStr $1 USERNAME
  ${NSD_CreateRadioButton} 10u 50u 100% 12u "Only for me ($1)"
  Pop $CurrentUserButton
  ${If} $IsAdmin != 1
    EnableWindow $AllUsersButton 0
  ${EndIf}
  ${If} $InstallMode == "AllUsers"
    ${NSD_Check} $AllUsersButton
  ${Else}
    ${NSD_Check} $CurrentUserButton
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function InstallModePageLeave
  ${NSD_GetState} $AllUsersButton $0
  ${If} $0 = ${BST_CHECKED}
    StrCpy $InstallMode "AllUsers"
  ${Else}
    StrCpy $InstallMode "CurrentUser"
  ${EndIf}
  Call SetInstallMode
FunctionEnd

Section "-Register"
  WriteUninstaller "$Root\Orvello\Uninstall.exe"
  ; Brisvane's pages rendered as Internet Explorer 11 does.
  WriteRegDWORD SHCTX "${EMULATION_KEY}" "Brisvane.exe" ${EMULATION_MODE}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$Root"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$Root\Orvello\Orvello.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$Root\Orvello\Uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$Root\Orvello\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KB: the programs, the configuration and its copy, the sample when
  ; chosen, and the uninstaller.
  SectionGetSize ${SecOrvello} $0
  SectionGetSize ${SecBrisvane} $1
  IntOp $0 $0 + $1
  ${If} ${SectionIsSelected} ${SecSample}
    SectionGetSize ${SecSample} $1
    IntOp $0 $0 + $1
  ${EndIf}
  ${GetSize} "$Root\Orvello" "/M=Uninstall.exe /S=0K /G=0" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; --- the uninstaller ----------------------------------------------------------------
; It runs from Root\Orvello (NSIS starts it from a copy of itself, with
; INSTDIR set to that folder).

Function un.onInit
  Call un.FindAdmin
  ${GetParent} "$INSTDIR" $Root
  ; The kind of install this folder holds: the one whose uninstall key names
  ; it (all users first).
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $Root
    StrCpy $InstallMode "AllUsers"
  ${ElseIf} $1 == $Root
    StrCpy $InstallMode "CurrentUser"
  ${ElseIf} $IsAdmin = 1
    StrCpy $InstallMode "AllUsers"
  ${Else}
    StrCpy $InstallMode "CurrentUser"
  ${EndIf}
  ${If} $InstallMode == "AllUsers"
    !insertmacro RequireAdministrator
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/LOG=" $LogFile
  InitPluginsDir
FunctionEnd

; A file this setup installed, removed only while it still holds the bytes it
; was installed with (a copy of them is carried by the uninstaller).
!macro SampleFile folder name source
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}\SampleFiles" "${folder}\${name}"
  ${If} $0 = 1
  ${AndIf} ${FileExists} "${folder}\${name}"
    SetOutPath "$PLUGINSDIR"
    File "/oname=sample.original" "${source}"
    !insertmacro SameBytes "${folder}\${name}" "$PLUGINSDIR\sample.original" $0
    ${If} $0 = 1
      Delete "${folder}\${name}"
    ${Else}
      !insertmacro Log "Kept ${folder}\${name}: it was changed after it was installed."
    ${EndIf}
  ${EndIf}
!macroend

!macro RemoveFolder folder
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}\SampleFolders" "${folder}"
  ${If} $0 = 1
    ; only when empty
    RMDir "${folder}"
  ${EndIf}
!macroend

Section "Uninstall"
  Delete "$SMPROGRAMS\Orvello.lnk"
  Delete "$SMPROGRAMS\Brisvane.lnk"

  !include "${SAMPLE_NSH}"
  !insertmacro RemoveFolder "${DATA_FOLDER}"
  !insertmacro RemoveFolder "${DATA_PARENT}"

  Delete "$Root\Brisvane\Brisvane.exe"
  Delete "$Root\Brisvane\LICENSE.txt"

  Delete "$Root\Orvello\Orvello.exe"
  Delete "$Root\Orvello\LICENSE.txt"
  ${If} ${FileExists} "$Root\Orvello\Orvello.INI"
    !insertmacro SameBytes "$Root\Orvello\Orvello.INI" "$Root\Orvello\Orvello.default.INI" $0
    ${If} $0 = 1
      Delete "$Root\Orvello\Orvello.INI"
    ${Else}
      !insertmacro Log "Kept $Root\Orvello\Orvello.INI: it differs from the configuration installed with Orvello."
    ${EndIf}
  ${EndIf}
  Delete "$Root\Orvello\Orvello.default.INI"
  Delete "$Root\Orvello\Uninstall.exe"

  ; Only when empty: what the user put there, or kept, stays.
  SetOutPath "$TEMP"
  RMDir "$Root\Brisvane"
  RMDir "$Root\Orvello"

  ; The rendering mode: this install's, and the one Brisvane.exe set for the
  ; user who uninstalls; each only while it is still ours.
  ReadRegDWORD $0 SHCTX "${EMULATION_KEY}" "Brisvane.exe"
  ${IfThen} $0 = ${EMULATION_MODE} ${|} DeleteRegValue SHCTX "${EMULATION_KEY}" "Brisvane.exe" ${|}
  ReadRegDWORD $0 HKCU "${EMULATION_KEY}" "Brisvane.exe"
  ${IfThen} $0 = ${EMULATION_MODE} ${|} DeleteRegValue HKCU "${EMULATION_KEY}" "Brisvane.exe" ${|}

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
