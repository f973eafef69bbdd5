// STUB: replaced by the DOS services.
#include "platform/dossys.h"
namespace dos {
platform::Date Today() { return platform::TheHost().Today(); }
platform::Date SystemDate() { return {}; }
bool FindFile(std::string_view, std::string_view) { return false; }
void ForgetDirectories() {}
std::string GetEnv(std::string_view) { return {}; }
void RunCommandInterpreter(std::string_view) {}
}  // namespace dos
