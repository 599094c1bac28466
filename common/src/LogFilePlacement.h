#pragma once
#include "PMString.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

/// Where the log file of this host session lies, and the moving aside of an old one.
namespace LogFilePlacement {

/// The process-wide lock of the log file: held while a line is written and while an old file moves.
boost::mutex& LogFileMutex();

/// The log path of the running host product under the local application-data folder ("Tessaly"
/// folder made when missing); empty when the folder is unknown or the product logs nothing.
PMString ComputeLogPath();

/// Moves an existing file at the path into the folder of its month, under a name stamped with its
/// modification time ("_2", "_3" ... follow the stamp when the name is taken in the month folder or the log
/// folder); never replaces a file. Does nothing when there is no file.
void MoveOldLogAside(const PMString& path);

} // namespace LogFilePlacement
