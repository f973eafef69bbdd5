#include "driver/help.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/host.h"

static const char kUsage[] =
    "Usage: pelorin [-M] [-N] [-Cname] [--html=FILE] [--json=FILE]\n"
    "               [--recent-html=FILE] [--recent-json=FILE] [--recent-atom=FILE]\n"
    "               [--wait=SECONDS] [--keep-root]\n"
    "       pelorin --help | --version\n"
    "\n"
    "Writes the file lists of the BBS whose status.dat is in the current\n"
    "directory: the Master list of every selected file and the Recent list of\n"
    "the new ones. The BBS's own files are only read.\n"
    "\n"
    "  -M              write the Master list (a batch run: no screens)\n"
    "  -N              write the Recent list (a batch run: no screens)\n"
    "  -Cname          use the configuration file name, not PELORIN.CFG\n"
    "  --html=FILE     with -M: the Master list as an HTML page in FILE too\n"
    "  --json=FILE     with -M: the Master list as a JSON document in FILE too\n"
    "  --recent-html=FILE, --recent-json=FILE\n"
    "                  with -N: the Recent list as a page or a document too\n"
    "  --recent-atom=FILE\n"
    "                  with -N: an Atom feed of the Recent list's files in FILE\n"
    "  --wait=SECONDS  wait at most SECONDS for another run of this BBS to end\n"
    "                  (0: not at all; a batch run waits 3600 by default)\n"
    "  --keep-root     run as root also in a BBS home that belongs to another\n"
    "                  user (by default root runs as the home's owner)\n"
    "  --help, -?, /?  show this help and end\n"
    "  --version       show the version and end\n"
    "\n"
    "Any character may stand before the letter (/M, -m). Without -M or -N, or\n"
    "without a configuration file, the setup screens start; they need a\n"
    "terminal of 80 x 25. Drive X: of the BBS's paths is the directory in\n"
    "$PELORIN_DRIVE_X. See pelorin(1).\n";

static const char kVersion[] = "Pelorin 1.00b\n";

InfoRequest InfoAsked(const std::vector<std::string>& params) {
  InfoRequest asked = InfoRequest::kNone;
  for (const std::string& param : params) {
    if (param == "--help" || param == "-?" || param == "/?") return InfoRequest::kHelp;
    if (param == "--version") asked = InfoRequest::kVersion;
  }
  return asked;
}

std::string InfoText(InfoRequest request) {
  switch (request) {
    case InfoRequest::kHelp:
      return kUsage;
    case InfoRequest::kVersion:
      return kVersion;
    case InfoRequest::kNone:
      break;
  }
  return "";
}

int ShowInfo(InfoRequest request) {
  std::string text = InfoText(request);
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  int err = errno;
  if (std::fflush(stdout) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written) return 0;
  if (platform::PendingSignal != 0) return 128 + platform::PendingSignal;
  std::fprintf(stderr, "pelorin: cannot write to standard output: %s\n", std::strerror(err));
  return dos::kDiskWriteError;
}
