// Stub_unix: the temporary-file primitive.
#include "System/stub_unix.hpp"

#include <fcntl.h>
#include <stdlib.h>

#include <new>
#include <vector>

#include "Common/global.hpp"

namespace zel::Stub_unix {

std::pair<std::string, int> unix_mkstemp(const std::string& templ) {
  std::vector<char> name;
  try {
    name.assign(templ.begin(), templ.end());
    name.push_back('\0');
  } catch (const std::bad_alloc&) {
    throw Failure("stub_unix : mkstemp failed on malloc");
  }
  // A template with an inner NUL would name another file than the one asked for.
  int fd = templ.find('\0') == std::string::npos ? mkostemp(name.data(), O_CLOEXEC) : -1;
  if (fd < 0) throw Failure("stub_unix : mkstemp error on mkstemp call");
  return {std::string(name.data()), fd};
}

}  // namespace zel::Stub_unix
