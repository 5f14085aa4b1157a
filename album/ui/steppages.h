#pragma once

namespace albumui {

class ConfigurePage;
class GeneratePage;
class OutputFolderPage;
class SelectPhotosPage;
class UploadPage;

// The five step pages of the main window, for those that act on them
// without the window.
struct StepPages
{
    SelectPhotosPage *tsOne = nullptr;
    ConfigurePage *tsTwo = nullptr;
    OutputFolderPage *tsThree = nullptr;
    GeneratePage *tsFour = nullptr;
    UploadPage *tsFive = nullptr;
};

} // namespace albumui
