/*
 * Gathers what one upload reads from the profile values, the album's generate settings and the
 * photo list into a fresh UploadSettings. The step-5 choices, the console's date line,
 * UnfinishedFile and the time-outs are not set here, so they keep the struct's defaults (passive
 * mode, overwriting and audio on, 30000 and 60000 ms) until the caller sets them.
 */
#include "album/publish/uploadsettings.h"

#include "album/document/photolist.h"
#include "album/document/programvalues.h"
#include "album/generate/generatesettings.h"

using namespace document;
using namespace generate;

namespace publish {

UploadSettings UploadSettingsFor(const ProgramValues &v, const GenerateSettings &album, const PhotoList &photos,
                                 const QString &framePageFile)
{
    UploadSettings s;
    s.FTPHost = v.FTPHost;
    s.FTPUser = v.FTPUser;
    s.FTPPassword = v.FTPPassword;
    s.FTPHomeDirectory = v.FTPHomeDirectory;
    s.Proxy = ProxySettingsOf(v);
    s.Naming = album.Naming;
    s.Frames = album.frames();
    s.FramePageName = v.FramePageName;
    s.FramePageFile = framePageFile;
    // Only the value 1 means a style sheet read from disk; every other value leaves
    // StyleSheetFromDisk false.
    s.StyleSheetFromDisk = album.StyleSheet == 1;
    s.StyleSheetPath = album.StyleSheetPath;
    s.IndexPageList = v.IndexPageList;
    s.IndexPictureList = v.IndexPictureList;
    s.TemplateAlbum = album.templateAlbum();
    // One UploadPhoto per record, in the list's order, so the photos are sent in the order the
    // list holds them.
    for (int i = 0; i < photos.count(); ++i) {
        const FileStorage *record = photos.record(i);
        s.Photos.append({record->WorkingPath, record->AudioFile});
    }
    s.OutputFolder = v.OutputFolder;
    s.PhotoTileBgFileName = v.PhotoTileBgFileName;
    s.IndexPageBgFileName = v.IndexPageBgFileName;
    s.ButtonSelection = album.ButtonSelection;
    s.HomeButton = album.HomeButton;
    s.ButtonIndexImage = v.ButtonIndexImage;
    s.ButtonNextImage = v.ButtonNextImage;
    s.ButtonPrevImage = v.ButtonPrevImage;
    s.ButtonHomeImage = v.ButtonHomeImage;
    s.NavHomeImage = v.NavHomeImage;
    s.NavFirstImage = v.NavFirstImage;
    s.NavPrevImage = v.NavPrevImage;
    s.NavNextImage = v.NavNextImage;
    s.NavLastImage = v.NavLastImage;
    s.SpeakerImage = v.SpeakerImage;
    return s;
}

} // namespace publish
