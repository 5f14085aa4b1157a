#pragma once

namespace document {
struct SettingsMirrors;
} // namespace document

namespace outputfolder {

// Where the output folder stands against the folder the user chose: there, gone (deleted or
// renamed), or replaced by another folder that has taken its path.
enum class OutputFolderState { Chosen, Gone, Replaced };
OutputFolderState outputFolderState(const document::SettingsMirrors &mirrors);

} // namespace outputfolder
