// Checksum: the digests of the source files, shown by the version listing.
//
// The table maps "*Dir/file" to the file's MD5 digest; it is filled once at start-up from a
// listing generated at build time.
#include "Syntax/checksum.hpp"

#include <optional>

#include "Common/channel.hpp"
#include "Common/global.hpp"
#include "Libs/hash.hpp"

namespace zel::Checksum {

namespace {
Hash::Table<std::string, std::string>* table = nullptr;
std::optional<std::string> pending;

const char* const listing[] = {
#include "checksums.inc"
    nullptr};
}  // namespace

void add(const std::string& text) {
  if (!pending) {
    pending = text;
  } else {
    table->add(text, *pending);
    pending.reset();
  }
}

std::string lookup(const std::string& name) {
  std::optional<std::string> found;
  table->iter([&](const std::string& key, const std::string& digest) {
    if (found) return;
    size_t slash = key.rfind('/');
    std::string base = slash == std::string::npos ? key.substr(1) : key.substr(slash + 1);
    if (base == name) found = digest;
  });
  if (!found) {
    Channel::err().printf("Checksum finding error on %s\n", name.c_str());
    Channel::out().flush();
    throw Failure("CHECKSUM");
  }
  return *found;
}

void entry() {
  delete table;
  table = new Hash::Table<std::string, std::string>(17);
  pending.reset();
  for (const char* const* p = listing; *p; ++p) add(*p);
}

}  // namespace zel::Checksum
