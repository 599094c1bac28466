#pragma once
#include <string>

namespace fileops {

/// The default of maxTreeDepth.
inline constexpr int kDefaultMaxTreeDepth = 1024;
/// The most levels below its top that a tree may have for a walk to go through it (the service's
/// KORVANE_SERVICE_MAX_DEPTH): a folder deeper than that raises before the walk enters it.
int maxTreeDepth();
void setMaxTreeDepth(int levels);

/// An item that a tree walk meets: the entry `name` of the open folder `folder`, its path (for messages),
/// and how many levels below the walk's top it lies (the top 0, the top's entries 1). All borrowed.
struct TreeItem
{
    int folder;
    const std::string& name;
    const std::string& path;
    int depth;
};

/// What a tree walk does on its way: the walk only lists folders and goes down and up; its steps decide
/// what to do with each entry and each folder.
class TreeSteps
{
public:
    virtual ~TreeSteps() = default;
    /// An entry of a folder being walked, listed as a folder or of unknown kind when `maybeFolder`.
    /// Answers whether the walk goes into it.
    virtual bool visit(const TreeItem& item, bool maybeFolder) = 0;
    /// The item to be walked into (the top too) could not be opened as a folder; `error` is the open's
    /// error number (ENOTDIR or ELOOP for what is no folder, or no longer one).
    virtual void notEntered(const TreeItem& item, int error) = 0;
    /// The walk went into the folder item, open for reading as `folder`; its entries come next.
    virtual void entered(const TreeItem& item, int folder) = 0;
    /// Every entry of the folder item (open as `folder`) has been visited. Answers true to have its
    /// entries listed again from the start.
    virtual bool left(const TreeItem& item, int folder) = 0;
};

/// Walks the folder `name` of the open folder `parent` (the item at `path`), depth first and without
/// recursion: the walk holds a descriptor and a listing position per level, and reads every folder a
/// batch at a time through one buffer. Folders are opened with O_NOFOLLOW | O_DIRECTORY from the
/// descriptor of the folder that holds them, so that the walk never leaves the tree, whatever is swapped
/// for a link meanwhile. A folder more than maxTreeDepth() levels below the top raises
/// Poco::FileException "the tree is deeper than <n> levels" once it is opened, before it is entered; a
/// failed read raises the POCO file exception of its error. What the steps raise ends the walk.
void walkTree(int parent, const std::string& name, const std::string& path, TreeSteps& steps);

/// Raises Poco::FileException "the tree is deeper than <n> levels" when the folder `name` of the open
/// folder `parent` has more than maxTreeDepth() levels below it; reads only. Other failures raise the
/// POCO file exception of their error; something that is no folder passes.
void checkTreeDepth(int parent, const std::string& name, const std::string& path);

} // namespace fileops
