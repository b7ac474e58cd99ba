#pragma once
// Keeping a settings or list file that could not be read out of the way of
// the next save, instead of saving over it.
//
// MoveUnreadableFileAside: renames the regular file at path to a free name
// beside it, "<name>.unreadable", else "<name>.unreadable-2", "-3" and so on;
// an earlier kept copy is never replaced. A symbolic link is followed: the
// file it names is moved within its own folder, so the link stays and a save
// through it lands where the user keeps the file. Answers true when nothing
// lies at the path any more (also when nothing did), with keptAs the new name
// (empty when nothing moved). Answers false, with errno set and nothing
// changed, when the path holds anything but a regular file (a folder, a named
// pipe, a device) or no free name could be taken.

#include <string>

namespace pelm::platform {

bool MoveUnreadableFileAside(const std::string& path, std::string* keptAs = nullptr);

}  // namespace pelm::platform
