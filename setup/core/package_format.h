// The package: what an installer file carries after its program image.
// Shared by the installer (which reads it) and the package builder (which
// writes it), so both agree on every tag and offset.
//
//   0 .. image end     the program
//   1012 .. 1019       8 reserved bytes in the header padding (never read)
//   >= 1020            package magic, 6 bytes, ending within the first
//                      200,000 bytes of the file
//   blocks             head (u16 tag, u16 flags, u32 size) + size bytes body;
//                      packbuild's digest block last (below)
//   end block head     tag 0x7F7F
//   u32                data-area bytes held in this file (D0)
//   D0 bytes           the data area; may continue in ".D01", ".D02", ...
//
// A body with flags bit 0 set is compressed: u32 unpacked size, then a
// stored stream (method byte + zlib or bzip2 stream) of size - 4 bytes.
// All integers are little-endian; texts are NUL-terminated ANSI; offsets
// inside a block count from its content and 0 means absent.
#pragma once
#include <stdint.h>

// The magic is "ww" followed by "gT)H". The program's own image must never
// hold the six bytes in a row, or the scan would stop inside the program
// instead of at its package: so the tail is kept inverted, and nothing
// stores the bytes side by side.
const uint8_t kMagicHead[2] = {0x77, 0x77};
const uint8_t kMagicTailInverted[4] = {0x98, 0xAB, 0xD6, 0xB7};  // ~"gT)H"
const uint32_t kMagicSize = 6;
const uint32_t kMagicScanStart = 1012;    // the scan buffer starts here ...
const uint32_t kMagicEarliest = 1020;     // ... the magic may start here
const uint32_t kMagicScanBytes = 198988;  // ... and must end by 200,000

const uint32_t kBlockHeadSize = 8;
enum BlockHeadOffset : uint32_t {
  kHeadTag = 0,       // u16
  kHeadFlags = 2,     // u16
  kHeadBodySize = 4,  // u32
};
const uint16_t kBlockCompressed = 0x1;    // block flags
const uint16_t kBlockHasUninstallData = 0x2;  // end block only
const uint16_t kBlockDigested = 0x4;  // end block only: the package has a digest block
// End block only: the package installs for the current user alone, so the
// installer runs with the rights it was started with. Without it the
// installer asks for administrator rights first.
const uint16_t kBlockForCurrentUser = 0x8;

enum BlockTag : uint16_t {
  kTagLayout = 5173,
  kTagPagePictures = 5174,
  kTagBackgroundPicture = 5175,
  kTagBackgroundTitle = 5176,
  kTagFileList = 5178,
  kTagUninstallMode = 5179,
  kTagTitleStyle = 5181,
  kTagLanguage = 5182,
  kTagFilePrefix = 5183,
  kTagIniEntries = 5184,
  kTagRegistryEntries = 5185,
  kTagFileEdits = 5186,
  kTagScreenSizes = 5188,
  kTagUninstallKeys = 5189,
  kTagDigests = 21320,  // 0x5348: no other tag is one changed byte or bit away
  kTagEnd = 0x7F7F,
};

// Digest block (kTagDigests), packbuild's own: SHA-256 digests that the
// installer checks. Always stored plain, so that the region digest has its
// place in the file.
//
//   +0   32 bytes  digest of the package region
//   +32  u32       number of separate data files
//   +36  per data file: u32 number (its data offset, the name of
//        "<number>.bin"), 32 bytes digest of the data file as fetched
//
// The package region is every byte from the first byte of the package
// magic up to and including the u32 data-area size after the end block
// head, without the 32 bytes of the region digest itself (left out, not
// zeroed). A restart copy, cut at the data area, keeps the whole region.
// The end block head of such a package carries kBlockDigested, so that a
// damaged head of the digest block is not taken for a package without one.
// Readers that do not know the tag skip the block by its size.
enum DigestBlockOffset : uint32_t {
  kDigestRegion = 0,
  kDigestCount = 32,
  kDigestEntries = 36,
};
enum DigestEntryOffset : uint32_t {
  kDigestEntryNumber = 0,
  kDigestEntryValue = 4,
  kDigestEntrySize = 36,
};

// Layout block (5173) header.
enum LayoutOffset : uint32_t {
  kLayoutFlags = 0,
  kLayoutColour1 = 4,
  kLayoutColour2 = 8,
  kLayoutClientWidth = 12,
  kLayoutClientHeight = 16,
  kLayoutButtonBarFlags = 20,   // bit 1: controls keep the system theme
  kLayoutFont = 24,             // LOGFONTA, 60 bytes
  kLayoutButtonBarColour = 84,
  kLayoutButtonBarHeight = 88,
  kLayoutButtonBarCount = 92,
  kLayoutButtonBarControls = 96,
  kLayoutInstalledRoot = 100,   // predefined registry root value, 0 = none
  kLayoutInstalledKey = 104,    // offset of the key path
  kLayoutRequiredFile = 108,
  kLayoutDataFilePrefix = 112,
  kLayoutPageTable = 126,       // 14 x u32; the first 13 are used
  kLayoutHeaderSize = 126 + 14 * 4,
};
const int kPageTableUsed = 13;
// Page numbers: indexes into the page table, entries of a page sequence,
// and the numbers of the pages' string groups.
enum PageNumber : uint8_t {
  kPageWelcome = 0,
  kPageInformation = 1,
  kPageLicence = 2,
  kPageDirectory = 3,
  kPageConfirmation = 4,
  kPageProgress = 5,
  kPageEnd = 6,
  kPageVersion = 10,
};
enum LayoutFlag : uint32_t {
  kLayoutRemoveOtherLanguages = 0x1,     // remove the versions installed in other languages
  // The main window covers the screen with the background, and the wizard
  // frame is a captioned pop-up over it; clear: the frame fills a captioned
  // main window of the wizard's size.
  kLayoutFullScreen = 0x2,
  kLayoutGradient = 0x4,
  kLayoutMaximised = 0x8,
  kLayoutCaptioned = 0x10,
  kLayoutStretch = 0x20,
  kLayoutTile = 0x40,
  kLayoutCentreX = 0x100,
  kLayoutRight = 0x200,
  kLayoutCentreY = 0x1000,
  kLayoutBottom = 0x2000,
  kLayoutRemovePreviousVersion = 0x10000,
};
// Button bar flags (u32 at 20).
const uint32_t kButtonBarLine = 0x1;  // an etched line along its top
const uint32_t kThemeControls = 0x2;

// Language record (5182).
enum LanguageOffset : uint32_t {
  kLangFlags = 0,            // u16 record flags
  kLangFlags2 = 4,           // u32 second flags
  kLangProductName = 16,     // text offsets ...
  kLangVersionName = 24,
  kLangDefaultFolder = 32,
  kLangFolderRoot = 40,      // u32
  kLangFolderKey = 44,
  kLangFolderValue = 48,
  kLangFolderIniFile = 56,
  kLangFolderIniSection = 60,
  kLangFolderIniKey = 64,
  kLangPageSequence = 68,    // 15 bytes, ended by kSequenceEnd
  kLangStringGroups = 86,    // 13 x u32
  kLangHeaderSize = 146,
};
const uint32_t kLanguageTextOffsets[] = {16, 24, 32, 44, 48, 56, 60, 64};
const int kStringGroupCount = 13;
const uint32_t kPageSequenceSize = 15;
const uint8_t kSequenceEnd = 0xFF;

// Language record flags (u16 at 0).
enum LanguageFlag : uint16_t {
  kLangCompareMarkedOnly = 0x0001,
  kLangFolderChangeable = 0x0002,
  kLangRecordFolderInRegistry = 0x0004,
  kLangRecordFolderInIni = 0x0008,
  kLangAppendUninstaller = 0x0010,
  kLangWriteUninstallEntry = 0x0020,
  kLangEndOption1 = 0x0040,
  kLangEndOption2 = 0x0080,
  kLangUninstallPerMachine = 0x1000,
  kLangAppendProductName = 0x2000,
};

// Language record second flags (u32 at 4).
enum LanguageFlag2 : uint32_t {
  kLangRunWithoutProgress = 0x20,  // no progress page when the end page follows
  kLangTitleInCaption = 0x20000000,
};

// Folder registry roots (u32 at 40).
enum FolderRoot : uint32_t {
  kRootClassesRoot = 0,
  kRootCurrentUser = 1,
  kRootLocalMachine = 2,
  kRootUsers = 3,
  kRootMachineThenUser = 4,
  kRootAlsoCurrentUser = 20,  // 20 and above
};

// Uninstall mode block (5179): u16 forced page (kNoForcedPage none), u16
// language.
const uint16_t kNoForcedPage = 0xFFFF;
// Screen size table (5188): u32 count, then count x (u32 width, u32 height).
// Title style block (5181).
const uint32_t kLogFontSize = 60;
enum TitleStyleOffset : uint32_t {
  kTitleShadowColour = 0,
  kTitleTextColour = 4,
  kTitleAlignment = 8,  // 0 left, else right
  kTitleFont = 12,      // LOGFONTA
};
const uint32_t kTitleStyleSize = kTitleFont + kLogFontSize;

const int kMaxLanguageRecords = 16;

// Package integers are little-endian. On a little-endian machine, which
// every one running the installer is, a field is one unaligned load, a
// fraction of the code of putting it together byte by byte.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline uint16_t get_u16(const uint8_t* p) {
  uint16_t v;
  __builtin_memcpy(&v, p, 2);
  return v;
}
inline uint32_t get_u32(const uint8_t* p) {
  uint32_t v;
  __builtin_memcpy(&v, p, 4);
  return v;
}
#else
inline uint16_t get_u16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t get_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
#endif

// File list (5178): u32 count, then self-sized file records:
//
//   +0  u32 length, this field included    +28 u32 data-area offset of the stream
//   +4  u16 install state (below)          +32 u32 stored size of the stream
//   +6  u16 start-menu icon index          +36 u32 free for run-time data
//   +8  u32 file-list flags (kFile...)     +40 u32 base record index (patches)
//   +12 u32 extra flags (kExtra...)        +44 u16 base list (language) index
//   +16 u32 destination type 0-10          +46 version block, 20 bytes, when
//   +20 u32 checksum of the file               flags & (kFileVersionCheck |
//   +24 u32 size of the file                   kFileLanguageCheck)
//   then the times block (3 FILETIMEs, 24 bytes) when flags & kFileTimes,
//   then ten NUL-terminated strings (the tenth only for destination type 8).
enum FileRecordOffset : uint32_t {
  kRecLength = 0,
  kRecState = 4,
  kRecIconIndex = 6,
  kRecFlags = 8,
  kRecExtraFlags = 12,
  kRecType = 16,
  kRecChecksum = 20,
  kRecSize = 24,
  kRecDataOffset = 28,
  kRecStoredSize = 32,
  kRecRunData = 36,
  kRecBaseIndex = 40,
  kRecBaseList = 44,
  kRecFixedSize = 46,
};
const uint32_t kRecVersionSize = 20;  // u32 high, u32 low, 2 x u32 unused, u32 translation
enum VersionBlockOffset : uint32_t {
  kVersionHigh = 0,
  kVersionLow = 4,
  kVersionTranslation = 16,
};
const uint32_t kRecTimesSize = 24;    // creation, last access, last write
const int kRecStringCount = 10;

// File record strings.
enum FileRecordString {
  kStrPackagePath = 0,
  kStrMenuFolders = 1,
  kStrMenuName = 2,
  kStrMenuArguments = 3,
  kStrMenuIcon = 4,
  kStrDesktopName = 5,
  kStrDesktopArguments = 6,
  kStrDesktopIcon = 7,
  kStrParameters = 8,
  kStrTargetFolder = 9,  // destination type 8 only
};

// Install state (u16 at +4): package marks, replaced by the outcome.
const uint16_t kStatePatch = 0x1;
const uint16_t kStateUninstaller = 0x2;
enum FileOutcome : uint16_t {
  kOutcomeNone = 0,
  kOutcomeReplaced = 23,   // installed over an existing file
  kOutcomeInstalled = 25,  // installed, no file existed
  kOutcomeFailed = 27,     // cannot be replaced
  kOutcomeAtRestart = 500,
  kOutcomeLeft = 501,      // left as it was
  kOutcomeDeferred = 502,  // temporary copy kept for the finishing step
};

// File-list flags (u32 at +8).
enum FileFlag : uint32_t {
  kFileNotInUse = 0x1,
  kFileVersionCheck = 0x2,
  kFileLanguageCheck = 0x4,
  kFileTimes = 0x8,
  kFileNoReturn = 0x10,
  kFileExternal = 0x20,
  kFileOnlyIfAbsent = 0x40,
  kFileNotRemovable = 0x80,
  kFileSourceRelative = 0x100,
  kFileFolder = 0x200,
  kFileShared = 0x400,
  kFileScreenSaver = 0x800,
  kFileSelfRegistering = 0x1000,
  // Bits 13-19: the Windows versions the record is for.
  kFileWin95 = 0x2000,
  kFileWin98 = 0x4000,
  kFileWinMe = 0x8000,     // and later 9x
  kFileWinNT4 = 0x10000,   // and earlier NT
  kFileWin2000 = 0x20000,
  kFileWinXP = 0x40000,    // and 2003
  kFileWinVista = 0x80000,  // and later
  kFileVersionMask = 0xFE000,
  kFileDownload = 0x200000,
  kFileMenuAllUsers = 0x400000,  // the start-menu shortcuts go to the common menu
  kFileDesktopAllUsers = 0x800000,
};
// Run fields of the file-list flags: the event a record is run or opened at,
// and how.
const uint32_t kRunEventMask = 0x07000000;  // event code 0-7; 0 and 5-7 never run
const int kRunEventShift = 24;
enum InstallEvent {
  kEventAfterFiles = 1,   // when the files are in place
  kEventEndPage = 2,      // when the end page shows
  kEventAfterWizard = 3,  // after the wizard closed
  kEventOnRequest = 4,    // the end page's button (documents) or check box (programs)
};
const uint32_t kRunDocument = 0x08000000;      // opened with its application
const uint32_t kRunWait = 0x10000000;          // wait until the program ended
const uint32_t kRunDelete = 0x20000000;        // with kRunWait: delete the file afterwards
const uint32_t kRunAskFirst = 0x40000000;
const uint32_t kRunAfterRestart = 0x80000000;  // events 1, 2: postponed by a pending restart
const int kRunOptionsShift = 27;  // the five bits above, from kRunDocument

// Extra flags (u32 at +12).
const uint32_t kExtraShowMask = 0x3;  // show command (0-3) of the start-menu shortcuts,
const int kExtraDesktopShowShift = 2;  // and above it the desktop shortcut's
const uint32_t kExtraReadOnly = 0x1000;
// Self-registering records: neither bit, a component (DllRegisterServer).
const uint32_t kExtraRegistrationKind = 0x6000;
const uint32_t kExtraRegistryScript = 0x2000;  // merged with the registry editor
const uint32_t kExtraTypeLibrary = 0x4000;
// The .NET Framework version the record installs (1 = 1.0 ... 5 = 3.5).
enum DotNetVersion {
  kDotNet10 = 1,
  kDotNet11 = 2,
  kDotNet20 = 3,
  kDotNet30 = 4,
  kDotNet35 = 5,
};
const uint32_t kExtraDotNetMask = 0x700000;
const int kExtraDotNetShift = 20;

enum DestinationType : uint32_t {
  kDestInstallDir = 0,
  kDestWindows = 1,
  kDestShared = 2,
  kDestFonts = 3,
  kDestInstallDirFlat = 4,
  kDestDesktop = 5,
  kDestCommonDesktop = 6,
  kDestTemp = 7,
  kDestNamedFolder = 8,
  kDestDocuments = 9,
  kDestAppData = 10,
  kDestTypeCount = 11,
};

// Page record of the layout block (56 bytes; offsets of its control lists
// count from the record) and control record (32 bytes).
enum PageRecordOffset : uint32_t {
  kPageFlags = 0,
  kPageColour = 4,
  kPageTextColour = 8,
  kPageEditColour = 12,
  kPageSideWidth = 16,
  kPageSideColour = 20,
  kPageSidePicture = 24,
  kPageBannerHeight = 28,
  kPageBannerColour = 32,
  kPageBannerTextColour = 36,
  kPageBannerPicture = 40,
  kPageControlCount = 44,   // u16
  kPageBannerCount = 46,    // u16
  kPageControls = 48,
  kPageBannerControls = 52,
  kPageRecordSize = 56,
};
// Page flags (u32 at kPageFlags).
enum PageFlag : uint32_t {
  kPageSideLine = 0x10,     // an etched line along the side panel's edge
  kPageSideCentred = 0x20,  // its picture centred
  kPageSideSunken = 0x40,
  kPageBannerLine = 0x100,
  kPageBannerCentred = 0x200,  // its picture centred vertically
  kPageBannerSunken = 0x400,
  kPageBannerPictureRight = 0x800,
};
enum ControlRecordOffset : uint32_t {
  kControlKind = 0,  // u16
  kControlId = 2,    // u16
  kControlStyle = 4,
  kControlExStyle = 8,
  kControlFlags = 12,  // rich text: kControlEditColour
  kControlLeft = 16,
  kControlTop = 20,
  kControlRight = 24,  // kControlFill: fills the page
  kControlBottom = 28,
  kControlRecordSize = 32,
};
// Control kinds (u16 at kControlKind); the wizard skips the others.
enum ControlKind : uint16_t {
  kControlStatic = 1,
  kControlEdit = 2,
  kControlButton = 3,
  kControlCheckbox = 4,
  kControlRadio = 5,
  kControlGroup = 6,
  kControlProgress = 12,
  kControlRichText = 15,
};
const int32_t kControlFill = 0xFFFF;  // as right: the control fills the page
// Control flags: a rich text that is a text box, in the page's edit colour
// and selectable.
const uint32_t kControlEditColour = 0x1;
// Control ids the wizard fills or reads: the button bar's, the banner's,
// the texts of every page, then those of particular pages.
enum ControlId {
  kControlNext = 1,
  kControlCancel = 2,
  kControlBack = 1045,
  kControlTitle = 1046,
  kControlSubtitle = 1047,
  kControlText = 1000,  // 1000 to 1003: entries (p, 2) to (p, 5)
  kLicenceAgree = 1002,
  kLicenceDecline = 1003,
  kDirectoryEdit = 1004,
  kDirectoryBrowse = 1005,
  kCurrentFile = 1008,
  kProgressBar = 1009,
  kPercent = 1010,
  kEndDocuments = 1014,
  kEndRunPrograms = 1015,
  kSpaceNeeded = 1016,
  kSpaceNeededLabel = 1017,
  kSpaceAvailableLabel = 1018,
  kSpaceAvailable = 1019,
  kVersionFirst = 1021,  // one radio button per version, to kVersionLast
  kVersionLast = 1036,
};
// Colours are COLORREF values; this one means the system default.
const uint32_t kNoColour = 0xFFFFFFFF;
// The INI (5184), registry (5185) and file-edit (5186) lists are stored
// scrambled: byte i is XORed with the low 8 bits of (i + key), a key of its
// own for each list. Both sides take the keys from here.
const uint8_t kIniListKey = 0x5B;
const uint8_t kRegistryListKey = 0xC6;
const uint8_t kFileEditListKey = 0x2D;

// After unscrambling: u16 entry count, then the entries back to back.
//   INI entry:      u8 flags, texts file, section, key, value
//   registry entry: u32 root index, u8 flags, texts key, value name, data
//   file edit:      u32 offset (0xFFFFFFFF: after the pattern), u32 pattern
//                   length, u32 reserved, u8 flags, texts file and text,
//                   then the pattern bytes
const uint8_t kIniOnlyIfAbsent = 0x1;
const uint8_t kRegOnlyIfAbsent = 0x1;
const uint8_t kRegNumber = 0x2;
const uint8_t kRegDelete = 0x4;
const uint8_t kEditAppend = 0x8;
const uint8_t kEditNewLine = 0x10;
const uint32_t kEditAfterPattern = 0xFFFFFFFF;

// Uninstall data: blocks in this format appended to the installed
// uninstaller U (the installer writes them, the uninstaller reads them back).
//
//   over U's last 8 bytes   head tag 4661 (file entries), size = body size
//     u32 count, then per entry: u16 n + folder ("." = the uninstall folder,
//     ".\sub" below it, else absolute; no trailing "\"), u16 n + name,
//     u8 flags (kEntry...)
//   [tag 4662 shortcut entries: u32 count, then per shortcut u8 level
//     (backslashes in its subfolder), u16 n + folder, u16 n + alternative
//     folder (where the shell saved it, else empty), u16 n + file name]
//   the uninstall key list of the language (block 5189) as the package holds
//     it: tag 4663, u32 count, then per key u32 predefined root (HKEY value),
//     u16 n + key path; other tags are skipped
//   head tag 0x7F7F, flags 2, size 0: U ends with uninstall data
// In append mode the next installation's blocks replace that end head.
const uint16_t kTagFileEntries = 4661;
const uint16_t kTagShortcutEntries = 4662;
const uint16_t kTagUninstallKeyList = 4663;
enum UninstallEntryFlag : uint8_t {
  kEntryShared = 0x1,           // decrement its SharedDLLs count
  kEntryFont = 0x2,             // remove it from the font table
  kEntrySelfRegistering = 0x4,  // unregister it before removing it
  kEntryNotInUse = 0x8,         // the record was marked must-not-be-in-use
};
