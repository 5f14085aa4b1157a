/*
 * Compares the output folder's identity now with the identity recorded when the user chose it, and
 * reports the folder as Gone, Replaced or Chosen.
 */
#include "album/generate/outputfolder/outputfolderstate.h"

#include "album/document/naming.h"
#include "album/document/programvalues.h"
#include "platform/fileio/folderidentity.h"

namespace outputfolder {

using document::withSlash;

OutputFolderState outputFolderState(const document::SettingsMirrors &mirrors)
{
    const fileio::FolderIdentity now = fileio::folderIdentity(mirrors.OutputFolder);
    if (!now.valid())
        return OutputFolderState::Gone;
    // Replaced needs a recorded identity and an unchanged path; if the path itself has changed
    // since the choice, the folder counts as Chosen.
    if (mirrors.ChosenOutputIdentity.valid() && withSlash(mirrors.ChosenOutputFolder) == withSlash(mirrors.OutputFolder)
        && now != mirrors.ChosenOutputIdentity)
        return OutputFolderState::Replaced;
    return OutputFolderState::Chosen;
}

} // namespace outputfolder
