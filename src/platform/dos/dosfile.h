// The DOS file services on POSIX, in one include: DOS names, record files
// and text files, each declared in a header of its own.
//
// DOS names: '\' and '/' both separate directories; a leading "X:" maps to the
// host directory named by PELORIN_DRIVE_X (unmapped: error 3). A name is
// walked once, a directory descriptor at a time (platform/walk.h): each
// component is matched exactly first, then case-insensitively against the
// entries of the directory the walk has open. Names are used whole, up to 255
// characters (DOS cut full names to 79; a host path has no such limit).
//
// A file opened for reading follows a symbolic link on its way as the
// kernel's rule for shared directories has it: in a world-writable sticky
// directory only a link of this user or of the directory's owner, elsewhere
// every link; a link refused gives 5.
//
// Every operation leaves its DOS error number in IOResult() (0 = success).
#pragma once

#include "platform/dos/fileinfo.h"
#include "platform/dos/recordfile.h"
#include "platform/dos/replacement.h"
#include "platform/dos/textreader.h"
#include "platform/dos/textwriter.h"
