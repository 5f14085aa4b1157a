#include "album/document/programvalues.h"

#include "album/document/naming.h"

namespace document {

ProgramValues &program()
{
    static ProgramValues values;
    return values;
}

OutputFolderState outputFolderState(const SettingsMirrors &mirrors)
{
    const fileio::FolderIdentity now = fileio::folderIdentity(mirrors.OutputFolder);
    if (!now.valid())
        return OutputFolderState::Gone;
    if (mirrors.ChosenOutputIdentity.valid() && withSlash(mirrors.ChosenOutputFolder) == withSlash(mirrors.OutputFolder)
        && now != mirrors.ChosenOutputIdentity)
        return OutputFolderState::Replaced;
    return OutputFolderState::Chosen;
}

} // namespace document
