#pragma once

class QTreeView;

namespace albumui {

// Keeps a folder tree's current folder in view while the folders above it
// are still being listed in the background (the browse at start), without
// pulling the view back when the user opens other folders later.
void keepCurrentFolderInView(QTreeView *tree);

} // namespace albumui
