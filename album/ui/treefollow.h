#pragma once

class QTreeView;

namespace albumui {

// Keeps a folder tree's current folder in view while the folders above it
// are listed in the background (the browse at start, a busy folder above it
// listed again), until the user scrolls the tree: the view is never pulled
// back from where the user put it, nor when the user opens other folders.
void keepCurrentFolderInView(QTreeView *tree);

} // namespace albumui
