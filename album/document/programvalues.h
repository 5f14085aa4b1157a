#pragma once

#include "platform/fileio/folderidentity.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace document {

// Colours are 0x00BBGGRR, red in the low byte, as album files store them.
using AlbumColor = std::int32_t;

// The program-wide values of the album program, one record per concern;
// ProgramValues holds them all as named members, so that every call names
// the record it hands on. There is one instance for the running program
// (program()); tests build their own and hand on its records.
//
// Paths are host paths. ProgramFolder and OutputFolder always end in "/".

// The program, its folder and the album and template it has open.
struct ProgramFiles
{
    QString ProgramTitle = QStringLiteral("Pixoria 3.10");
    QString ProgramFolder;
    QString ProfileName = QStringLiteral("default.prf");
    QString TemplateName = QStringLiteral("DEFAULT");
    bool TemplateSelected = false;
    QString PhotosFolder;
    QString CatalogName;
    QString LastCatalogPath;
};

// What the last generation wrote, and the pictures its photo pages use.
struct GeneratedPages
{
    // Generated page names (full paths)
    QString IndexPageName;
    QString FramePageName;
    QString IndexPictureName;
    QStringList IndexPageList;
    QStringList IndexPictureList;

    // Navigation and audio pictures of the photo pages
    QString NavHomeImage, NavFirstImage, NavPrevImage, NavNextImage, NavLastImage, SpeakerImage;
};

// The per-machine settings (registry): the size filter and the JPEG qualities.
struct MachineValues
{
    int SmallFileSize = 10;
    int LargeFileSize = 200;
    bool SkipSmallFiles = false;
    bool SkipLargeFiles = false;
    int Compression1 = 80;
    int Compression2 = 100;
};

// The upload: the current FTP profile, the proxy settings (album.cfg) and
// what the last upload found on the server.
struct UploadValues
{
    QString FTPHost, FTPUser, FTPPassword, WebAddress, FTPHomeDirectory, HTTPHomeDirectory;

    bool ProxyEnabled = false;
    QString FirewallType;
    QString ProxyName;
    int ProxyPort = 0;
    QString ProxyUser;
    QString ProxyPassword;
    bool ProxyPassiveMode = false;

    QStringList RemoteFileList;
    QString InitialRemoteDir; // the remote folder of the last upload's login
};

// The main window's placement (album.cfg).
struct WindowPlacement
{
    int MenuHeight = 0, CaptionHeight = 0;
    int WindowLeft = 0, WindowTop = 0, WindowWidth = 0, WindowHeight = 0;
    bool FormShownOnce = false;
};

// The album's state: unsaved changes, work to redo, and the main window's
// step flags. An upload is stopped through its job (UploadJob::cancel),
// which the worker tests, so it has no flag here.
struct AlbumState
{
    bool AlbumModified = false;
    bool RenderNeeded = false;
    bool CancelGenerate = false;

    bool PhotosAdded = false;
    bool ConfigureOK = true;
    bool OutputFolderOK = false;
    bool AlbumGenerated = false;
    bool StepRefused = false;
};

// Settings mirrors: the numbers, paths and colours generation reads.
struct SettingsMirrors
{
    int ThumbWidth = 0, ThumbHeight = 0;
    int SpacingRows = 0, SpacingCols = 0;
    int ThumbsPerRow = 0, RowsPerPage = 0;
    int LabelHeight = 0;
    int LabelFontSize = 0;
    int TitleFontSize = 0;
    bool EnableBgColor = true;
    int FillBg = 1;
    int TemplateMarginLeft = 0, TemplateMarginRight = 0, TemplateMarginTop = 0, TemplateMarginBottom = 0;
    int CompressionRatio = 90;
    bool CompressJPEG = false;
    QString OutputFolder;
    // The folder as it was when the user chose it (ChosenOutputFolder, the path then): the same
    // path may later name another folder, which no generation writes into.
    QString ChosenOutputFolder;
    fileio::FolderIdentity ChosenOutputIdentity;
    QString StyleSheetFile;
    QString PhotoTileBgFileName;
    QString IndexPageBgFileName;
    QString ButtonIndexImage, ButtonNextImage, ButtonPrevImage, ButtonHomeImage;

    AlbumColor BgColor = 0, LabelBgColor = 0, LabelTextColor = 0, ThumbBgColor = 0, WebBgColor = 0, LinkColor = 0,
               WebPhotoBgColor = 0, WebPhotoTextColor = 0, WebPhotoBorderColor = 0, WebPhotoDescColor = 0,
               WebTextColor = 0, ThumbBorderColor = 0, AlbumTitleColor = 0, TitleFontColor = 0, TitleBrushColor = 0;
};

struct ProgramValues
{
    ProgramFiles files;
    GeneratedPages generated;
    MachineValues machine;
    UploadValues upload;
    WindowPlacement window;
    AlbumState state;
    SettingsMirrors mirrors;
};

// The running program's values.
ProgramValues &program();

// Colours of the main window (0x00BBGGRR).
inline constexpr AlbumColor FormColor = 0xE0A081;
inline constexpr AlbumColor EditColor = 0xDCDCDC;

} // namespace document
