#include "album/publish/uploadsettings.h"

#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/generate/generatesettings.h"

using namespace document;
using namespace generate;

namespace publish {

UploadSettings UploadSettingsFor(const UploadValues &upload, const GeneratedPages &pages,
                                 const SettingsMirrors &mirrors, const GenerateSettings &album, const PhotoList &photos,
                                 const QString &framePageFile)
{
    UploadSettings s;
    s.FTPHost = upload.FTPHost;
    s.FTPUser = upload.FTPUser;
    s.FTPPassword = upload.FTPPassword;
    s.FTPHomeDirectory = upload.FTPHomeDirectory;
    s.Proxy = ProxySettingsOf(upload);
    s.Naming = album.Naming;
    s.Frames = album.frames();
    s.FramePageName = pages.FramePageName;
    s.FramePageFile = framePageFile;
    s.StyleSheetFromDisk = album.StyleSheet == 1;
    s.StyleSheetPath = album.StyleSheetPath;
    s.IndexPageList = pages.IndexPageList;
    s.IndexPictureList = pages.IndexPictureList;
    s.TemplateAlbum = album.templateAlbum();
    for (int i = 0; i < photos.count(); ++i) {
        const FileStorage *record = photos.record(i);
        s.Photos.append({record->WorkingPath, record->AudioFile});
    }
    s.OutputFolder = mirrors.OutputFolder;
    s.PhotoTileBgFileName = mirrors.PhotoTileBgFileName;
    s.IndexPageBgFileName = mirrors.IndexPageBgFileName;
    s.ButtonSelection = album.ButtonSelection;
    s.HomeButton = album.HomeButton;
    s.ButtonIndexImage = mirrors.ButtonIndexImage;
    s.ButtonNextImage = mirrors.ButtonNextImage;
    s.ButtonPrevImage = mirrors.ButtonPrevImage;
    s.ButtonHomeImage = mirrors.ButtonHomeImage;
    s.NavHomeImage = pages.NavHomeImage;
    s.NavFirstImage = pages.NavFirstImage;
    s.NavPrevImage = pages.NavPrevImage;
    s.NavNextImage = pages.NavNextImage;
    s.NavLastImage = pages.NavLastImage;
    s.SpeakerImage = pages.SpeakerImage;
    return s;
}

} // namespace publish
