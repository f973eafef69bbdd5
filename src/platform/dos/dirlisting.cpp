/*
 * Reads a DOS directory afresh on each call, as raw getdents64 records, and returns the regular
 * files that the caller's filter accepts. The tests on name and entry type come first, so that
 * only a wanted name costs a stat. Nothing is kept between calls.
 */
#include "platform/dos/dirlisting.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstring>

#include "platform/dos/opendir.h"
#include "platform/sys/syscalls.h"

namespace dos {
namespace {

// The entry's file when it is a regular one (through a link too); st holds
// what it is then.
bool RegularFile(int dirFd, const char* name, struct stat& st) {
  return sys::FStatAt(dirFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

DiskFile FileOf(std::string_view name, const struct stat& st) {
  DiskFile file;
  file.name = name;
  file.size = static_cast<uint64_t>(st.st_size);
  struct tm local;
  time_t changed = st.st_mtime;
  // tm_year counts from 1900 and tm_mon from 0, so 95 and 0 become 1995 and 1. If the conversion
  // fails, the date stays 0/0/0 beside a valid size.
  if (sys::LocalTime(&changed, &local)) {
    file.year = local.tm_year + 1900;
    file.month = local.tm_mon + 1;
    file.day = local.tm_mday;
  }
  return file;
}

}  // namespace

DirectoryListing ListDirectory(std::string_view dirName,
                               const std::function<bool(std::string_view name)>& want) {
  DirectoryListing listing;
  std::string hostPath;
  int failure = 0;
  int fd = OpenDosDirectory(dirName, hostPath, failure);
  struct stat dir;
  if (fd < 0) return listing;
  if (sys::FStat(fd, &dir) != 0) {
    sys::Close(fd);
    return listing;
  }
  listing.read = true;
  listing.dev = static_cast<uint64_t>(dir.st_dev);
  listing.ino = static_cast<uint64_t>(dir.st_ino);
  alignas(dirent64) char buffer[16 << 10];
  for (;;) {
    ssize_t got = sys::GetDents64(fd, buffer, sizeof buffer);
    // The files gathered before a failed read stay in the listing, so only read tells whether it
    // is complete.
    if (got < 0) listing.read = false;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      if (e->d_name[0] == '.') continue;
      // DT_UNKNOWN and links pass here because the entry alone cannot settle them; the stat in
      // RegularFile does.
      if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
      std::string_view name(e->d_name, std::strlen(e->d_name));
      struct stat st;
      if (want(name) && RegularFile(fd, e->d_name, st)) listing.files.push_back(FileOf(name, st));
    }
  }
  sys::Close(fd);
  return listing;
}

}  // namespace dos
